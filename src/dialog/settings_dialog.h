// The settings dialog: the modal dialog a right click on a tray icon opens beside the cursor.
// What the tray calls, and what the tests drive.
#pragma once
#include <windows.h>
#include <stddef.h>

// Vertical gap between the dialog's bottom edge and the cursor, and the lowest top edge.
const int DialogCursorGap = 5;
const int DialogTopMargin = 20;

// Runs the dialog for the driver's generation; returns when it has ended.
INT_PTR ShowSettingsDialog();
INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Sets the controls from the registry; once, when the dialog opens.
void InitSettingsDialog(HWND dialog);

// Where a dialog of the given size goes for a cursor position: centred on the cursor, just
// above it, kept from the screen's top and pushed back from its right edge; when the dialog
// is wider than the screen its left edge wins.
void PlaceSettingsDialog(int cursorX, int cursorY, int width, int height, int screenWidth, int& x,
                         int& y);

// The About text, whole, or false (and an empty buffer) when it does not fit.
const size_t AboutTextSize = 1024;
bool BuildAboutText(char* text, size_t size);
