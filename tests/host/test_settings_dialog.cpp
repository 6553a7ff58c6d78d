#include "app/app.h"
#include "dialog_support.h"
#include "dialog/settings_dialog.h"
#include "resources/resource_ids.h"
#include "settings/settings_store.h"
#include "settings_support.h"
#include "tray/tray_icons.h"
#include "tray_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace dialog_test;
using namespace settings_test;

namespace {
using program_facts::RunKeyPath;
using program_facts::RunValueName;
const char ProgramPath[] = "C:\\Velkari\\Velkari.exe";
using program_facts::KeepQuestion;
using program_facts::QuitQuestion;

// The OpenGL mode number the driver stores for an AaMode; other numbers are stored unchanged.
DWORD StoredOglMode(LONG mode) {
    return mode >= 0 && mode <= 3 ? driver_facts::ModeRows[mode].oglMode : (DWORD)mode;
}

// The qualities as the driver stores them, written straight into its keys: below generation
// 12 the two indexes; from 12 on the mode `ogl` in both encodings, with the switch to match.
void StoreQualities(int os, LONG generation, LONG d3d, LONG ogl) {
    Names names = NamesFor(os, generation);
    DWORD type = WrittenType(os);
    if (generation < 12) {
        fake::SetDword(D3DKey(os), names.d3dQuality, (DWORD)d3d, type);
        fake::SetDword(OglKey(os), names.oglQuality, (DWORD)ogl, type);
        return;
    }
    fake::SetDword(D3DKey(os), names.d3dSwitch, driver_facts::D3DSwitchFor(generation, ogl != 0),
                   type);
    if (ogl >= 0 && ogl <= 3)
        fake::SetDword(D3DKey(os), names.d3dQuality, driver_facts::ModeRows[ogl].d3dQuality, type);
    fake::SetDword(OglKey(os), names.oglMode, StoredOglMode(ogl), type);
}

class SettingsDialog : public testing::Test {
  protected:
    HWND dialog = nullptr;

    // The platform, the Run key (empty) and a dialog made from the generation's template;
    // the module instance and the hidden window set as start-up sets them.
    void Open(int os, LONG generation) {
        UsePlatform(os, generation);
        moduleInstance = tray_test::TestInstance;
        CreateHiddenWindow();
        fake::AddKey(RunKeyPath);
        fake::SetModuleFileName(ProgramPath);
        dialog = fake::MakeDialog(TemplateControls(TemplateFor(generation)), DialogFrame);
    }
    void TearDown() override { ExpectKeysTidy(); }

    INT_PTR Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SettingsDialogProc(dialog, message, wParam, lParam);
    }
    // A click as the control reports it: BN_CLICKED (0) in the high word.
    INT_PTR Click(int id) {
        if (id == IDC_AUTOSTART) {
            int& check = fake::DialogControls(dialog)[IDC_AUTOSTART].check;
            check = check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        }
        return Send(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    }
    std::set<int> Checked() {
        std::set<int> ids;
        for (const auto& [id, control] : fake::DialogControls(dialog))
            if (control.check == BST_CHECKED)
                ids.insert(id);
        return ids;
    }
    std::set<int> Disabled() {
        std::set<int> ids;
        for (const auto& [id, control] : fake::DialogControls(dialog))
            if (!control.enabled)
                ids.insert(id);
        return ids;
    }
    bool AutostartEntry() { return fake::GetValue(RunKeyPath, RunValueName).has_value(); }
    void CreateAutostartEntry() { fake::SetString(RunKeyPath, RunValueName, ProgramPath); }
};

// ---- Placement ----

struct PlacementCase {
    int cursorX, cursorY, width, height, screenWidth;
    int x, y;
};

// Placed as the dialog opens, for the cursor, the dialog's frame and the screen's width.
TEST_F(SettingsDialog, PlacementCentresAboveTheCursorWithinTheClamps) {
    const PlacementCase cases[] = {
        // The odd width halves down: 500 - 110.
        {500, 600, 221, 176, 1024, 390, 419},
        // Right edge pulled back onto the screen's right edge.
        {1000, 600, 221, 176, 1024, 803, 419},
        {1023, 600, 221, 176, 1024, 803, 419},
        // Exactly at the right edge already counts as reaching it.
        {913, 600, 221, 176, 1024, 803, 419},
        {912, 600, 221, 176, 1024, 802, 419},
        // Left edge.
        {50, 600, 221, 176, 1024, 0, 419},
        {110, 600, 221, 176, 1024, 0, 419},
        {111, 600, 221, 176, 1024, 1, 419},
        // A dialog wider than the screen keeps its left edge on the screen.
        {300, 600, 900, 176, 640, 0, 419},
        // Top clamp: a cursor less than H + 25 below the top puts the top edge at 20.
        {500, 201, 221, 176, 1024, 390, 20},
        {500, 200, 221, 176, 1024, 390, 20},
        {500, 0, 221, 176, 1024, 390, 20},
        {500, 202, 221, 176, 1024, 390, 21},
        // The bottom edge is never pulled back: a cursor below the screen keeps its offset.
        {500, 2000, 221, 176, 1024, 390, 1819},
        // A cursor on a screen left of or above the primary one: the clamps still hold.
        {-500, -300, 221, 176, 1024, 0, 20},
        {-1, 600, 221, 176, 1024, 0, 419},
        // No screen width (the query failed): the left edge wins.
        {500, 600, 221, 176, 0, 0, 419},
    };
    for (const PlacementCase& c : cases) {
        Open(Nt5, 6);
        dialog = fake::MakeDialog(TemplateControls(IDD_SETTINGS_GEN6), {0, 0, c.width, c.height});
        fake::SetCursorPos(c.cursorX, c.cursorY);
        fake::SetScreenSize(c.screenWidth, 768);
        Send(WM_INITDIALOG);
        std::vector<fake::UserCall> moves = fake::UserCalls("SetWindowPos");
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].x, c.x)
            << "cursor " << c.cursorX << "," << c.cursorY << " width " << c.width;
        EXPECT_EQ(moves[0].y, c.y)
            << "cursor " << c.cursorX << "," << c.cursorY << " height " << c.height;
    }
}

TEST_F(SettingsDialog, InitDialogMovesItBesideTheCursorAndMakesItTopmost) {
    Open(Nt5, 6);
    fake::SetScreenSize(1024, 768);
    fake::SetCursorPos(1000, 700);
    EXPECT_EQ(Send(WM_INITDIALOG), TRUE);
    std::vector<fake::UserCall> moves = fake::UserCalls("SetWindowPos");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].hwnd, dialog);
    EXPECT_EQ((HWND)moves[0].lParam, HWND_TOPMOST);
    EXPECT_EQ(moves[0].x, 803);
    EXPECT_EQ(moves[0].y, 700 - 176 - 5);
    EXPECT_EQ(moves[0].cx, 0);
    EXPECT_EQ(moves[0].cy, 0);
    EXPECT_EQ(moves[0].style, (UINT)SWP_NOSIZE);
    // ...and fills the controls.
    EXPECT_EQ(Checked(), (std::set<int>{IDC_QUALITY_0, IDC_D3D_QUALITY_0}));
}

TEST_F(SettingsDialog, InitDialogPlacesFromTheOriginWhenTheQueriesFail) {
    Open(Nt5, 12);
    fake::SetCursorPos(500, 500);
    fake::FailCall("GetCursorPos", ERROR_ACCESS_DENIED);
    fake::FailCall("GetWindowRect", ERROR_ACCESS_DENIED);
    EXPECT_EQ(Send(WM_INITDIALOG), TRUE);
    std::vector<fake::UserCall> moves = fake::UserCalls("SetWindowPos");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].x, 0);
    EXPECT_EQ(moves[0].y, 20); // the top clamp
}

// ---- Opening ----

TEST_F(SettingsDialog, ShowRunsTheGenerationsTemplateWithoutOwner) {
    const struct {
        LONG generation;
        int templateId;
    } cases[] = {{5, 105},  {6, 104},  {7, 106},          {12, 106},          {21, 106},
                 {23, 106}, {4, 106},  {0, 106},          {-5, 106},          {-6, 106},
                 {1, 106},  {-1, 106}, {0x7FFFFFFF, 106}, {MostNegative, 106}};
    for (const auto& c : cases) {
        SCOPED_TRACE("generation " + std::to_string(c.generation));
        Open(Win9x, c.generation);
        // A window the dialog could be given as its owner exists.
        ASSERT_NE(hiddenWindow, nullptr);
        DLGPROC ranProc = nullptr;
        fake::OnDialogBox([&](LPCSTR, DLGPROC proc) -> INT_PTR {
            ranProc = proc;
            return 0;
        });
        EXPECT_EQ(ShowSettingsDialog(), 0);
        std::vector<fake::UserCall> runs = fake::UserCalls("DialogBoxParamA");
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].wParam, (WPARAM)c.templateId) << "generation " << c.generation;
        EXPECT_EQ(runs[0].instance, tray_test::TestInstance);
        EXPECT_EQ(runs[0].hwnd, nullptr);
        EXPECT_EQ(runs[0].lParam, 0);
        EXPECT_EQ(ranProc, &SettingsDialogProc);
    }
}

TEST_F(SettingsDialog, ShowPassesTheDialogResultOn) {
    Open(Win9x, 5);
    fake::OnDialogBox([](LPCSTR, DLGPROC) -> INT_PTR { return 0; });
    EXPECT_EQ(ShowSettingsDialog(), 0);
    fake::FailCall("DialogBoxParamA", ERROR_RESOURCE_TYPE_NOT_FOUND);
    EXPECT_EQ(ShowSettingsDialog(), -1);
}

// ---- One dialog at a time ----

// What the dialog's loop takes next: each message posted to it, handed to its procedure.
void DispatchPosted(HWND dialog, DLGPROC proc) {
    MSG message;
    while (GetMessageA(&message, dialog, 0, 0))
        proc(message.hwnd, message.message, message.wParam, message.lParam);
}

// A right click from inside the open dialog's loop, as Wine's task bar, which takes no
// activation, delivers it.
void RightClick() {
    HiddenWindowProc(hiddenWindow, program_facts::ModeStates[0].message, 0, WM_RBUTTONDOWN);
}

// The open dialog is not ended from inside its loop's wait, nor a second one opened there: it
// is sent a request, on which it ends as its loop dispatches it and is opened again, afresh.
TEST_F(SettingsDialog, RightClickWhileItIsOpenEndsItAndOpensItAgain) {
    Open(Nt5, 12);
    std::vector<HWND> opened;
    fake::OnDialogBox([&](LPCSTR, DLGPROC proc) -> INT_PTR {
        opened.push_back(fake::MakeDialog(TemplateControls(IDD_SETTINGS_MODES), DialogFrame));
        proc(opened.back(), WM_INITDIALOG, 0, 0);
        if (opened.size() == 1) {
            RightClick();
            EXPECT_EQ(fake::UserCalls("DialogBoxParamA").size(), 1u) << "a dialog inside it";
            EXPECT_TRUE(fake::UserCalls("EndDialog").empty()) << "ended inside the wait";
            std::vector<fake::UserCall> posts = fake::UserCalls("PostMessageA");
            EXPECT_EQ(posts.size(), 1u);
            for (const fake::UserCall& post : posts) {
                EXPECT_EQ(post.hwnd, opened.back());
                EXPECT_GE(post.message, (UINT)WM_APP) << "a number of the dialog's class";
            }
            DispatchPosted(opened.back(), proc);
            std::vector<fake::UserCall> ends = fake::UserCalls("EndDialog");
            EXPECT_EQ(ends.size(), 1u);
            for (const fake::UserCall& end : ends) {
                EXPECT_EQ(end.hwnd, opened.back());
                EXPECT_EQ(end.wParam, 0u);
            }
        }
        return 0; // the platform's loop ends once the dialog has ended
    });
    EXPECT_EQ(ShowSettingsDialog(), 0);
    ASSERT_EQ(opened.size(), 2u) << "not opened again";
    std::vector<fake::UserCall> runs = fake::UserCalls("DialogBoxParamA");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].wParam, (WPARAM)IDD_SETTINGS_MODES);
    EXPECT_EQ(runs[1].hwnd, nullptr);
    EXPECT_EQ(fake::UserCalls("EndDialog").size(), 1u) << "the second one ends by itself";

    // Once it has closed, the next right click opens it as usual.
    fake::ClearUserCalls();
    fake::OnDialogBox([](LPCSTR, DLGPROC) -> INT_PTR { return 0; });
    RightClick();
    EXPECT_EQ(fake::UserCalls("DialogBoxParamA").size(), 1u);
    EXPECT_TRUE(fake::UserCalls("PostMessageA").empty());
}

// Once the dialog has ended (its box took the activation) it only waits for the box: a right
// click then opens nothing and asks nothing, and a request that came too late is not acted on.
TEST_F(SettingsDialog, AfterItHasEndedARightClickIsLetGo) {
    Open(Win9x, 6);
    int runs = 0;
    fake::OnDialogBox([&](LPCSTR, DLGPROC proc) -> INT_PTR {
        if (++runs > 1)
            return 0; // one opened again, or inside it
        HWND made = fake::MakeDialog(TemplateControls(IDD_SETTINGS_GEN6), DialogFrame);
        proc(made, WM_INITDIALOG, 0, 0);
        RightClick();                                           // asks it to end and open again...
        proc(made, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0); // ...but its box ends it first
        fake::ClearUserCalls();
        RightClick();
        EXPECT_TRUE(fake::UserCalls("PostMessageA").empty());
        EXPECT_TRUE(fake::UserCalls("DialogBoxParamA").empty());
        DispatchPosted(made, proc);
        EXPECT_TRUE(fake::UserCalls("EndDialog").empty());
        return 0;
    });
    ShowSettingsDialog();
    EXPECT_EQ(runs, 1) << "opened again";
}

// A quit breaks the dialog's loop without EndDialog, and the platform then returns the result
// a dialog starts with, IDOK: that is no request to open it again.
TEST_F(SettingsDialog, ALoopBrokenByAQuitIsNotOpenedAgain) {
    Open(Nt5, 21);
    int runs = 0;
    fake::OnDialogBox([&](LPCSTR, DLGPROC proc) -> INT_PTR {
        if (++runs > 1)
            return 0; // opened again
        proc(fake::MakeDialog(TemplateControls(IDD_SETTINGS_MODES), DialogFrame), WM_INITDIALOG, 0,
             0);
        return IDOK;
    });
    EXPECT_EQ(ShowSettingsDialog(), IDOK);
    EXPECT_EQ(runs, 1);
}

// ---- Setting the controls ----

struct InitCase {
    int os;
    LONG generation;
    LONG d3d; // stored Direct3D quality (ignored from generation 12 on)
    LONG ogl; // stored OpenGL quality, or the mode from generation 12 on
    std::set<int> checked;
    std::set<int> disabled;
};

std::string Describe(const InitCase& c) {
    return FamilyName(c.os) + " generation " + std::to_string(c.generation) + " d3d " +
           std::to_string(c.d3d) + " ogl " + std::to_string(c.ogl);
}

std::set<int> Range(int first, int last) {
    std::set<int> ids;
    for (int id = first; id <= last; id++)
        ids.insert(id);
    return ids;
}

TEST_F(SettingsDialog, InitChecksTheStoredChoicesOfEachTemplate) {
    const std::set<int> gen6D3D = Range(1004, 1011);
    const std::set<int> gen5D3D = Range(1004, 1010);
    const InitCase cases[] = {
        // Generation 5, dialog 105: Direct3D 0..6 exist, 7 (control 1011) does not.
        {Win9x, 5, 2, 1, {1001, 1006}, {}},
        {Nt5, 5, 0, 0, {1000, 1004}, {}},
        {Nt5, 5, 6, 2, {1002, 1010}, {}},
        {Win9x, 5, 7, 2, {1002}, {}},
        // OpenGL quality 3 names control 1003, which dialogs 104 and 105 lack.
        {Win9x, 5, 1, 3, {1005}, {}},
        // Generation 6, dialog 104: all eight Direct3D qualities.
        {Win9x, 6, 7, 0, {1000, 1011}, {}},
        {Nt5, 6, 3, 1, {1001, 1007}, {}},
        {Nt5, 6, 3, 3, {1007}, {}},
        // Values outside the groups check none.
        {Win9x, 6, 8, 4, {}, {}},
        {Nt5, 6, -1, -1, {}, {}},
        // NT 4: the Direct3D radios disabled and none checked; OpenGL as usual.
        {Nt4, 6, 2, 2, {1002}, gen6D3D},
        {Nt4, 5, 7, 0, {1000}, gen5D3D},
        // Dialog 106: the mode, at every family (NT 4 disables nothing there).
        {Win9x, 12, 0, 0, {1000}, {}},
        {Nt4, 12, 0, 3, {1003}, {}},
        {Nt5, 21, 0, 1, {1001}, {}},
        {Win9x, 23, 0, 2, {1002}, {}},
        {Nt4, 23, 0, 3, {1003}, {}},
        {Nt5, 23, 0, 5, {}, {}},
        // The extremes of the stored numbers: 1, the largest, the most negative, -1.
        {Win9x, 5, 0x7FFFFFFF, MostNegative, {}, {}},
        {Nt5, 5, MostNegative, 0x7FFFFFFF, {}, {}},
        {Win9x, 6, -1, 1, {1001}, {}},
        {Nt5, 6, 1, -1, {1005}, {}},
        {Win9x, 6, MostNegative, -1, {}, {}},
        {Nt5, 6, 0x7FFFFFFF, 0, {1000}, {}},
        {Nt4, 6, -1, MostNegative, {}, gen6D3D},
        {Nt4, 5, 0x7FFFFFFF, 1, {1001}, gen5D3D},
        {Win9x, 12, 0, -1, {}, {}},
        {Nt4, 21, 0, MostNegative, {}, {}},
        {Nt5, 23, 0, 0x7FFFFFFF, {}, {}},
        {Win9x, 23, 0, 1, {1001}, {}},
        {Nt5, 12, 0, -4, {}, {}},
    };
    for (const InitCase& c : cases) {
        Open(c.os, c.generation);
        StoreQualities(c.os, c.generation, c.d3d, c.ogl);
        LONG d3d = -99, ogl = -99;
        ReadD3DQuality(d3d);
        ReadOglQuality(ogl);
        if (c.generation < 12) {
            ASSERT_EQ(d3d, c.d3d) << Describe(c);
        }
        ASSERT_EQ(ogl, c.ogl) << Describe(c);
        // The Quincunx radio starts disabled here to show that it is always enabled.
        if (fake::DialogControls(dialog).count(IDC_QUALITY_3))
            fake::DialogControls(dialog)[IDC_QUALITY_3].enabled = false;
        fake::ClearUserCalls();

        Send(WM_INITDIALOG);

        EXPECT_EQ(Checked(), c.checked) << Describe(c);
        EXPECT_EQ(Disabled(), c.disabled) << Describe(c);
        // Nothing is unchecked: radio buttons are only ever checked, each checked one by a
        // message of its own, and a number outside a group sends nothing. The one control
        // outside the template that is sent one is the one a number in the group names: the
        // OpenGL quality 3 below generation 12, the Direct3D quality 7 at generation 5.
        std::multiset<int> radioChecks;
        for (const fake::UserCall& call : fake::UserCalls("SendDlgItemMessageA"))
            if (call.message == BM_SETCHECK && call.x != IDC_AUTOSTART) {
                EXPECT_EQ(call.wParam, (WPARAM)BST_CHECKED) << Describe(c);
                radioChecks.insert(call.x);
            }
        std::multiset<int> expectedChecks(c.checked.begin(), c.checked.end());
        if (c.generation < 12 && c.ogl == 3)
            expectedChecks.insert(IDC_QUALITY_3);
        if (c.generation == 5 && c.os != Nt4 && c.d3d == 7)
            expectedChecks.insert(IDC_D3D_QUALITY_7);
        EXPECT_EQ(radioChecks, expectedChecks) << Describe(c);
        ExpectKeysTidy();
    }
}

TEST_F(SettingsDialog, InitTicksTheAutostartBoxWhenTheEntryExists) {
    for (LONG generation : Generations) {
        for (bool entry : {false, true}) {
            Open(Win9x, generation);
            if (entry)
                CreateAutostartEntry();
            fake::DialogControls(dialog)[IDC_AUTOSTART].check = entry ? BST_UNCHECKED : 1234;
            Send(WM_INITDIALOG);
            EXPECT_EQ(fake::DialogControls(dialog)[IDC_AUTOSTART].check,
                      entry ? BST_CHECKED : BST_UNCHECKED)
                << "generation " << generation;
        }
    }
}

TEST_F(SettingsDialog, InitReadsNothingButItsValuesAndWritesNothing) {
    for (int os : Families) {
        for (LONG generation : Generations) {
            SCOPED_TRACE(FamilyName(os) + ", generation " + std::to_string(generation));
            Open(os, generation);
            StoreQualities(os, generation, 2, 1);
            fake::Snapshot before = fake::TakeSnapshot();
            size_t setsBefore = fake::RegCalls("RegSetValueExA").size();
            Send(WM_INITDIALOG);
            EXPECT_EQ(fake::RegCalls("RegSetValueExA").size(), setsBefore);
            EXPECT_TRUE(Changed(before, fake::TakeSnapshot()).empty());
            EXPECT_TRUE(fake::TrayCalls().empty());
        }
    }
}

TEST_F(SettingsDialog, UnreadableValuesShowAsTheFirstChoice) {
    Open(Win9x, 6);
    fake::RemoveKey(D3DPath(0));
    fake::RemoveKey(OglPath(0));
    Send(WM_INITDIALOG);
    EXPECT_EQ(Checked(), (std::set<int>{IDC_QUALITY_0, IDC_D3D_QUALITY_0}));
}

// ---- Commands ----

// Registry entries a command changed, as the snapshot names them.
std::set<std::string> Entries(int os, const std::vector<std::pair<bool, std::string>>& values) {
    std::set<std::string> entries;
    for (const auto& [d3dKey, name] : values)
        entries.insert(SnapshotEntry(d3dKey ? D3DKey(os) : OglKey(os), name));
    return entries;
}

TEST_F(SettingsDialog, QualityChoicesBelowGeneration12WriteOnlyTheirQuality) {
    for (int os : Families) {
        for (LONG generation : {5, 6}) {
            SCOPED_TRACE(FamilyName(os) + ", generation " + std::to_string(generation));
            Names names = NamesFor(os, generation);
            // OpenGL qualities 0..2.
            for (int k = 0; k < 3; k++) {
                Open(os, generation);
                // Direct3D on at quality 4, OpenGL off with no quality stored.
                fake::SetDword(D3DKey(os), names.d3dQuality, 4, WrittenType(os));
                fake::SetDword(D3DKey(os), names.d3dSwitch, 8, WrittenType(os));
                fake::SetDword(D3DKey(os), names.d3dEnable, 2, WrittenType(os));
                fake::SetDword(OglKey(os), names.oglSwitch, 0, WrittenType(os));
                fake::Snapshot before = fake::TakeSnapshot();
                EXPECT_EQ(Click(IDC_QUALITY_0 + k), TRUE);
                LONG ogl = -1, d3d = -1;
                ReadOglQuality(ogl);
                ReadD3DQuality(d3d);
                EXPECT_EQ(ogl, k);
                EXPECT_EQ(d3d, 4);
                EXPECT_EQ(fake::GetValue(OglKey(os), names.oglQuality),
                          (fake::Value{WrittenType(os), Bytes((DWORD)k)}));
                std::set<std::string> changed = Changed(before, fake::TakeSnapshot());
                EXPECT_EQ(changed, Entries(os, {{false, names.oglQuality}}))
                    << FamilyName(os) << " " << generation << " ogl " << k;
                EXPECT_TRUE(fake::TrayCalls().empty());
                ExpectKeysTidy();
            }
            // Direct3D qualities: 0..6 at generation 5, 0..7 at generation 6.
            for (int q = 0; q < (generation == 5 ? 7 : 8); q++) {
                Open(os, generation);
                StoreQualities(os, generation, q == 5 ? 6 : 5, 2);
                fake::Snapshot before = fake::TakeSnapshot();
                EXPECT_EQ(Click(IDC_D3D_QUALITY_0 + q), TRUE);
                LONG ogl = -1, d3d = -1;
                ReadOglQuality(ogl);
                ReadD3DQuality(d3d);
                EXPECT_EQ(d3d, q);
                EXPECT_EQ(ogl, 2);
                EXPECT_EQ(fake::GetValue(D3DKey(os), names.d3dQuality),
                          (fake::Value{WrittenType(os), Bytes((DWORD)q)}));
                EXPECT_EQ(Changed(before, fake::TakeSnapshot()),
                          Entries(os, {{true, names.d3dQuality}}))
                    << FamilyName(os) << " " << generation << " d3d " << q;
                EXPECT_TRUE(fake::TrayCalls().empty());
                ExpectKeysTidy();
            }
        }
    }
}

TEST_F(SettingsDialog, ModeChoiceWritesBothModesAndTheSwitches) {
    for (int os : Families) {
        for (LONG generation : {12, 21, 23}) {
            for (int mode = 0; mode < 4; mode++) {
                Open(os, generation);
                // Start from the opposite state, so that every write shows.
                StoreQualities(os, generation, 0, mode == 0 ? 2 : 0);
                EXPECT_EQ(Click(IDC_QUALITY_0 + mode), TRUE);
                std::string what = FamilyName(os) + " " + std::to_string(generation) + " mode " +
                                   std::to_string(mode);
                LONG d3dMode = -1, oglMode = -1, d3d = -1, ogl = -1;
                ReadD3DQuality(d3dMode);
                ReadOglQuality(oglMode);
                ReadAaSwitches(d3d, ogl);
                // No anti-aliasing lives in the switch alone; its quality number reads as 2x.
                EXPECT_EQ(d3dMode, mode == 0 ? 1 : mode) << what;
                EXPECT_EQ(oglMode, mode) << what;
                EXPECT_EQ(d3d != 0, mode != 0) << what;
                // The driver's own numbers: the switch, then the two encodings of the mode.
                Names names = NamesFor(os, generation);
                const driver_facts::ModeNumbers& row = driver_facts::ModeRows[mode];
                DWORD type = WrittenType(os);
                EXPECT_EQ(
                    fake::GetValue(D3DKey(os), names.d3dSwitch),
                    (fake::Value{type, Bytes(driver_facts::D3DSwitchFor(generation, mode != 0))}))
                    << what;
                EXPECT_EQ(fake::GetValue(D3DKey(os), names.d3dQuality),
                          (fake::Value{type, Bytes(row.d3dQuality)}))
                    << what;
                EXPECT_EQ(fake::GetValue(OglKey(os), names.oglMode),
                          (fake::Value{type, Bytes(row.oglMode)}))
                    << what;
                // The one mode icon changes at once to the chosen mode.
                const LONG modeIcons[] = {IDI_MODE_NONE, IDI_MODE_2X, IDI_MODE_4X,
                                          IDI_MODE_QUINCUNX};
                const std::vector<fake::TrayCall>& tray = fake::TrayCalls();
                ASSERT_EQ(tray.size(), 1u) << what;
                EXPECT_EQ(tray[0].action, (DWORD)NIM_MODIFY) << what;
                EXPECT_EQ(tray[0].data.uID, program_facts::ModeIconId) << what;
                EXPECT_EQ(tray[0].iconResource, modeIcons[mode]) << what;
                EXPECT_EQ(tray[0].data.uCallbackMessage, program_facts::ModeStates[mode].message)
                    << what;
                ExpectKeysTidy();
            }
        }
    }
}

// A mode chosen while the settings key is gone: the icon ends on what the registry holds.
TEST_F(SettingsDialog, ModeChoiceThatDoesNotHoldShowsNoAntiAliasing) {
    for (int os : Families) {
        SCOPED_TRACE(FamilyName(os));
        Open(os, 21);
        fake::RemoveKey(D3DKey(os));
        fake::RemoveKey(OglKey(os));
        EXPECT_EQ(Click(IDC_QUALITY_2), TRUE);
        const std::vector<fake::TrayCall>& tray = fake::TrayCalls();
        ASSERT_FALSE(tray.empty());
        EXPECT_EQ(tray.back().iconResource, IDI_MODE_NONE);
        EXPECT_EQ(tray.back().data.uCallbackMessage, program_facts::ModeStates[0].message);
        EXPECT_EQ(ShownState.d3d, 0);
        ExpectKeysTidy();
    }
}

// A command acts by its id alone, whichever template is open: the quality is written as the
// generation reads it, even where the template has no such control.
TEST_F(SettingsDialog, CommandsActByTheirIdWhateverTheTemplate) {
    {
        Open(Nt5, 5);
        EXPECT_EQ(Send(WM_COMMAND, MAKEWPARAM(IDC_D3D_QUALITY_7, 0)), TRUE);
        LONG d3dQuality = -1;
        ReadD3DQuality(d3dQuality);
        EXPECT_EQ(d3dQuality, 7);
        ExpectKeysTidy();
    }
    {
        Open(Win9x, 6);
        EXPECT_EQ(Send(WM_COMMAND, MAKEWPARAM(IDC_QUALITY_3, 0)), TRUE);
        LONG oglQuality = -1;
        ReadOglQuality(oglQuality);
        EXPECT_EQ(oglQuality, 3);
        EXPECT_TRUE(fake::TrayCalls().empty());
        ExpectKeysTidy();
    }
    {
        // In the mode dialog a Direct3D quality command writes that mode's Direct3D side.
        Open(Nt5, 12);
        EXPECT_EQ(Send(WM_COMMAND, MAKEWPARAM(IDC_D3D_QUALITY_0 + 2, 0)), TRUE);
        LONG d3dMode = -1;
        ReadD3DQuality(d3dMode);
        EXPECT_EQ(d3dMode, 2);
        EXPECT_TRUE(fake::TrayCalls().empty());
        ExpectKeysTidy();
    }
}

TEST_F(SettingsDialog, EnterEscAndUnknownCommandsAreHandledAndIgnored) {
    for (LONG generation : Generations) {
        SCOPED_TRACE("generation " + std::to_string(generation));
        Open(Win9x, generation);
        fake::Snapshot before = fake::TakeSnapshot();
        for (int id : {IDOK, IDCANCEL, 0, 999, 1015, 0xFFFF})
            EXPECT_EQ(Send(WM_COMMAND, MAKEWPARAM(id, 0)), TRUE) << id;
        EXPECT_TRUE(Changed(before, fake::TakeSnapshot()).empty());
        EXPECT_TRUE(fake::UserCalls("EndDialog").empty());
        EXPECT_TRUE(fake::UserCalls("MessageBoxA").empty());
        EXPECT_TRUE(fake::UserCalls("PostQuitMessage").empty());
    }
}

TEST_F(SettingsDialog, TheNotificationCodeIsNotExamined) {
    Open(Nt5, 6);
    EXPECT_EQ(Send(WM_COMMAND, MAKEWPARAM(IDC_D3D_QUALITY_0 + 3, 5)), TRUE);
    LONG d3d = -1;
    ReadD3DQuality(d3d);
    EXPECT_EQ(d3d, 3);
}

TEST_F(SettingsDialog, AutostartBoxWritesAndDeletesTheEntryAtOnce) {
    for (LONG generation : Generations) {
        SCOPED_TRACE("generation " + std::to_string(generation));
        Open(Nt5, generation);
        EXPECT_EQ(Click(IDC_AUTOSTART), TRUE); // ticked
        std::optional<fake::Value> value = fake::GetValue(RunKeyPath, RunValueName);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->type, (DWORD)REG_SZ);
        EXPECT_EQ(std::string(value->data.begin(), value->data.end()),
                  std::string(ProgramPath, sizeof(ProgramPath)));
        EXPECT_EQ(Click(IDC_AUTOSTART), TRUE); // cleared
        EXPECT_FALSE(AutostartEntry());
        EXPECT_TRUE(fake::TrayCalls().empty());
    }
}

// The entry follows the box, not the registry: the box may disagree with the entry when
// something else changed it while the dialog was open.
TEST_F(SettingsDialog, AutostartEntryFollowsTheBoxFromEitherStartingState) {
    for (bool entry : {false, true}) {
        for (bool ticked : {false, true}) {
            SCOPED_TRACE(std::string(entry ? "entry present" : "no entry") + ", box " +
                         (ticked ? "ticked" : "clear"));
            Open(Win9x, 6);
            if (entry)
                CreateAutostartEntry();
            fake::DialogControls(dialog)[IDC_AUTOSTART].check =
                ticked ? BST_CHECKED : BST_UNCHECKED;
            EXPECT_EQ(Click(IDC_AUTOSTART), TRUE);
            EXPECT_EQ(AutostartEntry(), !ticked);
            EXPECT_EQ(Click(IDC_AUTOSTART), TRUE);
            EXPECT_EQ(AutostartEntry(), ticked);
        }
    }
}

TEST_F(SettingsDialog, AutostartBoxInAnyOtherStateDeletesTheEntry) {
    Open(Win9x, 5);
    CreateAutostartEntry();
    fake::DialogControls(dialog)[IDC_AUTOSTART].check = 2; // BST_INDETERMINATE
    Send(WM_COMMAND, MAKEWPARAM(IDC_AUTOSTART, 0));
    EXPECT_FALSE(AutostartEntry());
}

// ---- About ----

using program_facts::AboutText;

TEST_F(SettingsDialog, AboutShowsTheWholeTextInAnInformationBox) {
    Open(Win9x, 12);
    EXPECT_EQ(Click(IDC_ABOUT), TRUE);
    std::vector<fake::UserCall> boxes = fake::UserCalls("MessageBoxA");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].hwnd, dialog);
    EXPECT_EQ(boxes[0].caption, "Velkari");
    EXPECT_EQ(boxes[0].style, (UINT)MB_ICONINFORMATION);
    EXPECT_EQ(boxes[0].text, AboutText);
    EXPECT_EQ(std::count(boxes[0].text.begin(), boxes[0].text.end(), '\n'), 7);
    EXPECT_TRUE(fake::UserCalls("PostQuitMessage").empty());
}

TEST(SettingsDialogAbout, TextFitsItsBufferAndIsRefusedWhenItWouldNot) {
    const size_t needed = sizeof(AboutText); // with its terminating zero
    ASSERT_LE(needed, AboutTextSize);
    std::vector<char> buffer(needed + 8, 'x');
    EXPECT_TRUE(BuildAboutText(buffer.data(), needed));
    EXPECT_STREQ(buffer.data(), AboutText);
    for (size_t size : {needed - 1, needed / 2, (size_t)10, (size_t)1}) {
        std::fill(buffer.begin(), buffer.end(), 'x');
        EXPECT_FALSE(BuildAboutText(buffer.data(), size)) << size;
        EXPECT_EQ(buffer[0], 0) << size;      // refused, not cut
        EXPECT_EQ(buffer[size], 'x') << size; // and nothing written past the end
    }
}

// ---- Quit sequence ----

struct QuitCase {
    bool entry;
    std::vector<int> answers;
    int questions; // how many boxes open
    bool entryAfter;
    bool quits;
};

TEST_F(SettingsDialog, QuitSequenceAsksAndActsOnTheAnswers) {
    const QuitCase cases[] = {
        {false, {IDYES}, 1, false, true},      {false, {IDNO}, 1, false, false},
        {false, {IDCANCEL}, 1, false, false},  {true, {IDNO}, 1, true, false},
        {true, {IDOK}, 1, true, false},        {true, {IDYES, IDYES}, 2, true, true},
        {true, {IDYES, IDNO}, 2, false, true}, {true, {IDYES, IDCANCEL}, 2, false, true},
        {true, {IDYES, 0}, 2, false, true}, // a box that failed to open
    };
    for (const QuitCase& c : cases) {
        for (LONG generation : {5, 12}) {
            SCOPED_TRACE("generation " + std::to_string(generation));
            Open(Win9x, generation);
            if (c.entry)
                CreateAutostartEntry();
            for (int answer : c.answers)
                fake::QueueMessageBoxAnswer(answer);
            std::string what = std::string(c.entry ? "entry" : "no entry") + ", first answer " +
                               std::to_string(c.answers[0]);

            EXPECT_EQ(Click(IDC_REMOVE), TRUE);

            std::vector<fake::UserCall> boxes = fake::UserCalls("MessageBoxA");
            ASSERT_EQ((int)boxes.size(), c.questions) << what;
            const char* texts[] = {QuitQuestion, KeepQuestion};
            for (int i = 0; i < c.questions; i++) {
                EXPECT_EQ(boxes[i].hwnd, dialog);
                EXPECT_EQ(boxes[i].text, texts[i]);
                EXPECT_EQ(boxes[i].caption, "Velkari");
                EXPECT_EQ(boxes[i].style, (UINT)(MB_YESNO | MB_ICONQUESTION));
            }
            EXPECT_EQ(AutostartEntry(), c.entryAfter) << what;
            std::vector<fake::UserCall> quits = fake::UserCalls("PostQuitMessage");
            EXPECT_EQ(quits.size(), c.quits ? 1u : 0u) << what;
            if (!quits.empty()) {
                EXPECT_EQ(quits[0].wParam, 0u);
            }
            EXPECT_TRUE(fake::TrayCalls().empty());
        }
    }
}

// The first box deactivates the dialog and so ends it; the answers still count.
TEST_F(SettingsDialog, QuitCarriesOnAfterTheDialogHasEnded) {
    Open(Nt5, 6);
    CreateAutostartEntry();
    int deactivations = 0;
    fake::OnMessageBox([&] {
        if (deactivations++ == 0) {
            EXPECT_EQ(Send(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0)), TRUE);
        }
    });
    fake::QueueMessageBoxAnswer(IDYES);
    fake::QueueMessageBoxAnswer(IDNO);
    Click(IDC_REMOVE);
    EXPECT_EQ(fake::UserCalls("EndDialog").size(), 1u);
    EXPECT_EQ(fake::UserCalls("MessageBoxA").size(), 2u);
    EXPECT_FALSE(AutostartEntry());
    EXPECT_EQ(fake::UserCalls("PostQuitMessage").size(), 1u);
}

// ---- Activation and other messages ----

TEST_F(SettingsDialog, LosingActivationEndsTheDialog) {
    const struct {
        WPARAM wParam;
        bool ends;
    } cases[] = {
        {MAKEWPARAM(WA_INACTIVE, 0), true},
        {MAKEWPARAM(WA_INACTIVE, 1), true}, // minimised: the high word is not looked at
        {MAKEWPARAM(WA_ACTIVE, 0), false},
        {MAKEWPARAM(WA_CLICKACTIVE, 0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("activation wParam " + std::to_string(c.wParam));
        Open(Win9x, 6);
        fake::Snapshot before = fake::TakeSnapshot();
        EXPECT_EQ(Send(WM_ACTIVATE, c.wParam, 0), TRUE);
        std::vector<fake::UserCall> ends = fake::UserCalls("EndDialog");
        ASSERT_EQ(ends.size(), c.ends ? 1u : 0u) << c.wParam;
        if (c.ends) {
            EXPECT_EQ(ends[0].hwnd, dialog);
            EXPECT_EQ(ends[0].wParam, 0u);
        }
        // Ending writes and restores nothing.
        EXPECT_TRUE(Changed(before, fake::TakeSnapshot()).empty());
        EXPECT_TRUE(fake::RegJournal().empty());
    }
}

TEST_F(SettingsDialog, OtherMessagesAreLeftToTheDialogManager) {
    Open(Win9x, 12);
    for (UINT message : {(UINT)WM_DESTROY, (UINT)WM_CLOSE, (UINT)WM_TIMER, (UINT)WM_MOUSEMOVE,
                         (UINT)WM_USER, (UINT)0})
        EXPECT_EQ(Send(message, 0, 0), FALSE) << message;
    EXPECT_TRUE(fake::UserCalls("EndDialog").empty());
    EXPECT_TRUE(fake::RegJournal().empty());
}

} // namespace
