// The built Velkari.exe itself, started as a user would: its own entry point must reach
// WinMain and end the process with WinMain's result. With no display driver on Windows 98 the
// program refuses to run: an error box titled "Velkari" with its text, then exit code -1; a
// driver too old shows the other text. (On the NT family Wine's own display adapter key is
// taken as the driver's, so without a driver the program would keep running.)
#include "support/start_fixture.h"
#include "support/support.h"

#include "simdriver.h"

#include <gtest/gtest.h>

namespace {

TEST(ExeStart, WithoutADriverShowsTheErrorBoxAndExitsWithMinusOne) {
    ASSERT_TRUE(simdriver::Remove());
    support::Process velkari;
    // Arguments are ignored; giving some checks that the entry point copes with them.
    ASSERT_TRUE(
        velkari.Start(support::BesideTests("Velkari.exe"), "win98", "/ignored \"argument\""));

    HWND box = support::WaitForMessageBox(velkari.id());
    ASSERT_NE(box, (HWND) nullptr) << "no error box appeared";
    support::MessageBoxContents contents;
    ASSERT_TRUE(support::ReadMessageBox(box, &contents));
    EXPECT_EQ(contents.caption, "Velkari");
    EXPECT_EQ(contents.text, support::NoSettingsText);
    ASSERT_TRUE(support::DismissMessageBox(box));

    DWORD exitCode = 0;
    ASSERT_TRUE(velkari.WaitForExit(&exitCode)) << "the program did not end";
    EXPECT_EQ(exitCode, (DWORD)-1);
}

// The other refusal's text, in every tree (the refusal cases themselves: test_startup.cpp).
class ExeRefusal : public support::StartFixture {};
TEST_F(ExeRefusal, DriverBelowGenerationFiveShowsItsText) {
    simdriver::Layout layout;
    ASSERT_TRUE(simdriver::LayoutFor("winxp", 0, &layout));
    ASSERT_TRUE(simdriver::Install(layout));
    ExpectRefusal("winxp", support::WrongDriverText);
}

} // namespace
