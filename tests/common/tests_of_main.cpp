#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

// Every test file's tests are in one program (one link for them all, where a program each took
// a link each); a run takes the tests of one file, --tests-of=test_dialog.cpp, as a test of its
// own: a process a file, where a process a test cost the host tests half again their time.
namespace {

const char TestsOf[] = "--tests-of=";

bool NamesFile(const char* path, const char* file) {
    const char* name = path;
    for (const char* c = path; *c; ++c)
        if (*c == '/' || *c == '\\')
            name = c + 1;
    return std::strcmp(name, file) == 0;
}

// A filter that takes every test defined in FILE (its name, in whatever directory), and no other.
std::string TestsDefinedIn(const char* file) {
    std::string filter;
    testing::UnitTest* tests = testing::UnitTest::GetInstance();
    for (int s = 0; s < tests->total_test_suite_count(); ++s) {
        const testing::TestSuite* suite = tests->GetTestSuite(s);
        for (int t = 0; t < suite->total_test_count(); ++t) {
            const testing::TestInfo* test = suite->GetTestInfo(t);
            if (!NamesFile(test->file(), file))
                continue;
            filter += filter.empty() ? "" : ":";
            filter += std::string(test->test_suite_name()) + "." + test->name();
        }
    }
    return filter;
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], TestsOf, sizeof TestsOf - 1) != 0)
            continue;
        const char* file = argv[i] + sizeof TestsOf - 1;
        std::string filter = TestsDefinedIn(file);
        if (filter.empty()) {
            std::fprintf(stderr, "no tests are defined in %s\n", file);
            return 2;
        }
        GTEST_FLAG_SET(filter, filter);
    }
    return RUN_ALL_TESTS();
}
