# Host build: the product's logic compiled natively against the stand-in platform in
# tests/host/platform, with sanitizers, for fast exhaustive tests.
option(VELKARI_SANITIZE "Build the host tree with AddressSanitizer and UBSan" ON)
if(VELKARI_SANITIZE)
    # Without the dynamic-type check: the product has no classes for it to check, and in the
    # tests' GoogleTest classes it costs a fifth of the compile time.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer
        -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined -fno-sanitize=vptr)
endif()
# Line tables are all that the sanitizers' reports and a debugger's backtrace need; full debug
# information would cost a fifth of the tree's compile time.
add_compile_options(-g1)

file(GLOB VELKARI_STANDIN_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/host/platform/*.cpp)
add_library(velkari_standin STATIC ${VELKARI_STANDIN_SOURCES})
target_include_directories(velkari_standin PUBLIC ${PROJECT_SOURCE_DIR}/tests/host/platform)
target_compile_options(velkari_standin PRIVATE ${VELKARI_WARNINGS})

add_library(velkari_core STATIC ${VELKARI_CORE_SOURCES})
target_include_directories(velkari_core PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_options(velkari_core PRIVATE ${VELKARI_WARNINGS})
target_link_libraries(velkari_core PUBLIC velkari_standin)

find_package(GTest REQUIRED)
include(${PROJECT_SOURCE_DIR}/cmake/test-files.cmake)
add_subdirectory(tools/lib/resgen)
add_subdirectory(tests/host)
# The host tests check that the generator still writes the committed icon and banner files.
target_compile_definitions(velkari_host_tests PRIVATE VELKARI_RESGEN="$<TARGET_FILE:resgen>"
    VELKARI_RESOURCE_DIR="${PROJECT_SOURCE_DIR}/src/resources")
add_dependencies(velkari_host_tests resgen)
add_subdirectory(tests/fuzz)
