// The program's icons and the shell: a notification area made anew gets them back, and
// neither the poll nor a quality that is none of the modes writes anything unexpected.
#include "support/tray_wine.h"

namespace {
using namespace tray_wine;

// A negative quality set elsewhere: the click starts the modes again at none, never writing a
// mode outside 0 to 3.
TEST_F(Tray, ModeBandNegativeQualityStepsToNone) {
    Launch("win2k", 2100, 4, 0, 0xFFFFFFFE, {ModeIconId});
    LeftClick(program_facts::UnknownMode);
    EXPECT_EQ(Get(D3DKey(), names_.d3dSwitch), Written(numbers_.switchOff));
    EXPECT_EQ(Get(D3DKey(), names_.d3dQuality), Written(driver_facts::ModeRows[0].d3dQuality));
    EXPECT_EQ(Get(OglKey(), names_.oglMode), Written(driver_facts::ModeRows[0].oglMode));
}

// The poll timer's message with another id, and the poll itself, change no driver value.
TEST_F(Tray, PollOnlyReads) {
    Launch("nt40", 600, 8, 1, 0, {OglIconId});
    Set(D3DKey(), names_.d3dSwitch, 0);
    Send(WM_TIMER, 1, 0);
    Send(WM_TIMER, 7, 0);
    EXPECT_EQ(Get(D3DKey(), names_.d3dSwitch), Written(0));
    EXPECT_EQ(Get(D3DKey(), names_.d3dEnable), Missing);
    EXPECT_EQ(Get(OglKey(), names_.oglSwitch), Written(1));
    ExpectIcons({OglIconId});
}

// The notification area made anew loses every icon; the shell's announcement brings them back.
TEST_F(Tray, IconsComeBackWhenTheTaskBarIsCreated) {
    struct Case {
        const char* version;
        WORD fourth;
        std::vector<UINT> icons;
    };
    const Case cases[] = {{"win98", 500, {OglIconId, D3DIconId}}, {"winxp", 2100, {ModeIconId}}};
    UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    ASSERT_NE(taskbarCreated, 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Launch(c.version, c.fourth, 0, 0, 0, c.icons);
        for (UINT id : c.icons)
            EXPECT_TRUE(DeleteIcon(hidden, id)) << "icon " << id;
        for (UINT id : c.icons)
            EXPECT_FALSE(IconPresent(hidden, id)) << "icon " << id;
        Send(taskbarCreated, 0, 0);
        // Back: each one answers a modify from outside again (and the quit deletes them).
        ExpectIcons(c.icons);
    }
}

} // namespace
