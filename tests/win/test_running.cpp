// Velkari.exe started under Wine against a supported simulated driver: it settles in its
// message loop with its hidden window, and closing that window ends it with exit code 0.
#include "simdriver.h"
#include "support/start_fixture.h"
#include "support/support.h"

#include <gtest/gtest.h>

namespace {

class Running : public support::StartFixture {
  protected:
};

// Each case: no box, the entry kept, and exit code 0 once the hidden window is closed.
TEST_F(Running, SupportedDriverRunsUntilItsWindowIsClosed) {
    const struct {
        const char* windowsVersion;
        WORD fourth;
        simdriver::DriverFile file;
    } cases[] = {
        {"winxp", 2300, simdriver::DriverFile::Versioned},
        {"win98", 500, simdriver::DriverFile::Versioned}, // generation 5, the oldest accepted
        {"nt40", 600, simdriver::DriverFile::Versioned},
        {"win2k", 0, simdriver::DriverFile::Missing}, // no driver file: generation 12
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windowsVersion);
        SetUp();
        simdriver::Layout layout;
        ASSERT_TRUE(simdriver::LayoutFor(c.windowsVersion, c.fourth, &layout));
        layout.file = c.file;
        ASSERT_TRUE(simdriver::Install(layout));
        ASSERT_TRUE(velkari.StartVelkari(c.windowsVersion));
        HWND hidden = support::WaitForHiddenWindow(velkari.id());
        ASSERT_NE(hidden, nullptr);
        // Idle in a message loop: its own, or a box's if it refused.
        ASSERT_EQ(WaitForInputIdle(velkari.handle(), support::DefaultTimeoutMs), 0u);
        EXPECT_EQ(support::FindProcessWindow(velkari.id(), "#32770"), nullptr)
            << "an error box appeared";
        EXPECT_EQ(support::WindowText(hidden), program_facts::HiddenWindowTitle);
        EXPECT_FALSE(IsWindowVisible(hidden));
        RECT rect = {};
        GetWindowRect(hidden, &rect);
        EXPECT_EQ(rect.right - rect.left, 8);
        EXPECT_EQ(rect.bottom - rect.top, 8);
        EXPECT_TRUE(velkari.IsRunning());
        PostMessageA(hidden, WM_CLOSE, 0, 0);
        DWORD exitCode = 0xDEAD;
        ASSERT_TRUE(velkari.WaitForExit(&exitCode));
        EXPECT_EQ(exitCode, 0u);
        EXPECT_TRUE(RunValuePresent());
        if (HasFatalFailure())
            return;
    }
}

} // namespace
