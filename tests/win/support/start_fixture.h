// The fixtures of the Wine tests that start the real program: one that starts and ends it with
// no simulated driver and no start-with-Windows entry at first and everything put back
// afterwards, which the tray and dialog fixtures build on; and one with an old entry at first
// and the refusal at start-up as a user meets it.
#pragma once
#include "simdriver.h"
#include "program_facts.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <vector>

namespace support {

const char OldRunCommand[] = "C:\\Velkari\\Velkari.exe";

using program_facts::NoSettingsText;
using program_facts::WrongDriverText;

class ProgramFixture : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(simdriver::Remove());
        simdriver::DeleteValue(HKEY_LOCAL_MACHINE, RunKeyPath, RunValueName);
    }
    void TearDown() override {
        Quit();
        EXPECT_TRUE(simdriver::Remove());
        simdriver::DeleteValue(HKEY_LOCAL_MACHINE, RunKeyPath, RunValueName);
        simdriver::ClearAppVersion("Velkari.exe");
    }

    // Starts Velkari.exe as this Windows version and waits for its hidden window.
    void Launch(const char* windowsVersion) {
        ASSERT_TRUE(velkari.StartVelkari(windowsVersion));
        hidden = WaitForHiddenWindow(velkari.id());
        ASSERT_NE(hidden, nullptr) << "the program's hidden window did not appear";
    }
    // Ends it as a closed hidden window does, so that it takes its icons with it (terminated
    // only when that fails); true when it ended so, with its exit code.
    bool Quit(DWORD* exitCode = nullptr, DWORD timeoutMs = DefaultTimeoutMs) {
        DWORD code = 0;
        bool ended = false;
        if (hidden != nullptr && velkari.IsRunning()) {
            PostMessageA(hidden, WM_CLOSE, 0, 0);
            ended = velkari.WaitForExit(&code, timeoutMs);
        }
        velkari.End();
        hidden = nullptr;
        if (exitCode != nullptr)
            *exitCode = code;
        return ended;
    }

    bool RunValuePresent() { return ValueExists(HKEY_LOCAL_MACHINE, RunKeyPath, RunValueName); }

    Process velkari;
    HWND hidden = nullptr;
};

class StartFixture : public ProgramFixture {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        ASSERT_TRUE(
            simdriver::SetString(HKEY_LOCAL_MACHINE, RunKeyPath, RunValueName, OldRunCommand));
    }

    // The refusal: the box, and once it is closed the entry gone and -1.
    void ExpectRefusal(const char* windowsVersion, const char* text) {
        ASSERT_TRUE(velkari.StartVelkari(windowsVersion));
        HWND box = WaitForMessageBox(velkari.id());
        ASSERT_NE(box, nullptr) << "no error box appeared";
        MessageBoxContents contents;
        ASSERT_TRUE(ReadMessageBox(box, &contents));
        EXPECT_EQ(contents.caption, "Velkari");
        EXPECT_EQ(contents.text, text);
        EXPECT_EQ(contents.buttons, std::vector<int>{IDOK});
        EXPECT_TRUE(contents.iconShown);
        EXPECT_TRUE(RunValuePresent()) << "the entry went before the box was closed";
        EXPECT_NE(FindProcessWindow(velkari.id(), program_facts::HiddenWindowClass,
                                    program_facts::HiddenWindowTitle),
                  nullptr)
            << "the hidden window is made before the search";
        ASSERT_TRUE(DismissMessageBox(box));
        DWORD exitCode = 0;
        ASSERT_TRUE(velkari.WaitForExit(&exitCode));
        EXPECT_EQ(exitCode, (DWORD)-1); // 255 to a shell
        EXPECT_FALSE(RunValuePresent()) << "the start-with-Windows entry survived the refusal";
    }
};

} // namespace support
