// The settings dialog of the real program, from its real templates: opened by a right-button
// tray callback on the program's hidden window and driven by clicks on its controls, against
// the simulated driver. Its message boxes and its closing: test_dialog_boxes.cpp.
#include "dialog_fixture.h"

namespace {
using namespace dialog_test;

TEST_F(SettingsDialog, ModeChoiceSwitchesAntiAliasingAndTheIconAtOnce) {
    Start("winxp", 1200); // generation 12
    Launch("winxp");
    ASSERT_TRUE(WaitForModeIcon(IDI_MODE_NONE)) << "no mode icon in the tray";
    ASSERT_TRUE(PlaceCursor(600, 500));
    HWND dialog = OpenDialog(program_facts::ModeStates[0]);
    ASSERT_NE(dialog, nullptr) << "no settings dialog";
    EXPECT_TRUE(IsChecked(dialog, IDC_QUALITY_0));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_QUALITY_3)));
    // Centred on the cursor (600, 500) just above it, topmost.
    EXPECT_EQ(Frame(dialog), (RECT{491, 316, 710, 495}));
    EXPECT_NE(GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    // Owned by no window: the hidden window stays enabled, and with it the tray's clicks.
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), nullptr);
    EXPECT_TRUE(IsWindowEnabled(hidden));

    const struct {
        int control;
        int icon;
        int mode;
    } steps[] = {
        {IDC_QUALITY_2, IDI_MODE_4X, 2},
        {IDC_QUALITY_3, IDI_MODE_QUINCUNX, 3},
        {IDC_QUALITY_1, IDI_MODE_2X, 1},
        {IDC_QUALITY_0, IDI_MODE_NONE, 0},
    };
    driver_facts::SwitchNumbers numbers = driver_facts::SwitchNumbersFor(12);
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "control " << step.control);
        const driver_facts::ModeNumbers& row = driver_facts::ModeRows[step.mode];
        ASSERT_TRUE(Click(dialog, step.control));
        EXPECT_EQ(Driver(names.oglMode, REG_BINARY), row.oglMode);
        EXPECT_EQ(Driver(names.d3dQuality, REG_BINARY), row.d3dQuality);
        EXPECT_EQ(Driver(names.d3dSwitch, REG_BINARY),
                  step.mode ? numbers.switchOn : numbers.switchOff);
        // The one group: the choice clears the other three.
        for (int id = IDC_QUALITY_0; id <= IDC_QUALITY_3; id++)
            EXPECT_EQ(IsChecked(dialog, id), id == step.control) << "control " << id;
        EXPECT_TRUE(WaitForModeIcon(step.icon)) << "icon";
        EXPECT_TRUE(IsWindowVisible(dialog));
    }
}

// Where it opens, on the 1024-pixel-wide screen the tests run on, for the mode dialog's frame
// of 219 by 179 pixels under Wine's default font: its bottom edge 5 pixels above the cursor
// but its top no higher than 20, centred on the cursor (the odd width halving down), but
// within the screen's width.
TEST_F(SettingsDialog, OpensAboveTheCursorWithinTheScreen) {
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    Start("winxp", 1200);
    Launch("winxp");
    const struct {
        POINT cursor;
        RECT frame;
    } cases[] = {
        {{500, 500}, {391, 316, 610, 495}},
        {{1000, 500}, {805, 316, 1024, 495}},
        {{50, 500}, {0, 316, 219, 495}},
        {{500, 30}, {391, 20, 610, 199}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cursor at " << c.cursor.x << ", " << c.cursor.y);
        ASSERT_TRUE(PlaceCursor(c.cursor.x, c.cursor.y));
        HWND dialog = OpenDialog(program_facts::ModeStates[0]);
        ASSERT_NE(dialog, nullptr) << "no settings dialog";
        EXPECT_EQ(Frame(dialog), c.frame);
        ASSERT_TRUE(ActivateAnotherWindow(dialog));
    }
}

TEST_F(SettingsDialog, OpenGlChoiceLeavesTheDirect3DChoiceAlone) {
    const struct {
        const char* windowsVersion;
        WORD fourth;
        DWORD type;
    } cases[] = {
        {"win98", 500, REG_DWORD},  // generation 5: dialog 105
        {"winxp", 600, REG_BINARY}, // generation 6: dialog 104
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windowsVersion);
        Start(c.windowsVersion, c.fourth);
        SetDriver(true, names.d3dQuality, 3);
        SetDriver(false, names.oglQuality, 0);
        Launch(c.windowsVersion);
        HWND dialog = OpenDialog(program_facts::D3DOff);
        ASSERT_NE(dialog, nullptr) << "no settings dialog";
        EXPECT_EQ(GetDlgItem(dialog, IDC_QUALITY_3), nullptr);
        EXPECT_EQ(GetDlgItem(dialog, IDC_D3D_QUALITY_7) != nullptr, c.fourth == 600);
        EXPECT_TRUE(IsChecked(dialog, IDC_QUALITY_0));
        EXPECT_TRUE(IsChecked(dialog, IDC_D3D_QUALITY_0 + 3));

        ASSERT_TRUE(Click(dialog, IDC_QUALITY_2));
        EXPECT_TRUE(IsChecked(dialog, IDC_QUALITY_2));
        EXPECT_FALSE(IsChecked(dialog, IDC_QUALITY_0));
        EXPECT_TRUE(IsChecked(dialog, IDC_D3D_QUALITY_0 + 3));
        EXPECT_EQ(Driver(names.oglQuality, c.type), 2);
        EXPECT_EQ(Driver(names.d3dQuality, c.type), 3);

        ASSERT_TRUE(Click(dialog, IDC_D3D_QUALITY_0 + 1));
        EXPECT_TRUE(IsChecked(dialog, IDC_D3D_QUALITY_0 + 1));
        EXPECT_FALSE(IsChecked(dialog, IDC_D3D_QUALITY_0 + 3));
        EXPECT_TRUE(IsChecked(dialog, IDC_QUALITY_2));
        EXPECT_EQ(Driver(names.d3dQuality, c.type), 1);
        EXPECT_EQ(Driver(names.oglQuality, c.type), 2);
        // Qualities switch nothing on.
        EXPECT_EQ(Driver(names.d3dSwitch, c.type), -1);
        EXPECT_EQ(Driver(names.oglSwitch, c.type), -1);
        EXPECT_TRUE(IsWindowVisible(dialog));
        Stop();
    }
}

TEST_F(SettingsDialog, Nt4ShowsTheDirect3DChoicesDisabled) {
    Start("nt40", 600);
    SetDriver(true, names.d3dQuality, 2);
    Launch("nt40");
    HWND dialog = OpenDialog(program_facts::OglOff);
    ASSERT_NE(dialog, nullptr) << "no settings dialog";
    for (int q = 0; q < 8; q++) {
        HWND radio = GetDlgItem(dialog, IDC_D3D_QUALITY_0 + q);
        ASSERT_NE(radio, nullptr);
        EXPECT_FALSE(IsWindowEnabled(radio)) << q;
        EXPECT_FALSE(IsChecked(dialog, IDC_D3D_QUALITY_0 + q)) << q;
    }
    EXPECT_TRUE(IsChecked(dialog, IDC_QUALITY_0));
    ASSERT_TRUE(Click(dialog, IDC_QUALITY_1));
    EXPECT_EQ(Driver(names.oglQuality, REG_BINARY), 1);
}

TEST_F(SettingsDialog, AutostartBoxWritesAndDeletesTheEntry) {
    Start("winxp", 2300);
    Launch("winxp");
    HWND dialog = OpenDialog(program_facts::ModeStates[0]);
    ASSERT_NE(dialog, nullptr) << "no settings dialog";
    EXPECT_FALSE(IsChecked(dialog, IDC_AUTOSTART));

    ASSERT_TRUE(Click(dialog, IDC_AUTOSTART));
    EXPECT_TRUE(IsChecked(dialog, IDC_AUTOSTART));
    std::optional<support::RegistryValue> value =
        support::ReadValue(HKEY_LOCAL_MACHINE, support::RunKeyPath, support::RunValueName);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, (DWORD)REG_SZ);
    std::string path((const char*)value->data.data(), value->data.size());
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), 0) << "stored with its terminating zero";
    path.resize(strlen(path.c_str()));
    EXPECT_EQ(Lower(path).find(Lower("\\Velkari.exe")), path.size() - 12) << path;

    ASSERT_TRUE(Click(dialog, IDC_AUTOSTART));
    EXPECT_FALSE(IsChecked(dialog, IDC_AUTOSTART));
    EXPECT_FALSE(AutostartEntry());

    // Opened again with the entry there, the box shows ticked: it is read at each opening.
    ASSERT_TRUE(ActivateAnotherWindow(dialog));
    CreateAutostartEntry();
    dialog = OpenDialog(program_facts::ModeStates[0]);
    ASSERT_NE(dialog, nullptr) << "no settings dialog";
    EXPECT_TRUE(IsChecked(dialog, IDC_AUTOSTART));
}

// While the dialog is open its loop hands the hidden window's messages on: a poll that finds a
// change made elsewhere and a left click run as usual; the registry and the icon follow, the
// dialog's controls stay as they were read at its opening, and the program still answers and
// quits as usual.
TEST_F(SettingsDialog, TrayMessagesWhileItIsOpenRunAsUsual) {
    Start("winxp", 1200);
    Launch("winxp");
    ASSERT_TRUE(WaitForModeIcon(IDI_MODE_NONE)) << "no mode icon in the tray";
    HWND dialog = OpenDialog(program_facts::ModeStates[0]);
    ASSERT_NE(dialog, nullptr) << "no settings dialog";
    auto expectControlsAsOpened = [&] {
        EXPECT_TRUE(IsWindowVisible(dialog));
        for (int id = IDC_QUALITY_0; id <= IDC_QUALITY_3; id++)
            EXPECT_EQ(IsChecked(dialog, id), id == IDC_QUALITY_0) << id;
    };

    // 4x switched on elsewhere; the poll shows it.
    SetDriver(true, names.d3dSwitch, 4);
    SetDriver(true, names.d3dQuality, 3);
    ASSERT_TRUE(PostMessageA(hidden, WM_TIMER, 1, 0));
    EXPECT_TRUE(WaitForModeIcon(IDI_MODE_4X)) << "after the poll";
    expectControlsAsOpened();

    // A left click goes on from 4x to Quincunx.
    const program_facts::TrayState& fourX = program_facts::ModeStates[2];
    ASSERT_TRUE(PostMessageA(hidden, fourX.message, fourX.id, WM_LBUTTONDOWN));
    EXPECT_TRUE(WaitForModeIcon(IDI_MODE_QUINCUNX)) << "after the left click";
    EXPECT_TRUE(support::WaitUntil([&] { return Driver(names.oglMode, REG_BINARY) == 2; }));
    EXPECT_EQ(Driver(names.d3dQuality, REG_BINARY), 2);
    EXPECT_EQ(Driver(names.d3dSwitch, REG_BINARY), 4);
    expectControlsAsOpened();

    ASSERT_TRUE(StillRunning()) << "the program hangs";
    PostMessageA(hidden, WM_CLOSE, 0, 0);
    DWORD exitCode = 1234;
    ASSERT_TRUE(velkari.WaitForExit(&exitCode)) << "the program did not end";
    EXPECT_EQ(exitCode, 0u);
    EXPECT_TRUE(WaitForModeIcons({})) << "an icon left in the tray";
}

// A right click while the dialog is open, posted or sent as Wine's task bar sends it (with
// SendNotifyMessage, so that it runs inside the dialog loop's wait for its next message): the
// open dialog is destroyed before the next one opens, read afresh from the registry. Nothing is
// left behind, hidden, and the WM_CLOSE that follows ends the program.
TEST_F(SettingsDialog, RightClickWhileItIsOpenOpensItAfresh) {
    const struct {
        const char* how;
        BOOL(WINAPI* deliver)(HWND, UINT, WPARAM, LPARAM);
    } deliveries[] = {{"posted", PostMessageA},
                      {"sent as the task bar sends it", SendNotifyMessageA}};
    Start("winxp", 1200);
    for (const auto& delivery : deliveries) {
        SCOPED_TRACE(delivery.how);
        SetDriver(false, names.oglMode, driver_facts::ModeRows[0].oglMode);
        Launch("winxp");
        HWND dialog = OpenDialog(program_facts::ModeStates[0]);
        ASSERT_NE(dialog, nullptr) << "no settings dialog";
        // Quincunx chosen elsewhere, which the next dialog shows.
        SetDriver(false, names.oglMode, driver_facts::ModeRows[3].oglMode);

        const program_facts::TrayState& none = program_facts::ModeStates[0];
        ASSERT_TRUE(delivery.deliver(hidden, none.message, none.id, WM_RBUTTONDOWN));
        delivery.deliver(hidden, none.message, none.id, WM_RBUTTONUP);
        HWND second = nullptr;
        std::vector<HWND> dialogs;
        EXPECT_TRUE(support::WaitUntil([&] {
            dialogs = SettingsDialogsOf(velkari.id());
            for (HWND found : dialogs)
                if (found != dialog && IsWindowVisible(found))
                    second = found;
            return second != nullptr;
        })) << "no second dialog";
        EXPECT_EQ(dialogs, std::vector<HWND>{second}) << "the first dialog was still there";
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(IsChecked(second, IDC_QUALITY_3));
        ASSERT_TRUE(ActivateAnotherWindow(second)) << "the second dialog stayed open";
        EXPECT_TRUE(SettingsDialogsOf(velkari.id()).empty()) << "a dialog left behind, hidden";

        // At once, before anything else reaches the program: the next message it takes.
        PostMessageA(hidden, WM_CLOSE, 0, 0);
        DWORD exitCode = 1234;
        ASSERT_TRUE(velkari.WaitForExit(&exitCode)) << "the WM_CLOSE was lost";
        EXPECT_EQ(exitCode, 0u);
        Stop();
    }
}

} // namespace
