// The settings dialog: the modal dialog a right click on a tray icon opens beside the cursor.
#pragma once
#include <windows.h>
#include <stddef.h>

// Runs the dialog for the driver's generation; returns when it has ended. Called while it runs
// (a right click from inside its loop), it has the open dialog end and open again instead.
INT_PTR ShowSettingsDialog();
INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The About text, whole, or false (and an empty buffer) when it does not fit. Named here for its
// test alone: the dialog's own buffer always holds the text, so only a smaller one can show that
// a text which does not fit is refused, not cut.
const size_t AboutTextSize = 1024;
bool BuildAboutText(char* text, size_t size);
