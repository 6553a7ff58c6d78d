/*
 * Carries out the settings dialog's commands. HandleSettingsCommand looks the control id up in a
 * table of id ranges and calls the range's handler with the offset from its first id, so a radio
 * button's place in its group is the value written. Choices are passed on to the settings, tray
 * and autostart functions at once, not collected until the dialog closes.
 */
#include "common/autostart.h"
#include "common/state.h"
#include "common/text.h"
#include "dialog/dialog_parts.h"
#include "resources/resource_ids.h"
#include "settings/settings_store.h"
#include "tray/tray_icons.h"

#include <shellapi.h>

static const char DialogCaption[] = "Velkari";
const LONG FirstModeCommandGeneration = 12;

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

bool BuildAboutText(char* text, size_t size) {
    if (!CopyText(text, size, AboutPieces[0]))
        return false;
    // Starts at 1 because CopyText has already placed piece 0, which also gives AppendText a
    // terminated text to extend. A piece that does not fit leaves the buffer empty.
    for (size_t i = 1; i < sizeof(AboutPieces) / sizeof(AboutPieces[0]); i++)
        if (!AppendText(text, size, AboutPieces[i]))
            return false;
    return true;
}

void ShowAboutBox(HWND dialog) {
    char text[AboutTextSize];
    // A text that does not fit is not shown at all rather than shown cut short.
    if (!BuildAboutText(text, sizeof(text)))
        return;
    MessageBoxA(dialog, text, DialogCaption, MB_ICONINFORMATION);
}

// The box deactivates and so ends the dialog; the answer is still acted on afterwards.
void RunQuitSequence(HWND dialog) {
    const UINT question = MB_YESNO | MB_ICONQUESTION;
    if (MessageBoxA(dialog, "Are you sure you want to stop using Velkari?", DialogCaption,
                    question) != IDYES)
        return;
    // The second question comes up only when the autostart entry exists. Any answer but Yes
    // deletes the entry, and the program quits either way.
    if (IsAutostartEnabled() &&
        MessageBoxA(dialog, "Do you want Velkari to load in the Tray when Windows starts?",
                    DialogCaption, question) != IDYES)
        SetAutostart(FALSE);
    // Ends RunMessageLoop with code 0, after which RunVelkari removes the icons.
    PostQuitMessage(0);
}

// OpenGL quality below generation 12; from 12 on the one mode, shown and switched at once.
static void ChooseQuality(HWND, int k) {
    // The offset is the value: the group's third button gives k = 2. On generation 6 that is the
    // only write, and the icons stay as they are.
    WriteOglQuality(k);
    if (DriverGeneration < FirstModeCommandGeneration)
        return;
    WriteD3DQuality(k);
    UpdateTrayIcons(k, k, NIM_MODIFY);
    // Both halves carry the one mode, as PollSettings keeps them in the mode band.
    LONG d3d = k;
    LONG ogl = k;
    WriteAaSwitches(d3d, ogl);
}

static void ChooseD3DQuality(HWND, int q) {
    WriteD3DQuality(q);
}

static void ToggleAutostart(HWND dialog, int) {
    // Any state other than checked deletes the entry.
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

void HandleSettingsCommand(HWND dialog, int controlId) {
    // Both bounds are inclusive, so a single control has its id at both ends and gets offset 0. An
    // id outside the ranges does nothing.
    for (size_t i = 0; i < sizeof(Commands) / sizeof(Commands[0]); i++) {
        if (controlId >= Commands[i].firstId && controlId <= Commands[i].lastId) {
            Commands[i].run(dialog, controlId - Commands[i].firstId);
            return;
        }
    }
}
