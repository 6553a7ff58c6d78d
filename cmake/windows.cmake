# The product: a Windows GUI program (the 32-bit one loads on Windows 95), and its tests
# under Wine.
enable_language(RC)
# The Windows headers without OLE, RPC, sockets, cryptography, the common dialogs and the
# rest that windows.h pulls in by default and no source here uses: a third of the parsing
# and of each precompiled header, in every source of the tree.
add_compile_definitions(WIN32_LEAN_AND_MEAN)

# One source tree, two packages: the 32-bit exe for every Windows from 95 on, built for the
# Pentium (no cmov, MMX or SSE, which many machines of the period lack), and a 64-bit exe for
# 64-bit Windows, where a 32-bit program sees a redirected system directory.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(VELKARI_PACKAGE_ARCH win32)
    # No unwind tables: nothing unwinds through the product.
    set(VELKARI_ARCH_FLAGS -march=i586 -mtune=generic -fno-asynchronous-unwind-tables)
    set(VELKARI_ENTRY_SYMBOL _VelkariEntry)
    set(VELKARI_OS_VERSION 4 0)
else()
    set(VELKARI_PACKAGE_ARCH win64)
    # The x64 calling convention wants unwind data for every function that is not a leaf.
    set(VELKARI_ARCH_FLAGS)
    set(VELKARI_ENTRY_SYMBOL VelkariEntry)
    # The first Windows for x64 (XP x64 / Server 2003).
    set(VELKARI_OS_VERSION 5 2)
endif()
list(GET VELKARI_OS_VERSION 0 VELKARI_OS_MAJOR)
list(GET VELKARI_OS_VERSION 1 VELKARI_OS_MINOR)

set(VELKARI_PLATFORM_DEFINES WINVER=0x0400 _WIN32_WINNT=0x0400 _WIN32_IE=0x0400)
# No compiler identification string in every object (20 bytes each in the exe). No run-time
# library to call: the compiler must not turn the product's own loops into calls of its
# string and memory functions.
set(VELKARI_PRODUCT_FLAGS ${VELKARI_WARNINGS} ${VELKARI_ARCH_FLAGS} -fno-exceptions -fno-rtti
    -fno-threadsafe-statics -fno-ident -fno-tree-loop-distribute-patterns)
set(VELKARI_SYSTEM_LIBS advapi32 user32 shell32)

add_library(velkari_core STATIC ${VELKARI_CORE_SOURCES})
target_include_directories(velkari_core PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(velkari_core PRIVATE ${VELKARI_PLATFORM_DEFINES})
target_compile_options(velkari_core PRIVATE ${VELKARI_PRODUCT_FLAGS})
target_link_libraries(velkari_core PUBLIC ${VELKARI_SYSTEM_LIBS})
# The Windows headers, parsed once for every source of the product rather than once each.
target_precompile_headers(velkari_core PRIVATE <windows.h> <shellapi.h>)

# The product has its own entry point (src/app/entry.cpp) and links no start-up code and no
# static run-time library: only the system DLLs' import libraries, and libgcc for any helper
# the compiler calls (the disassembly check proves whatever it brings clean). The map file
# lets the build checks see that no static constructor and no run-time relocation of
# auto-imported data is waiting to be done. (The linker's own guard against the latter,
# --disable-runtime-pseudo-reloc, would also move the constants into the writable data.)
set(VELKARI_PRODUCT_LINK_LIBS kernel32 gcc)
add_executable(Velkari WIN32 src/app/winmain.cpp src/app/entry.cpp src/resources/velkari.rc)
# windres does not report the files the script pulls in: rebuild when a picture changes.
file(GLOB VELKARI_RESOURCE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/resources/*.ico
    ${PROJECT_SOURCE_DIR}/src/resources/*.bmp ${PROJECT_SOURCE_DIR}/src/resources/*.h)
# The version block takes the project's version: its four numbers as defines, the fourth 0
# while the project names three.
set(VELKARI_VERSION_TWEAK 0)
if(NOT "${PROJECT_VERSION_TWEAK}" STREQUAL "")
    set(VELKARI_VERSION_TWEAK ${PROJECT_VERSION_TWEAK})
endif()
set_source_files_properties(src/resources/velkari.rc PROPERTIES
    OBJECT_DEPENDS "${VELKARI_RESOURCE_FILES}" COMPILE_DEFINITIONS
    "VELKARI_VERSION_MAJOR=${PROJECT_VERSION_MAJOR};VELKARI_VERSION_MINOR=${PROJECT_VERSION_MINOR};VELKARI_VERSION_PATCH=${PROJECT_VERSION_PATCH};VELKARI_VERSION_TWEAK=${VELKARI_VERSION_TWEAK}")
target_compile_definitions(Velkari PRIVATE ${VELKARI_PLATFORM_DEFINES})
target_compile_options(Velkari PRIVATE ${VELKARI_PRODUCT_FLAGS})
target_link_libraries(Velkari PRIVATE velkari_core ${VELKARI_PRODUCT_LINK_LIBS})
target_precompile_headers(Velkari REUSE_FROM velkari_core)
set(VELKARI_PRODUCT_LINK_OPTIONS -nostdlib -s -Wl,-e,${VELKARI_ENTRY_SYMBOL}
    -Wl,--no-insert-timestamp
    -Wl,--major-os-version,${VELKARI_OS_MAJOR} -Wl,--minor-os-version,${VELKARI_OS_MINOR}
    -Wl,--major-subsystem-version,${VELKARI_OS_MAJOR}
    -Wl,--minor-subsystem-version,${VELKARI_OS_MINOR})
target_link_options(Velkari PRIVATE ${VELKARI_PRODUCT_LINK_OPTIONS}
    -Wl,-Map,${CMAKE_BINARY_DIR}/Velkari.map)
set_target_properties(Velkari PROPERTIES OUTPUT_NAME Velkari RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

include(${PROJECT_SOURCE_DIR}/cmake/package.cmake)

# The product and its package alone, without tests: what the reproducibility check rebuilds.
option(VELKARI_PRODUCT_ONLY "Build only Velkari.exe and its package" OFF)
if(VELKARI_PRODUCT_ONLY)
    return()
endif()

# Every test that runs under Wine has a private prefix of its own inside the build tree, made
# afresh for each run as a copy of one template prefix (a prefix holds both loaders, so the
# 64-bit tree shares the 32-bit tree's template), with its own wineserver and X display:
# the tests run side by side (tools/lib/wine-test.sh). velkari_wine_test(NAME COMMAND [ARGS...])
# adds one; COMMAND runs with WINEPREFIX and DISPLAY set.
set(VELKARI_WINE_TEMPLATE ${CMAKE_BINARY_DIR}/wine-template CACHE PATH
    "Wine prefix that the tests' prefixes are copied from")
function(velkari_wine_test name)
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tools/lib/wine-test.sh
        ${VELKARI_WINE_TEMPLATE} ${CMAKE_BINARY_DIR}/wine/${name} ${ARGN})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()

include(${PROJECT_SOURCE_DIR}/cmake/test-files.cmake)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
target_compile_definitions(gtest PUBLIC _WIN32_WINNT=0x0601)
# GoogleTest's headers want the thread stand-ins first: a forced include for gtest's own
# sources, the first header of the precompiled one for the tests (tests/win/CMakeLists.txt: gcc
# ignores a precompiled header that comes after a forced include). Unoptimised: the tests'
# speed does not depend on it, and it compiles in less time.
target_compile_options(gtest PRIVATE -include ${PROJECT_SOURCE_DIR}/cmake/gtest/win32_threads.h)
target_compile_options(gtest PRIVATE -O0)

# The end-to-end tests drive the desktop kit and the 32-bit product; the 64-bit tree shares the rest
# but for the slowest Wine tests, whose subject does not depend on the width (long use, the
# shell made anew, the refusal boxes that test_exe_start also shows), to keep the run quick.
if(NOT VELKARI_PACKAGE_ARCH STREQUAL win32)
    set(VELKARI_SKIPPED_WINE_TESTS test_long_use test_tray_shell test_startup)
endif()
set(VELKARI_TEST_DIRS tools/lib/simdriver tools/lib/bench tests/win)
if(VELKARI_PACKAGE_ARCH STREQUAL win32)
    list(APPEND VELKARI_TEST_DIRS tests/e2e)
endif()
list(APPEND VELKARI_TEST_DIRS tests/release)
# Each folder must hold its list: one that lost it would drop its tests without a word.
foreach(dir ${VELKARI_TEST_DIRS})
    add_subdirectory(${dir})
endforeach()
# The benchmark's programs, the desktop kit's helper and the simulated driver's command line
# serve the tests and scripts of the 32-bit tree alone: the 64-bit one builds them on request only.
if(NOT VELKARI_PACKAGE_ARCH STREQUAL win32)
    foreach(target bench_host bare_tray e2e_helper simdriver)
        if(TARGET ${target})
            set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
        endif()
    endforeach()
endif()
