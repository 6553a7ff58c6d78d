# The product: a 32-bit Windows GUI program that loads on Windows 95, and its tests under Wine.
enable_language(RC)

set(VELKARI_PLATFORM_DEFINES WINVER=0x0400 _WIN32_WINNT=0x0400 _WIN32_IE=0x0400)
set(VELKARI_PRODUCT_FLAGS ${VELKARI_WARNINGS} -fno-exceptions -fno-rtti -fno-threadsafe-statics
    -fno-asynchronous-unwind-tables)
set(VELKARI_SYSTEM_LIBS advapi32 user32 shell32 version)

add_library(velkari_core STATIC ${VELKARI_CORE_SOURCES})
target_include_directories(velkari_core PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(velkari_core PRIVATE ${VELKARI_PLATFORM_DEFINES})
target_compile_options(velkari_core PRIVATE ${VELKARI_PRODUCT_FLAGS})
target_link_libraries(velkari_core PUBLIC ${VELKARI_SYSTEM_LIBS})

add_executable(Velkari WIN32 src/app/winmain.cpp src/resources/velkari.rc)
target_compile_definitions(Velkari PRIVATE ${VELKARI_PLATFORM_DEFINES})
target_compile_options(Velkari PRIVATE ${VELKARI_PRODUCT_FLAGS})
target_link_libraries(Velkari PRIVATE velkari_core)
target_link_options(Velkari PRIVATE -static -s -Wl,--major-os-version,4 -Wl,--minor-os-version,0
    -Wl,--major-subsystem-version,4 -Wl,--minor-subsystem-version,0)
set_target_properties(Velkari PROPERTIES OUTPUT_NAME Velkari RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# Everything that runs under Wine shares one private prefix inside the build tree.
set(VELKARI_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tools/wine-run.sh ${VELKARI_WINEPREFIX})

set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
target_compile_definitions(gtest PUBLIC _WIN32_WINNT=0x0601)
target_compile_options(gtest PUBLIC -include ${PROJECT_SOURCE_DIR}/cmake/gtest/win32_threads.h)

foreach(dir tools/simdriver tests/win tests/e2e)
    if(EXISTS ${PROJECT_SOURCE_DIR}/${dir}/CMakeLists.txt)
        add_subdirectory(${dir})
    endif()
endforeach()
