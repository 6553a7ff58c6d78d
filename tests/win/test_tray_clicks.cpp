// Left clicks through the program's hidden window, as the shell reports them, change the
// driver's values in the real registry: the switch band on Windows 98, 2000 and NT 4, the mode
// band on NT.
#include "resources/resource_ids.h"
#include "support/tray_view.h"
#include "support/tray_wine.h"

namespace {
using namespace tray_wine;

TEST_F(Tray, SwitchBandOnWin9x) {
    Launch(TrayStart{"win98", 500}.Shows({D3DIconId, OglIconId}));
    LeftClick(D3DOff);
    EXPECT_EQ(Get(D3DKey(), names_.d3dSwitch), Written(numbers_.switchOn));
    EXPECT_EQ(Get(D3DKey(), names_.d3dEnable), Written(numbers_.enableOn));
    EXPECT_EQ(Get(OglKey(), names_.oglSwitch), Written(driver_facts::OglSwitchOff));

    // Moves and releases do nothing.
    for (LPARAM mouse : {WM_MOUSEMOVE, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_MBUTTONDOWN})
        Send(OglOff, mouse);
    EXPECT_EQ(Get(OglKey(), names_.oglSwitch), Written(driver_facts::OglSwitchOff));

    // The OpenGL switch on, with a default quality where there was none; Direct3D written back.
    LeftClick(OglOff);
    EXPECT_EQ(Get(OglKey(), names_.oglSwitch), Written(driver_facts::OglSwitchOn));
    EXPECT_EQ(Get(OglKey(), names_.oglQuality), Written(driver_facts::OglQualityDefault));
    EXPECT_EQ(Get(D3DKey(), names_.d3dSwitch), Written(numbers_.switchOn));

    LeftClick(D3DOn);
    EXPECT_EQ(Get(D3DKey(), names_.d3dSwitch), Written(numbers_.switchOff));
    EXPECT_EQ(Get(D3DKey(), names_.d3dEnable), Written(numbers_.enableOff));
    EXPECT_EQ(Get(OglKey(), names_.oglSwitch), Written(driver_facts::OglSwitchOn));
    ExpectIcons({D3DIconId, OglIconId});
}

TEST_F(Tray, SwitchBandOnWindows2000) {
    Launch(TrayStart{"win2k", 600}.OglSwitch(1).Shows({D3DIconId, OglIconId}));
    LeftClick(D3DOff);
    EXPECT_EQ(Get(D3DKey(), names_.d3dSwitch), Written(numbers_.switchOn));
    EXPECT_EQ(Get(D3DKey(), names_.d3dEnable), Written(numbers_.enableOn));
    EXPECT_EQ(Get(OglKey(), names_.oglSwitch), Written(driver_facts::OglSwitchOn));
    LeftClick(OglOn);
    EXPECT_EQ(Get(OglKey(), names_.oglSwitch), Written(driver_facts::OglSwitchOff));
    EXPECT_EQ(Get(D3DKey(), names_.d3dSwitch), Written(numbers_.switchOn));
}

// Windows NT 4 shows the OpenGL switch alone.
TEST_F(Tray, SwitchBandOnNt4) {
    Launch(TrayStart{"nt40", 500}.D3DSwitch(8).Shows({OglIconId}));
    LeftClick(OglOff);
    EXPECT_EQ(Get(OglKey(), names_.oglSwitch), Written(driver_facts::OglSwitchOn));
    EXPECT_EQ(Get(D3DKey(), names_.d3dSwitch), Written(numbers_.switchOn));
    ExpectIcons({OglIconId});
}

// Four clicks go once round the modes, each written as the driver stores it.
TEST_F(Tray, ModeBandOnNt) {
    const struct {
        const char* version;
        WORD fourth;
        long generation;
    } cases[] = {{"winxp", 2100, 21}, {"nt40", 1200, 12}, {"winxp", 2300, 23}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " fourth number " + std::to_string(c.fourth));
        driver_facts::SwitchNumbers numbers = driver_facts::SwitchNumbersFor(c.generation);
        Launch(TrayStart{c.version, c.fourth}
                   .D3DSwitch(numbers.switchOff)
                   .D3DQuality(3)
                   .Shows({ModeIconId}));
        for (long mode : {1, 2, 3, 0}) {
            SCOPED_TRACE("mode " + std::to_string(mode));
            const driver_facts::ModeNumbers& row = driver_facts::ModeRows[mode];
            LeftClick(ModeStates[3]); // which mode the icon showed does not matter
            EXPECT_EQ(Get(D3DKey(), names_.d3dSwitch),
                      Written(mode ? numbers.switchOn : numbers.switchOff));
            EXPECT_EQ(Get(D3DKey(), names_.d3dEnable),
                      Written(mode ? numbers.enableOn : numbers.enableOff));
            EXPECT_EQ(Get(D3DKey(), names_.d3dQuality), Written(row.d3dQuality));
            EXPECT_EQ(Get(OglKey(), names_.oglMode), Written(row.oglMode));
        }
        ExpectIcons({ModeIconId});
    }
}

// The settings key deleted while the program runs: a mode click stores nothing, and the icon
// shows what the registry holds then (no anti-aliasing, every value reading as 0), not the
// mode clicked to.
TEST_F(Tray, ModeClickWithTheKeyGoneShowsWhatTheRegistryHolds) {
    const std::vector<int> modeIcons = {IDI_MODE_NONE, IDI_MODE_2X, IDI_MODE_4X, IDI_MODE_QUINCUNX};
    const std::string program = support::BesideTests("Velkari.exe");
    auto shows = [&](int icon) {
        std::string failure;
        if (support::WaitForTrayIcons(program, modeIcons, {icon}, support::TrayTimeoutMs, &failure))
            return testing::AssertionSuccess();
        testing::AssertionResult result = testing::AssertionFailure() << failure << " shown:";
        for (int id : support::ReadTrayIcons(program, modeIcons).icons)
            result << " " << id;
        return result;
    };
    // Away from the top-left corner, where Wine shows the tray icons.
    SetCursorPos(600, 500);
    Launch(TrayStart{"winxp", 2300}
               .D3DSwitch(Gen23SwitchOn)
               .D3DQuality(driver_facts::ModeRows[2].d3dQuality)
               .Shows({ModeIconId}));
    ASSERT_TRUE(shows(IDI_MODE_4X));
    ASSERT_TRUE(simdriver::DeleteTree(HKEY_LOCAL_MACHINE, D3DKey()));
    LeftClick(ModeStates[2]);
    EXPECT_FALSE(simdriver::KeyExists(HKEY_LOCAL_MACHINE, D3DKey()));
    EXPECT_TRUE(shows(IDI_MODE_NONE));
    ExpectIcons({ModeIconId});
}

} // namespace
