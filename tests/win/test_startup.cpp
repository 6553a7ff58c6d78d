// Velkari.exe started under Wine as each Windows version against the simulated driver: the
// two refusal boxes as a user sees them, the exit code and the start-with-Windows entry.
// (Each closed box costs Wine about two seconds without a window manager, so the normal
// start lives in test_running.cpp.)
#include "simdriver.h"
#include "support/start_fixture.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using support::NoSettingsText;
using support::WrongDriverText;

class Startup : public support::StartFixture {
  protected:
    void Install(const char* windowsVersion, WORD fourthVersionNumber) {
        simdriver::Layout layout;
        ASSERT_TRUE(simdriver::LayoutFor(windowsVersion, fourthVersionNumber, &layout));
        ASSERT_TRUE(simdriver::Install(layout));
    }
};

TEST_F(Startup, NoDriverKeysOnWindows98) {
    ExpectRefusal("win98", NoSettingsText);
}

// The Direct3D key is there, the OpenGL key is not: still no settings, and the generation is
// not looked at (the driver file would be refused with the other text).
TEST_F(Startup, Windows98WithoutTheOpenGLKey) {
    Install("win98", 100);
    simdriver::Layout layout;
    simdriver::LayoutFor("win98", 100, &layout);
    ASSERT_TRUE(simdriver::DeleteTree(HKEY_LOCAL_MACHINE, simdriver::OpenGLKeyPath(layout)));
    ExpectRefusal("win98", NoSettingsText);
}

// No NVIDIA driver on NT, but another maker's adapter whose video key names it, listed after
// Wine's own: no settings, rather than the other adapter's key taken for the driver's.
TEST_F(Startup, NoNvidiaDeviceOnNtBesideAnotherMakersAdapter) {
    for (const char* windowsVersion : {"nt40", "winxp"}) {
        SCOPED_TRACE(windowsVersion);
        SetUp();
        simdriver::Layout layout;
        ASSERT_TRUE(simdriver::LayoutFor(windowsVersion, 2300, &layout));
        layout.ntKey = simdriver::NtKey::None;
        layout.file = simdriver::DriverFile::Missing;
        layout.displaysAfter = {"Matrox Millennium G450"};
        ASSERT_TRUE(simdriver::Install(layout));
        ExpectRefusal(windowsVersion, NoSettingsText);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(Startup, DriverBelowGenerationFiveIsRefused) {
    const struct {
        const char* windowsVersion;
        WORD fourth;
    } cases[] = {{"win98", 499}, {"nt40", 400}, {"winxp", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windowsVersion);
        SetUp();
        Install(c.windowsVersion, c.fourth);
        ExpectRefusal(c.windowsVersion, WrongDriverText);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(Startup, RefusalWithoutAnEntryGoesUnnoticed) {
    simdriver::DeleteValue(HKEY_LOCAL_MACHINE, support::RunKeyPath, support::RunValueName);
    ASSERT_TRUE(velkari.StartVelkari("win98"));
    HWND box = support::WaitForMessageBox(velkari.id());
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(support::DismissMessageBox(box));
    DWORD exitCode = 0;
    ASSERT_TRUE(velkari.WaitForExit(&exitCode));
    EXPECT_EQ(exitCode, (DWORD)-1);
}

} // namespace
