// Left clicks through the program's hidden window, as the shell reports them, change the
// driver's values in the real registry: the switch band on Windows 98, 2000 and NT 4, the mode
// band on NT.
#include "support/tray_wine.h"

namespace {
using namespace tray_wine;

TEST_F(Tray, SwitchBandOnWin9x) {
    Launch("win98", 500, 0, 0, 0, {IdD3D, IdOgl});
    LeftClick(D3DOff, IdD3D);
    EXPECT_EQ(Get(D3DKey(), names_->d3dSwitch), Written(8));
    EXPECT_EQ(Get(D3DKey(), names_->d3dEnable), Written(2));
    EXPECT_EQ(Get(OglKey(), names_->oglSwitch), Written(0));

    // Moves and releases do nothing.
    for (LPARAM mouse : {WM_MOUSEMOVE, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_MBUTTONDOWN})
        Send(OglOff, IdOgl, mouse);
    EXPECT_EQ(Get(OglKey(), names_->oglSwitch), Written(0));

    // The OpenGL switch on, with a default quality where there was none; Direct3D written back.
    LeftClick(OglOff, IdOgl);
    EXPECT_EQ(Get(OglKey(), names_->oglSwitch), Written(1));
    EXPECT_EQ(Get(OglKey(), names_->oglQuality), Written(1));
    EXPECT_EQ(Get(D3DKey(), names_->d3dSwitch), Written(8));

    LeftClick(D3DOn, IdD3D);
    EXPECT_EQ(Get(D3DKey(), names_->d3dSwitch), Written(0));
    EXPECT_EQ(Get(D3DKey(), names_->d3dEnable), Written(0));
    EXPECT_EQ(Get(OglKey(), names_->oglSwitch), Written(1));
    ExpectIcons({IdD3D, IdOgl});
}

TEST_F(Tray, SwitchBandOnWindows2000) {
    Launch("win2k", 600, 0, 1, 0, {IdD3D, IdOgl});
    LeftClick(D3DOff, IdD3D);
    EXPECT_EQ(Get(D3DKey(), names_->d3dSwitch), Written(8));
    EXPECT_EQ(Get(D3DKey(), names_->d3dEnable), Written(2));
    EXPECT_EQ(Get(OglKey(), names_->oglSwitch), Written(1));
    LeftClick(OglOn, IdOgl);
    EXPECT_EQ(Get(OglKey(), names_->oglSwitch), Written(0));
    EXPECT_EQ(Get(D3DKey(), names_->d3dSwitch), Written(8));
}

// Windows NT 4 shows the OpenGL switch alone.
TEST_F(Tray, SwitchBandOnNt4) {
    Launch("nt40", 500, 8, 0, 0, {IdOgl});
    LeftClick(OglOff, IdOgl);
    EXPECT_EQ(Get(OglKey(), names_->oglSwitch), Written(1));
    EXPECT_EQ(Get(D3DKey(), names_->d3dSwitch), Written(8));
    ExpectIcons({IdOgl});
}

// Four clicks go once round the modes, each written as the driver stores it.
TEST_F(Tray, ModeBandOnNt) {
    struct Step {
        DWORD d3dSwitch, d3dEnable, d3dQuality, oglMode;
    };
    struct Case {
        const char* version;
        WORD release;
        DWORD startSwitch;
        Step steps[4]; // modes 1, 2, 3, 0
    };
    const Case cases[] = {
        {"winxp", 2100, 0, {{4, 1, 1, 3}, {4, 1, 3, 4}, {4, 1, 2, 2}, {0, 1, 1, 0}}},
        {"nt40", 1200, 0, {{4, 2, 1, 3}, {4, 2, 3, 4}, {4, 2, 2, 2}, {0, 2, 1, 0}}},
        {"winxp",
         2300,
         Gen23Off,
         {{Gen23On, Gen23Companion, 1, 3},
          {Gen23On, Gen23Companion, 3, 4},
          {Gen23On, Gen23Companion, 2, 2},
          {Gen23Off, Gen23Companion, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " release " + std::to_string(c.release));
        Launch(c.version, c.release, c.startSwitch, 0, 3, {IdMode});
        for (const Step& step : c.steps) {
            LeftClick(ModeQuincunx, IdMode); // which mode the icon showed does not matter
            EXPECT_EQ(Get(D3DKey(), names_->d3dSwitch), Written(step.d3dSwitch));
            EXPECT_EQ(Get(D3DKey(), names_->d3dEnable), Written(step.d3dEnable));
            EXPECT_EQ(Get(D3DKey(), names_->d3dQuality), Written(step.d3dQuality));
            EXPECT_EQ(Get(OglKey(), names_->oglMode), Written(step.oglMode));
        }
        ExpectIcons({IdMode});
    }
}

} // namespace
