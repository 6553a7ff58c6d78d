#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

// The test files that ctest runs, by their full paths (written by the build).
#include "test_files.h"

// Every test file's tests are in one program (one link for them all, where a program each took
// a link each); a run takes the tests of one file, --tests-of=test_dialog.cpp, as a test of its
// own: a process a file, where a process a test cost the host tests half again their time.
// Whether the run reached its end is for its runner to see (tools/lib/test-files.sh reads the
// report GoogleTest writes at the end); what the program itself refuses is a run that could
// pass without testing anything.
namespace {

const char TestsOf[] = "--tests-of=";

const char* BaseName(const char* path) {
    const char* name = path;
    for (const char* c = path; *c; ++c)
        if (*c == '/' || *c == '\\')
            name = c + 1;
    return name;
}

bool Disabled(const testing::TestInfo* test) {
    return std::strncmp(test->test_suite_name(), "DISABLED_", 9) == 0 ||
           std::strncmp(test->name(), "DISABLED_", 9) == 0;
}

template <typename Visit> void EachTest(Visit visit) {
    testing::UnitTest* tests = testing::UnitTest::GetInstance();
    for (int s = 0; s < tests->total_test_suite_count(); ++s) {
        const testing::TestSuite* suite = tests->GetTestSuite(s);
        for (int t = 0; t < suite->total_test_count(); ++t)
            visit(suite->GetTestInfo(t));
    }
}

// A test defined outside the files that ctest runs (in a support file, say) would run in no
// ctest entry, however it fails.
bool EveryTestIsRun() {
    bool every = true;
    EachTest([&](const testing::TestInfo* test) {
        for (const char* file : TestFiles)
            if (std::strcmp(test->file(), file) == 0)
                return;
        std::fprintf(stderr,
                     "%s.%s is defined in %s, which no ctest entry runs: a test belongs in a "
                     "test file (see docs/testing.md, \"Adding a test file\")\n",
                     test->test_suite_name(), test->name(), test->file());
        every = false;
    });
    return every;
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!EveryTestIsRun())
        return 2;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], TestsOf, sizeof TestsOf - 1) != 0)
            continue;
        // Every test defined in FILE (its name, in whatever directory), and no other.
        const char* file = argv[i] + sizeof TestsOf - 1;
        std::string filter;
        int enabled = 0;
        EachTest([&](const testing::TestInfo* test) {
            if (std::strcmp(BaseName(test->file()), file) != 0)
                return;
            filter += filter.empty() ? "" : ":";
            filter += std::string(test->test_suite_name()) + "." + test->name();
            enabled += !Disabled(test);
        });
        if (filter.empty()) {
            std::fprintf(stderr, "no tests are defined in %s\n", file);
            return 2;
        }
        if (enabled == 0 && !GTEST_FLAG_GET(also_run_disabled_tests)) {
            std::fprintf(stderr, "every test in %s is disabled: its run would test nothing\n",
                         file);
            return 2;
        }
        GTEST_FLAG_SET(filter, filter);
    }
    return RUN_ALL_TESTS();
}
