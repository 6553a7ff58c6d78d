# velkari_test_files(TARGET FILE...): the test files whose tests ctest runs, one entry a file
# (or a group of files) through tools/lib/test-files.sh. TARGET's main
# (tests/common/tests_of_main.cpp) refuses to run when a test is defined anywhere else, as that
# test would run in no entry.
function(velkari_test_files target)
    set(files)
    foreach(file ${ARGN})
        string(APPEND files "    \"${file}\",\n")
    endforeach()
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/test_files.h
        CONTENT "// Written by the build (cmake/test-files.cmake).\nconst char* const TestFiles[] = {\n@files@};\n"
        @ONLY)
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
