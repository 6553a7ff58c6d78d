// The message loop's end: the quit message's code, or -1 when GetMessageA fails, whatever
// the message before it carried; the icons are removed either way.
#include "app/app.h"
#include "common/state.h"
#include "driver_facts.h"
#include "fake.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageLoop, AFailedGetMessageEndsWithMinusOne) {
    const struct {
        int failingCall; // 0: none, the queue runs dry and WM_QUIT arrives
        int exitCode;
    } cases[] = {{0, 0}, {1, -1}, {2, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failingCall);
        fake::Reset();
        fake::SetVersion(VER_PLATFORM_WIN32_NT, 5, 1);
        fake::AddKey(std::string(driver_facts::VideoRoot) + "\\{1}\\0000");
        fake::SetFileVersion(
            driver_facts::DriverFileIn(fake::StartSystemDirectory, driver_facts::Nt5), 2300);
        // A message whose wParam the fault must not turn into the exit code.
        fake::QueueMessage(fake::HiddenWindowHandle(), WM_NULL, 7);
        if (c.failingCall != 0)
            fake::FailCall("GetMessageA", ERROR_INVALID_HANDLE, c.failingCall);
        EXPECT_EQ(RunVelkari((HINSTANCE)0x400000), c.exitCode);
        EXPECT_EQ(fake::UserCalls("GetMessageA").size(),
                  c.failingCall == 0 ? 2u : (size_t)c.failingCall);
        EXPECT_TRUE(fake::TrayIconsPresent().empty()) << "an icon was left in the tray";
    }
}

} // namespace
