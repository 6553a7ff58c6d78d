# Cross toolchain for the 64-bit package: Debian's mingw-w64, win32 thread model, like the
# 32-bit one (the posix one would need the winpthread DLL beside the exe).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOOLCHAIN_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
