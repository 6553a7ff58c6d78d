#include "dialog/settings_dialog.h"

// Placeholders until the settings dialog lands.
INT_PTR ShowSettingsDialog() {
    return 0;
}
INT_PTR CALLBACK SettingsDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}
void InitSettingsDialog(HWND) {}
