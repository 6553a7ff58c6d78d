// A fixture for tests that start the real program: no simulated driver and an old
// start-with-Windows entry at first, everything put back afterwards; and the refusal at
// start-up as a user meets it.
#pragma once
#include "simdriver.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <vector>

namespace support {

const char OldRunCommand[] = "C:\\Velkari\\Velkari.exe";

const char NoSettingsText[] =
    "Couldn't find any valid information about antialiasing in the system.\nIf you have just "
    "installed the drivers, please run a 3D application or the NVIDIA display properties from "
    "the control panel before running Velkari.";
const char WrongDriverText[] =
    "Wrong driver version. Only versions 5 and up are currently supported.";

class StartFixture : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(simdriver::Remove());
        ASSERT_TRUE(WriteString(HKEY_LOCAL_MACHINE, RunKeyPath, RunValueName, OldRunCommand));
    }
    void TearDown() override {
        velkari.End();
        EXPECT_TRUE(simdriver::Remove());
        DeleteValue(HKEY_LOCAL_MACHINE, RunKeyPath, RunValueName);
        simdriver::ClearAppVersion("Velkari.exe");
    }
    bool RunValuePresent() { return ValueExists(HKEY_LOCAL_MACHINE, RunKeyPath, RunValueName); }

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
        EXPECT_NE(FindProcessWindow(velkari.id(), "Mirrel Velkari", "Velkari app"), nullptr)
            << "the hidden window is made before the search";
        ASSERT_TRUE(DismissMessageBox(box));
        DWORD exitCode = 0;
        ASSERT_TRUE(velkari.WaitForExit(&exitCode));
        EXPECT_EQ(exitCode, (DWORD)-1); // 255 to a shell
        EXPECT_FALSE(RunValuePresent()) << "the start-with-Windows entry survived the refusal";
    }
    Process velkari;
};

} // namespace support
