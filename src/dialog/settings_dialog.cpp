#include "dialog/settings_dialog.h"
#include "common/state.h"
#include "dialog/dialog_parts.h"
#include "resources/resource_ids.h"

INT_PTR ShowSettingsDialog() {
    int templateId = IDD_SETTINGS_MODES;
    if (DriverGeneration == 5)
        templateId = IDD_SETTINGS_GEN5;
    else if (DriverGeneration == 6)
        templateId = IDD_SETTINGS_GEN6;
    // No owner: nothing of the program is disabled while the dialog is up.
    return DialogBoxParamA(moduleInstance, MAKEINTRESOURCEA(templateId), NULL, SettingsDialogProc,
                           0);
}

static INT_PTR OnInitDialog(HWND dialog) {
    MoveSettingsDialog(dialog);
    InitSettingsDialog(dialog);
    return TRUE; // the dialog manager sets the default focus
}

// Every command counts as handled, so IDOK and IDCANCEL (Enter, Esc) do not close it.
static INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
    HandleSettingsCommand(dialog, LOWORD(wParam));
    return TRUE;
}

// Losing activation ends the dialog; every choice is already stored.
static INT_PTR OnActivate(HWND dialog, WPARAM wParam) {
    if (LOWORD(wParam) == WA_INACTIVE)
        EndDialog(dialog, 0);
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
    }
    return FALSE;
}
