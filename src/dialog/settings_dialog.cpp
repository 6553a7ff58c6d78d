#include "dialog/settings_dialog.h"
#include "common/autostart.h"
#include "common/basics.h"
#include "common/state.h"
#include "common/text.h"
#include "resources/resource_ids.h"
#include "settings/settings_store.h"
#include "tray/tray_icons.h"

// Vertical gap between the dialog's bottom edge and the cursor, and the lowest top edge.
const int DialogCursorGap = 5;
const int DialogTopMargin = 20;
const int OglQualityCount = 4; // IDC_QUALITY_0 to IDC_QUALITY_3
const int D3DQualityCount = 8; // IDC_D3D_QUALITY_0 to IDC_D3D_QUALITY_7

// The About text's pieces, joined in order.
static const char* const AboutPieces[] = {
    "Velkari: Quick Antialias control for GeForce1/2/3 based cards.\n",
    "Written by the Velkari developers.\n",
    "E-mail: velkari@example.org\n",
    "Bug reports: bugs@example.net\n",
    "Please visit\n",
    "http://www.example.org/velkari/\n",
    "http://velkari.example.net/\n",
    "for updates and more stuff.",
};

// One settings dialog at a time. On Windows a click on the task bar takes the activation, so an
// open dialog has ended before the right click's message comes. Wine's task bar takes none: the
// message comes while the dialog is open, inside its loop, and a second dialog opened there
// would leave the first ended but waiting, hidden, in its loop's wait (whose next message Wine
// then drops). So the open dialog is asked by a posted message to end and open again: it ends
// while its loop dispatches, and nothing is dropped. While a message box of an ended dialog is
// still up, a right click is let go.
static bool dialogRunning; // ShowSettingsDialog is running a dialog
static HWND openDialog;    // from WM_INITDIALOG until the dialog ends
static bool reopenDialog;  // the dialog ended to be opened again
// WM_APP's range, the dialog's class being the system's.
const UINT SETTINGSMSG_REOPEN = WM_APP;

INT_PTR ShowSettingsDialog() {
    if (dialogRunning) {
        if (openDialog != NULL)
            PostMessageA(openDialog, SETTINGSMSG_REOPEN, 0, 0);
        return 0;
    }
    int templateId = IDD_SETTINGS_MODES;
    if (DriverGeneration == Gen5DialogGeneration)
        templateId = IDD_SETTINGS_GEN5;
    else if (DriverGeneration == Gen6DialogGeneration)
        templateId = IDD_SETTINGS_GEN6;
    dialogRunning = true;
    INT_PTR result;
    do {
        openDialog = NULL;
        reopenDialog = false;
        // No owner: nothing of the program is disabled while the dialog is up.
        result = DialogBoxParamA(moduleInstance, MAKEINTRESOURCEA(templateId), NULL,
                                 SettingsDialogProc, 0);
    } while (reopenDialog);
    openDialog = NULL;
    dialogRunning = false;
    return result;
}

// ---- Placement ----

// Where a dialog of the given size goes for a cursor position: centred on the cursor, just
// above it, kept from the screen's top and pushed back from its right edge; when the dialog
// is wider than the screen its left edge wins.
static void PlaceSettingsDialog(int cursorX, int cursorY, int width, int height, int screenWidth,
                                int& x, int& y) {
    y = cursorY - height - DialogCursorGap;
    if (y < DialogTopMargin)
        y = DialogTopMargin;
    x = cursorX - width / 2;
    if (x >= screenWidth - width)
        x = screenWidth - width;
    if (x < 0)
        x = 0;
}

// Moves the freshly created dialog beside the cursor and makes it topmost.
static void MoveSettingsDialog(HWND dialog) {
    // Zeroed first so that a failed query places from a known point, not from garbage.
    POINT cursor = {0, 0};
    RECT frame = {0, 0, 0, 0};
    GetCursorPos(&cursor);
    GetWindowRect(dialog, &frame);
    int x, y;
    PlaceSettingsDialog(cursor.x, cursor.y, frame.right - frame.left, frame.bottom - frame.top,
                        GetSystemMetrics(SM_CXSCREEN), x, y);
    SetWindowPos(dialog, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE);
}

// ---- Controls ----

// A control the template lacks is left alone.
static void EnableControl(HWND dialog, int id, BOOL enable) {
    HWND control = GetDlgItem(dialog, id);
    if (control != NULL)
        EnableWindow(control, enable);
}

// Radio buttons start unchecked, so only ever checked; a value outside the group checks none.
static void CheckRadioOfGroup(HWND dialog, int firstId, int count, LONG value) {
    if (value < 0 || value >= count)
        return;
    SendDlgItemMessageA(dialog, firstId + (int)value, BM_SETCHECK, BST_CHECKED, 0);
}

// Sets the controls from the registry; once, when the dialog opens.
static void InitSettingsDialog(HWND dialog) {
    LONG d3d = 0;
    LONG ogl = 0;
    ReadD3DQuality(d3d);
    ReadOglQuality(ogl);

    // Nothing disables the Quincunx button, and only the mode template has it (the others do
    // nothing here); enabled all the same, so that no template can leave Quincunx out of reach.
    EnableControl(dialog, IDC_QUALITY_3, TRUE);
    SendDlgItemMessageA(dialog, IDC_AUTOSTART, BM_SETCHECK,
                        IsAutostartEnabled() ? BST_CHECKED : BST_UNCHECKED, 0);
    CheckRadioOfGroup(dialog, IDC_QUALITY_0, OglQualityCount, ogl);

    if (InModeBand())
        return;
    if (OsFamily == Nt4) {
        // The NT 4 driver offers no Direct3D anti-aliasing quality.
        for (int q = 0; q < D3DQualityCount; q++)
            EnableControl(dialog, IDC_D3D_QUALITY_0 + q, FALSE);
        return;
    }
    CheckRadioOfGroup(dialog, IDC_D3D_QUALITY_0, D3DQualityCount, d3d);
}

// ---- About box and quit sequence ----

bool BuildAboutText(char* text, size_t size) {
    if (!CopyText(text, size, AboutPieces[0]))
        return false;
    for (size_t i = 1; i < COUNT_OF(AboutPieces); i++)
        if (!AppendText(text, size, AboutPieces[i]))
            return false;
    return true;
}

static void ShowAboutBox(HWND dialog) {
    char text[AboutTextSize];
    // A text that does not fit is not shown at all rather than shown cut short.
    if (!BuildAboutText(text, sizeof(text)))
        return;
    MessageBoxA(dialog, text, ProgramName, MB_ICONINFORMATION);
}

// The two questions before quitting; posts the quit when the first is answered Yes. The box
// deactivates and so ends the dialog; the answer is still acted on afterwards.
static void RunQuitSequence(HWND dialog) {
    const UINT question = MB_YESNO | MB_ICONQUESTION;
    if (MessageBoxA(dialog, "Are you sure you want to stop using Velkari?", ProgramName,
                    question) != IDYES)
        return;
    if (IsAutostartEnabled() &&
        MessageBoxA(dialog, "Do you want Velkari to load in the Tray when Windows starts?",
                    ProgramName, question) != IDYES)
        SetAutostart(FALSE);
    PostQuitMessage(0);
}

// ---- Commands ----

// IDC_QUALITY_0 to _3: the OpenGL quality in the switch band; in the mode band the quality is
// the AaMode, shown and switched at once.
static void ChooseQuality(HWND, int quality) {
    if (InModeBand())
        SetAaMode(quality);
    else
        WriteOglQuality(quality);
}

static void ChooseD3DQuality(HWND, int quality) {
    WriteD3DQuality(quality);
}

static void ToggleAutostart(HWND dialog, int) {
    SetAutostart(SendDlgItemMessageA(dialog, IDC_AUTOSTART, BM_GETCHECK, 0, 0) == BST_CHECKED);
}

static void ChooseAbout(HWND dialog, int) {
    ShowAboutBox(dialog);
}

static void ChooseRemove(HWND dialog, int) {
    RunQuitSequence(dialog);
}

struct CommandRange {
    int firstId;
    int lastId;
    void (*run)(HWND dialog, int offset); // offset: the control's place in its range
};

static const CommandRange Commands[] = {
    {IDC_QUALITY_0, IDC_QUALITY_3, ChooseQuality},
    {IDC_D3D_QUALITY_0, IDC_D3D_QUALITY_7, ChooseD3DQuality},
    {IDC_AUTOSTART, IDC_AUTOSTART, ToggleAutostart},
    {IDC_ABOUT, IDC_ABOUT, ChooseAbout},
    {IDC_REMOVE, IDC_REMOVE, ChooseRemove},
};

// ---- The procedure ----

static INT_PTR OnInitDialog(HWND dialog) {
    openDialog = dialog;
    MoveSettingsDialog(dialog);
    InitSettingsDialog(dialog);
    return TRUE; // the dialog manager sets the default focus
}

// Every command counts as handled, so IDOK and IDCANCEL (Enter, Esc) do not close it.
static INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
    int controlId = LOWORD(wParam);
    for (size_t i = 0; i < COUNT_OF(Commands); i++) {
        if (controlId >= Commands[i].firstId && controlId <= Commands[i].lastId) {
            Commands[i].run(dialog, controlId - Commands[i].firstId);
            break;
        }
    }
    return TRUE;
}

static void EndSettingsDialog(HWND dialog) {
    if (dialog == openDialog)
        openDialog = NULL;
    EndDialog(dialog, 0);
}

// Losing activation ends the dialog; every choice is already stored.
static INT_PTR OnActivate(HWND dialog, WPARAM wParam) {
    if (LOWORD(wParam) == WA_INACTIVE)
        EndSettingsDialog(dialog);
    return TRUE;
}

// A dialog that ended before the request came (its box took the activation) stays ended.
static INT_PTR OnReopen(HWND dialog) {
    if (dialog == openDialog) {
        reopenDialog = true;
        EndSettingsDialog(dialog);
    }
    return TRUE;
}

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog);
    case WM_COMMAND:
        return OnCommand(dialog, wParam);
    case WM_ACTIVATE:
        return OnActivate(dialog, wParam);
    case SETTINGSMSG_REOPEN:
        return OnReopen(dialog);
    }
    return FALSE;
}
