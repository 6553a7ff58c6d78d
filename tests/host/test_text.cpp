// The product's own text functions: what the C library's would find, and the bounded ones
// refusing, never cutting, at exactly the size where the text and its terminator stop fitting.
#include "common/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

TEST(Text, LengthAndSearchAgreeWithTheCLibrary) {
    const char* const texts[] = {"",
                                 "a",
                                 "Display\\000A",
                                 "\\\\",
                                 "geforce quadro geforce",
                                 "gegeforce geforc",
                                 "aaab",
                                 "\x01\x7F\x80\xFF\xFF\x80",
                                 "C:\\Program Files\\Velkari.exe",
                                 "Caf\xE9"};
    // The characters just beside the ones sought, and those with the top bit set, which a
    // signed comparison would get wrong; the terminator is found at the end of the text, as the
    // library finds it.
    const char characters[] = {'a',    '\\',   ' ',    'e',    'z',   '\0',
                               '\x01', '\x7F', '\x80', '\xE9', '\xFF'};
    const char* const parts[] = {
        "",         "geforce",  "quadro",       "forcee", "\\", "Velkari.exe",
        "xyz",      "gef",      "geforc ",      "ce",     "e ", "\xFF\x80",
        "\x80\xFF", "\x7F\x80", "\xFF\xFF\xFF", "exe",    "C:", "aab"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TextLength(text), std::strlen(text));
        for (char c : characters) {
            EXPECT_EQ(FindCharacter(text, c), std::strchr(text, c)) << c;
            EXPECT_EQ(FindLastCharacter(text, c), std::strrchr(text, c)) << c;
        }
        for (const char* part : parts)
            EXPECT_EQ(FindInText(text, part), std::strstr(text, part)) << part;
    }
}

// Each case at every buffer size from 0 to one past the whole text: it fits exactly when
// the text and its terminator do, and a refusal leaves the buffer empty.
void ExpectBounded(const std::string& whole, const std::function<bool(char*, size_t)>& write) {
    for (size_t size = 0; size <= whole.size() + 2; size++) {
        SCOPED_TRACE(size);
        char buffer[300];
        std::memset(buffer, 'x', sizeof(buffer));
        bool fits = write(buffer, size);
        EXPECT_EQ(fits, whole.size() < size);
        if (size > 0) {
            EXPECT_EQ(std::string(buffer), fits ? whole : "");
        }
        EXPECT_EQ(buffer[size], 'x') << "written past the buffer";
    }
}

TEST(Text, CopyAndAppendFitExactlyOrNotAtAll) {
    for (const char* src : {"", "a", "Turn OpenGL Anti-aliasing Off"}) {
        SCOPED_TRACE(src);
        ExpectBounded(src, [&](char* dst, size_t size) { return CopyText(dst, size, src); });
        ExpectBounded(std::string("Toggle") + src, [&](char* dst, size_t size) {
            if (size > 0)
                dst[0] = 0;
            if (size < 7)
                return AppendText(dst, size, (std::string("Toggle") + src).c_str());
            return CopyText(dst, size, "Toggle") && AppendText(dst, size, src);
        });
    }
}

// A destination with no terminator inside its size has no end to append at: refused, and
// emptied. Each buffer is exactly the size passed, so that a read or write past it is caught.
TEST(Text, AppendRefusesADestinationWithoutItsEnd) {
    struct Case {
        std::string held; // the destination's bytes, all of them
        const char* src;
        bool fits;
        std::string after; // up to its first zero
    };
    const Case cases[] = {
        {"", "", false, ""}, // no room even for the terminator; nothing is touched
        {"a", "", false, ""},
        {std::string(1, '\0'), "", true, ""},
        {std::string(1, '\0'), "a", false, ""},
        {"abcd", "", false, ""},
        {"abcd", "e", false, ""},
        {std::string("abc\0", 4), "", true, "abc"},
        {std::string("abc\0", 4), "d", false, ""},
        {std::string("ab\0d", 4), "c", true, "abc"},
        {std::string("ab\0d", 4), "cd", false, ""},
        {std::string("\0bcd", 4), "xyz", true, "xyz"},
        {std::string("\xFF\x80\x01\x7F", 4), "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.held.size() << " bytes \"" << c.held.c_str()
                                        << "\" + \"" << c.src << "\"");
        std::unique_ptr<char[]> buffer(new char[c.held.size()]);
        std::memcpy(buffer.get(), c.held.data(), c.held.size());
        EXPECT_EQ(AppendText(buffer.get(), c.held.size(), c.src), c.fits);
        if (c.held.empty())
            continue;
        EXPECT_EQ(std::string(buffer.get(), strnlen(buffer.get(), c.held.size())), c.after);
        // What follows the text's end, when it fits, is left as it was.
        if (c.fits)
            for (size_t i = c.after.size() + 1; i < c.held.size(); i++)
                EXPECT_EQ(buffer[i], c.held[i]) << "byte " << i;
    }
}

// The formats the program uses, each against the C library's formatter.
TEST(Text, FormatAgreesWithTheCLibraryAndFitsExactly) {
    const char d3d[] =
        "System\\CurrentControlSet\\Services\\Class\\Display\\%04X\\NVIDIA\\Direct3D";
    // Every digit in both cases, and the extremes of the type.
    for (unsigned number : {0u, 1u, 10u, 63u, 0xFFFFu, 0x12345u, 0x01234567u, 0x89ABCDEFu,
                            0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        for (const char* format :
             {d3d, "%04X", "%X", "%x", "%08x", "%0X", "%01X", "%09X", "%010x", "100%% %X"}) {
            SCOPED_TRACE(testing::Message() << format << " " << number);
            char expected[300];
            std::snprintf(expected, sizeof(expected), format, number);
            ExpectBounded(expected, [&](char* dst, size_t size) {
                return FormatText(dst, size, format, number);
            });
        }
    }
    for (const char* text : {"", "VEN_10DE&DEV_0110", "C:\\Program Files\\Velkari.exe"}) {
        SCOPED_TRACE(text);
        ExpectBounded(std::string("Enum\\PCI\\") + text, [&](char* dst, size_t size) {
            return FormatText(dst, size, "Enum\\PCI\\%s", text);
        });
        ExpectBounded(std::string("\"") + text + "\"", [&](char* dst, size_t size) {
            return FormatText(dst, size, "\"%s\"", text);
        });
        ExpectBounded(std::string("root\\") + text + "\\0000", [&](char* dst, size_t size) {
            return FormatText(dst, size, "%s\\%s\\0000", "root", text);
        });
    }
}

// A conversion the formatter does not know is refused rather than printed wrongly.
TEST(Text, FormatRefusesWhatItDoesNotKnow) {
    // Beside each letter and digit it knows: W, Y, w, y, S, '/' and ':' in the width.
    for (const char* format : {"%d", "%4X", "%c", "%", "%l", "%W", "%Y", "%w", "%y", "%S", "%0/X",
                               "%0:X", "%-4X", "%04", "%0s", "%lX"}) {
        SCOPED_TRACE(format);
        char buffer[32] = "untouched";
        EXPECT_FALSE(FormatText(buffer, sizeof(buffer), format, 5));
        EXPECT_STREQ(buffer, "");
    }
}

} // namespace
