// The settings dialog's message boxes, answered here, and its closing: the About box, the
// quit sequence ending the program, Enter and Esc, and another window taking the activation.
#include "dialog_fixture.h"

namespace {
using namespace dialog_test;

TEST_F(SettingsDialog, AboutBoxEndsTheDialogAndKeepsTheProgram) {
    Start("win98", 2300);
    Launch("win98");
    HWND dialog = OpenDialog(program_facts::ModeStates[0]);
    ASSERT_NE(dialog, nullptr) << "no settings dialog";
    ASSERT_TRUE(PostClick(dialog, IDC_ABOUT));
    HWND box = MessageBoxOfProgram();
    ASSERT_NE(box, nullptr) << "no About box";
    support::MessageBoxContents contents;
    ASSERT_TRUE(support::ReadMessageBox(box, &contents));
    EXPECT_EQ(contents.text, program_facts::AboutText);
    EXPECT_EQ(contents.buttons, std::vector<int>{IDOK});
    EXPECT_TRUE(contents.iconShown);
    // The box took the activation, so the dialog hides; answered, it is destroyed.
    EXPECT_TRUE(WaitForDialogHidden(dialog));
    // Meanwhile a right click, sent as Wine's task bar sends it, opens no dialog beside the box.
    const program_facts::TrayState& none = program_facts::ModeStates[0];
    ASSERT_TRUE(SendNotifyMessageA(hidden, none.message, none.id, WM_RBUTTONDOWN));
    // Sent messages are handled in turn: once this one is answered, the click has been handled.
    ASSERT_TRUE(StillRunning());
    EXPECT_EQ(SettingsDialogsOf(velkari.id()), std::vector<HWND>{dialog})
        << "a second dialog opened beside the box";
    ASSERT_TRUE(support::DismissMessageBox(box, IDOK));
    EXPECT_TRUE(WaitForDialogEnded(dialog));
    EXPECT_TRUE(StillRunning());
}

// One run of the quit sequence: whether the autostart entry exists beforehand, the answers given,
// and what must hold afterwards. The second question is expected only when the entry exists and
// the first answer is Yes. In {true, IDYES, IDNO, false, true}, for example, the second answer No
// removes the entry, and the program still quits.
struct QuitCase {
    bool entry;
    int firstAnswer;
    int secondAnswer; // 0: no second question expected
    bool entryAfter;
    bool quits;
};

TEST_F(SettingsDialog, QuitSequenceEndsTheProgramWithExitCodeZero) {
    const QuitCase cases[] = {
        {false, IDYES, 0, false, true},   {false, IDNO, 0, false, false},
        {true, IDNO, 0, true, false},     {true, IDYES, IDYES, true, true},
        {true, IDYES, IDNO, false, true},
    };
    // Start runs once for all the cases but Launch runs in each, so every completed case must
    // leave the program ended, by its own exit or by Stop.
    Start("win2k", 2100);
    for (const QuitCase& c : cases) {
        SCOPED_TRACE(std::string(c.entry ? "with" : "without") + " the entry, first answer " +
                     std::to_string(c.firstAnswer) + ", second " + std::to_string(c.secondAnswer));
        // Set on every pass, as a case can leave the entry behind: the fourth ends with it
        // present, the fifth without it.
        if (c.entry)
            CreateAutostartEntry();
        else
            simdriver::DeleteValue(HKEY_LOCAL_MACHINE, support::RunKeyPath, support::RunValueName);
        Launch("win2k");
        HWND dialog = OpenDialog(program_facts::ModeStates[0]);
        ASSERT_NE(dialog, nullptr) << "no settings dialog";
        ASSERT_TRUE(PostClick(dialog, IDC_REMOVE));

        HWND box = MessageBoxOfProgram();
        ASSERT_NE(box, nullptr) << "no question";
        support::MessageBoxContents contents;
        ASSERT_TRUE(support::ReadMessageBox(box, &contents));
        EXPECT_EQ(contents.text, QuitQuestion);
        // The vectors compare in order, so Yes must also be enumerated before No.
        EXPECT_EQ(contents.buttons, (std::vector<int>{IDYES, IDNO}));
        // The question took the activation: the dialog hides, the question stays.
        EXPECT_TRUE(WaitForDialogHidden(dialog));
        ASSERT_TRUE(support::DismissMessageBox(box, c.firstAnswer));

        if (c.secondAnswer != 0) {
            // DismissMessageBox returned true only once the first box was gone, so this cannot
            // pick up that box again.
            box = MessageBoxOfProgram();
            ASSERT_NE(box, nullptr) << "no second question";
            ASSERT_TRUE(support::ReadMessageBox(box, &contents));
            EXPECT_EQ(contents.text, KeepQuestion);
            EXPECT_EQ(contents.buttons, (std::vector<int>{IDYES, IDNO}));
            ASSERT_TRUE(support::DismissMessageBox(box, c.secondAnswer));
        }

        EXPECT_TRUE(WaitForDialogEnded(dialog));
        if (c.quits) {
            // A start value other than the expected 0, so an exit code that was never filled in
            // fails the check below.
            DWORD exitCode = 1234;
            ASSERT_TRUE(velkari.WaitForExit(&exitCode)) << "the program did not end";
            EXPECT_EQ(exitCode, 0u);
            EXPECT_TRUE(WaitForModeIcons({})) << "an icon left in the tray";
        } else {
            EXPECT_TRUE(StillRunning());
            // The title tells a question from the settings dialog, which has the same window class
            // but an empty title.
            EXPECT_EQ(support::FindProcessWindow(velkari.id(), "#32770", "Velkari"), nullptr)
                << "a second question after No";
            Stop();
        }
        // Read after the program has ended on either path, so it can no longer change the entry.
        EXPECT_EQ(AutostartEntry(), c.entryAfter);
    }
}

TEST_F(SettingsDialog, EnterAndEscLeaveItOpenAnotherWindowClosesIt) {
    Start("winxp", 1200);
    Launch("winxp");
    HWND dialog = OpenDialog(program_facts::ModeStates[0]);
    ASSERT_NE(dialog, nullptr) << "no settings dialog";
    // The dialog closes on losing the activation, so it must first have it for the last step to
    // show anything.
    ASSERT_TRUE(support::WaitUntil([&] { return GetForegroundWindow() == dialog; }))
        << "the dialog did not come to the foreground";

    // Keys and the click after them arrive in order: once the click's write shows, the keys
    // have been handled.
    HWND focus = GetDlgItem(dialog, IDC_QUALITY_0);
    for (WPARAM key : {(WPARAM)VK_RETURN, (WPARAM)VK_ESCAPE}) {
        PostMessageA(focus, WM_KEYDOWN, key, 1);
        // In a key-up message the low word is the repeat count, bit 30 says the key was down
        // before, and bit 31 marks the release.
        PostMessageA(focus, WM_KEYUP, key, 0xC0000001);
    }
    ASSERT_TRUE(PostClick(dialog, IDC_QUALITY_1));
    // The stored number is not the control's index: IDC_QUALITY_1 writes 3 here.
    EXPECT_TRUE(support::WaitUntil([&] { return Driver(names.oglMode, REG_BINARY) == 3; }));
    EXPECT_TRUE(IsWindow(dialog) && IsWindowVisible(dialog));

    EXPECT_TRUE(ActivateAnotherWindow(dialog)) << "the dialog stayed open";
    EXPECT_TRUE(StillRunning());
    EXPECT_EQ(Driver(names.oglMode, REG_BINARY), 3) << "closing changed a choice";
}

} // namespace
