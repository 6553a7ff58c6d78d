// Settings dialog: the modal dialog a right click on a tray icon opens.
#pragma once
#include <windows.h>

INT_PTR ShowSettingsDialog();
INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void InitSettingsDialog(HWND dialog);
