# Cross toolchain for the 32-bit product: Debian's mingw-w64, win32 thread model
# (the posix one drags in winpthread, whose imports Windows 95 lacks).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TOOLCHAIN_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
