// The program's own entry point as the platform's start-up reaches it: the command line after
// the program's name and the blanks behind it, the show command of the start-up information,
// the program's module, and the process ended with WinMain's result. WinMain here is the
// test's own, which records what it was given.
#include "fake.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

extern "C" void VelkariEntry(void);

namespace {
struct Given {
    int calls = 0;
    HINSTANCE instance = nullptr, previous = nullptr;
    LPSTR commandLine = nullptr;
    int showCommand = -1;
};
Given given;
int result;
} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    given.calls++;
    given.instance = instance;
    given.previous = previous;
    given.commandLine = commandLine;
    given.showCommand = showCommand;
    return result;
}

namespace {

TEST(Entry, PassesTheArgumentsAndTheShowCommandAndEndsWithTheResult) {
    struct Case {
        const char* line;
        const char* arguments;    // what WinMain must get: the rest of the same text
        std::optional<WORD> show; // in the start-up information, with its flag
        int showCommand;          // what WinMain must get
        int result;
    };
    const Case cases[] = {
        {"\"C:\\Velkari\\Velkari.exe\"", "", std::nullopt, SW_SHOWDEFAULT, 0},
        // A quoted name ends at its closing quote, blanks inside it and all.
        {"\"C:\\Program Files\\Velkari.exe\" /x", "/x", SW_SHOWMINNOACTIVE, SW_SHOWMINNOACTIVE, -1},
        {"\"C:\\Program Files\\Velkari.exe\"/x \"y\"", "/x \"y\"", SW_HIDE, SW_HIDE, 1},
        {"\"\" /x", "/x", SW_SHOWMAXIMIZED, SW_SHOWMAXIMIZED, 2},
        // Blanks and tabs after the name, however many, are not the arguments'.
        {"\"C:\\Velkari\\Velkari.exe\" \t  \t/x  y ", "/x  y ", SW_SHOWNORMAL, SW_SHOWNORMAL, 3},
        {"\"C:\\Velkari\\Velkari.exe\"   ", "", std::nullopt, SW_SHOWDEFAULT, 4},
        // An unquoted name ends at the first blank or tab; a character above 127 is none.
        {"C:\\Velkari\\Velkari.exe", "", SW_SHOWNORMAL, SW_SHOWNORMAL, 0x7FFFFFFF},
        {"C:\\Velkari\\Velkari.exe /x", "/x", std::nullopt, SW_SHOWDEFAULT, (int)0x80000000},
        {"Velkari.exe\t/x", "/x", std::nullopt, SW_SHOWDEFAULT, 5},
        {"C:\\Caf\xE9\\\xFFVelkari.exe \"/x\"", "\"/x\"", std::nullopt, SW_SHOWDEFAULT, 6},
        {"C:\\Program Files\\Velkari.exe", "Files\\Velkari.exe", std::nullopt, SW_SHOWDEFAULT, 7},
        // An empty command line, and a quote never closed: nothing is left, and nothing past
        // the line's end is read (its buffer is exactly its size).
        {"", "", std::nullopt, SW_SHOWDEFAULT, 8},
        {"\"C:\\Program Files\\Velkari.exe /x", "", std::nullopt, SW_SHOWDEFAULT, 9},
        {"\"", "", SW_SHOWMINNOACTIVE, SW_SHOWMINNOACTIVE, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        fake::Reset();
        fake::SetCommandLine(c.line);
        fake::SetStartupShowCommand(c.show);
        given = Given();
        result = c.result;
        VelkariEntry();
        ASSERT_EQ(given.calls, 1);
        EXPECT_EQ(given.instance, fake::ProcessModule());
        EXPECT_EQ(given.previous, nullptr);
        // A place in the platform's own line, not a copy.
        const char* line = GetCommandLineA();
        ASSERT_GE(given.commandLine, line);
        ASSERT_LE(given.commandLine, line + std::strlen(line));
        EXPECT_STREQ(given.commandLine, c.arguments);
        EXPECT_EQ(given.showCommand, c.showCommand);
        EXPECT_EQ(fake::ExitProcessCalls(), std::vector<UINT>{(UINT)c.result});
    }
}

} // namespace
