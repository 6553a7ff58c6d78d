// The product's own text functions as the Windows build compiles them: its formatter against
// the platform's own (wsprintfA), and a key path that fills its 256-byte buffer exactly, or
// by one character too many, on the real registry.
#include "common/state.h"
#include "common/text.h"
#include "driver/driver.h"
#include "driver_facts.h"
#include "simdriver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using driver_facts::VideoRoot;

TEST(TextFit, FormatAgreesWithThePlatform) {
    const char* const formats[] = {
        "System\\CurrentControlSet\\Services\\Class\\Display\\%04X\\NVIDIA\\OpenGL", "%04X", "%x"};
    for (unsigned number : {0u, 10u, 63u, 0x12345u, 0xFFFFFFFFu}) {
        for (const char* format : formats) {
            SCOPED_TRACE(testing::Message() << format << " " << number);
            char expected[1025];
            int length = wsprintfA(expected, format, number);
            char text[256];
            ASSERT_TRUE(FormatText(text, sizeof(text), format, number));
            EXPECT_EQ(std::string(text), std::string(expected, length));
            EXPECT_TRUE(FormatText(text, length + 1, format, number)) << "exact fit";
            EXPECT_FALSE(FormatText(text, length, format, number)) << "one too few";
            EXPECT_STREQ(text, "");
        }
    }
}

// The video root, a backslash, the name and "\0000" fill 255 characters with a 211-character
// name. The names sort after Wine's own adapter keys, so the search takes them.
TEST(TextFit, VideoCandidateFillsItsBufferOrIsNotStored) {
    ASSERT_TRUE(simdriver::Remove());
    for (size_t length : {211u, 212u}) {
        SCOPED_TRACE(length);
        std::string name = "{" + std::string(length - 1, 'F');
        std::string key = std::string(VideoRoot) + "\\" + name;
        ASSERT_TRUE(simdriver::CreateKey(HKEY_LOCAL_MACHINE, key, true));
        OsFamily = Nt5;
        DiscoverSettingsKeys();
        EXPECT_TRUE(simdriver::DeleteTree(HKEY_LOCAL_MACHINE, key));
        std::string expected = length == 211 ? key + "\\0000" : "";
        EXPECT_EQ(expected.size(), length == 211 ? 255u : 0u);
        EXPECT_EQ(Direct3DKeyPath, expected);
        EXPECT_EQ(OpenGLKeyPath, expected);
    }
}

} // namespace
