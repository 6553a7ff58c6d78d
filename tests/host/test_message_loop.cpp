// The message loop: every message reaches it, whatever its number or window; its end is the
// quit message's code, or -1 when GetMessageA fails, whatever the message before it carried;
// the icons are removed either way.
#include "app/app.h"
#include "common/state.h"
#include "driver_facts.h"
#include "fake.h"

#include <gtest/gtest.h>

namespace {

void UseStartablePlatform() {
    fake::Reset();
    fake::SetVersion(VER_PLATFORM_WIN32_NT, 5, 1);
    fake::AddKey(std::string(driver_facts::VideoRoot) + "\\{1}\\0000");
    fake::SetFileVersion(driver_facts::DriverFileIn(fake::StartSystemDirectory, driver_facts::Nt5),
                         2300);
}

// The platform hands a loop only the messages its filters ask for: the loop asks for all, or
// the timer, the tray's callbacks, the registered messages and those for no window would wait.
TEST(MessageLoop, EveryMessageIsDispatchedInTurn) {
    UseStartablePlatform();
    HWND window = fake::HiddenWindowHandle();
    // None of them acts: the timer's id is not the poll's, the mouse only moves.
    const std::pair<HWND, UINT> queued[] = {
        {window, WM_NULL},  {window, 1},      {window, WM_TIMER}, {window, WM_USER + 2},
        {nullptr, WM_USER}, {window, 0xC123}, {window, 0xFFFF},   {window, 2 * WM_USER},
    };
    for (const auto& [hwnd, message] : queued)
        fake::QueueMessage(hwnd, message, 7, WM_MOUSEMOVE);
    EXPECT_EQ(RunVelkari((HINSTANCE)0x400000), 0);
    EXPECT_EQ(fake::QueuedMessageCount(), 0u) << "messages the loop never took";
    std::vector<fake::UserCall> dispatched = fake::UserCalls("DispatchMessageA");
    ASSERT_EQ(dispatched.size(), std::size(queued));
    for (size_t i = 0; i < dispatched.size(); i++) {
        EXPECT_EQ(dispatched[i].hwnd, queued[i].first) << i;
        EXPECT_EQ(dispatched[i].message, queued[i].second) << i;
    }
}

TEST(MessageLoop, AFailedGetMessageEndsWithMinusOne) {
    const struct {
        int failingCall; // 0: none, the queue runs dry and WM_QUIT arrives
        int exitCode;
    } cases[] = {{0, 0}, {1, -1}, {2, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failingCall);
        UseStartablePlatform();
        // A message whose wParam the fault must not turn into the exit code.
        fake::QueueMessage(fake::HiddenWindowHandle(), WM_NULL, 7);
        if (c.failingCall != 0)
            fake::FailCall("GetMessageA", ERROR_INVALID_HANDLE, c.failingCall);
        EXPECT_EQ(RunVelkari((HINSTANCE)0x400000), c.exitCode);
        EXPECT_EQ(fake::UserCalls("GetMessageA").size(),
                  c.failingCall == 0 ? 2u : (size_t)c.failingCall);
        EXPECT_TRUE(fake::TrayIconsPresent().empty()) << "an icon was left in the tray";
        EXPECT_EQ(fake::OwnedIconCount(), 0) << "an icon loaded for the tray was never destroyed";
    }
}

} // namespace
