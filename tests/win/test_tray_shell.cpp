// The program's icons and the shell: a notification area made anew gets them back, and
// neither the poll nor a quality that is none of the modes writes anything unexpected.
#include "resources/resource_ids.h"
#include "support/tray_view.h"
#include "support/tray_wine.h"

namespace {
using namespace tray_wine;

// A negative quality set elsewhere: the click starts the modes again at none, never writing a
// mode outside 0 to 3.
TEST_F(Tray, ModeBandNegativeQualityStepsToNone) {
    Launch(TrayStart{"win2k", 2100}.D3DSwitch(4).D3DQuality(0xFFFFFFFE).Shows({ModeIconId}));
    LeftClick(program_facts::UnknownMode);
    EXPECT_EQ(Get(D3DKey(), names_.d3dSwitch), Written(numbers_.switchOff));
    EXPECT_EQ(Get(D3DKey(), names_.d3dQuality), Written(driver_facts::ModeRows[0].d3dQuality));
    EXPECT_EQ(Get(OglKey(), names_.oglMode), Written(driver_facts::ModeRows[0].oglMode));
}

// The poll timer's message with another id, and the poll itself, change no driver value.
TEST_F(Tray, PollOnlyReads) {
    Launch(TrayStart{"nt40", 600}.D3DSwitch(8).OglSwitch(1).Shows({OglIconId}));
    Set(D3DKey(), names_.d3dSwitch, 0);
    Send(WM_TIMER, 1, 0);
    Send(WM_TIMER, 7, 0);
    EXPECT_EQ(Get(D3DKey(), names_.d3dSwitch), Written(0));
    EXPECT_EQ(Get(D3DKey(), names_.d3dEnable), Missing);
    EXPECT_EQ(Get(OglKey(), names_.oglSwitch), Written(1));
    ExpectIcons({OglIconId});
}

// What one icon shows: its picture (the icon resource) and the state whose tooltip and callback
// message it carries.
struct Showing {
    int picture;
    TrayState state;
};

// The icons come back after a new notification area showing the registry as it is now, which
// changed elsewhere since they were last drawn: each one's picture, its tooltip, and the
// callback message the shell sends when it is pressed (a press on it does what the state it
// shows offers). First while the notification area still holds the icons as they were (an add
// fails for an icon it holds, so the old ones must go first), then after it lost them all.
TEST_F(Tray, IconsComeBackShowingTheRegistryWhenTheTaskBarIsCreated) {
    UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    ASSERT_NE(taskbarCreated, 0u);
    struct Band {
        const char* version;
        WORD fourth;
        std::vector<UINT> icons;
        std::vector<int> pictures; // every picture of the band
    };
    const Band bands[] = {
        {"win98", 500, {OglIconId, D3DIconId}, {IDI_OGL_OFF, IDI_OGL_ON, IDI_D3D_OFF, IDI_D3D_ON}},
        {"winxp", 2100, {ModeIconId}, {IDI_MODE_NONE, IDI_MODE_2X, IDI_MODE_4X, IDI_MODE_QUINCUNX}},
    };
    for (const Band& band : bands) {
        SCOPED_TRACE(band.version);
        // Drawn with everything off.
        Launch(TrayStart{band.version, band.fourth}.Shows(band.icons));
        bool modeBand = band.icons.size() == 1;
        for (bool emptied : {false, true}) {
            SCOPED_TRACE(emptied ? "the notification area emptied" : "the icons still held");
            // Changed elsewhere: both switches on, or a mode (4x, then 2x) where none showed.
            LONG mode = emptied ? 1 : 2;
            if (modeBand) {
                Set(D3DKey(), names_.d3dSwitch, numbers_.switchOn);
                Set(D3DKey(), names_.d3dQuality, driver_facts::ModeRows[mode].d3dQuality);
            } else {
                Set(D3DKey(), names_.d3dSwitch, numbers_.switchOn);
                Set(OglKey(), names_.oglSwitch, 1);
            }
            if (emptied) {
                for (UINT id : band.icons)
                    EXPECT_TRUE(DeleteIcon(hidden, id)) << "icon " << id;
                for (UINT id : band.icons)
                    EXPECT_FALSE(IconPresent(hidden, id)) << "icon " << id;
            }
            Send(taskbarCreated, 0, 0);
            ExpectIcons(band.icons);

            // Left to right as they were added: the OpenGL switch, then the Direct3D one.
            std::vector<Showing> wanted;
            if (modeBand)
                wanted = {{IDI_MODE_NONE + (int)mode, ModeStates[mode]}};
            else
                wanted = {{IDI_OGL_ON, OglOn}, {IDI_D3D_ON, D3DOn}};
            std::vector<int> pictures;
            for (const Showing& icon : wanted)
                pictures.push_back(icon.picture);
            std::string failure;
            EXPECT_TRUE(support::WaitForTrayIcons(support::BesideTests("Velkari.exe"),
                                                  band.pictures, pictures, support::TrayTimeoutMs,
                                                  &failure))
                << "the pictures are not the registry's " << failure;
            std::vector<HWND> windows = support::TrayIconWindows();
            ASSERT_EQ(windows.size(), wanted.size()) << "the notification area's icon windows";
            for (size_t i = 0; i < wanted.size(); i++) {
                std::string tooltip;
                EXPECT_TRUE(support::ReadTrayTooltip(windows[i], &tooltip)) << "no tooltip " << i;
                EXPECT_EQ(tooltip, wanted[i].state.tooltip);
            }

            // Pressed, each does what it offers: the switch goes off, the mode steps on.
            for (HWND window : windows)
                ASSERT_TRUE(support::PressOnTrayIcon(window));
            auto stored = [&](const std::string& key, const std::string& name, DWORD number) {
                return support::WaitUntil([&] { return Get(key, name) == Written(number); }, 10000);
            };
            if (modeBand) {
                EXPECT_TRUE(stored(D3DKey(), names_.d3dQuality,
                                   driver_facts::ModeRows[mode + 1].d3dQuality))
                    << "the press did not step to the next mode";
            } else {
                EXPECT_TRUE(stored(OglKey(), names_.oglSwitch, 0)) << "OpenGL not turned off";
                EXPECT_TRUE(stored(D3DKey(), names_.d3dSwitch, numbers_.switchOff))
                    << "Direct3D not turned off";
            }
            // The last press handled to its end (its other writes follow the one waited for)
            // before the next change is made.
            Send(WM_NULL, 0, 0);
        }
    }
}

} // namespace
