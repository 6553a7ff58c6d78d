// The settings dialog's pieces, shared between its source files and open to the tests.
#pragma once
#include <windows.h>
#include <stddef.h>

// Vertical gap between the dialog's bottom edge and the cursor, and the lowest top edge.
const int DialogCursorGap = 5;
const int DialogTopMargin = 20;

// Where a dialog of the given size goes for a cursor position: centred on the cursor, just
// above it, kept from the screen's top and pushed back from its right edge; when the dialog
// is wider than the screen its left edge wins.
void PlaceSettingsDialog(int cursorX, int cursorY, int width, int height, int screenWidth, int& x,
                         int& y);
// Moves the freshly created dialog beside the cursor and makes it topmost.
void MoveSettingsDialog(HWND dialog);

// The About text, whole, or false (and an empty buffer) when it does not fit.
const size_t AboutTextSize = 1024;
bool BuildAboutText(char* text, size_t size);
void ShowAboutBox(HWND dialog);

// The two questions before quitting; posts the quit when the first is answered Yes.
void RunQuitSequence(HWND dialog);

// One WM_COMMAND by control id.
void HandleSettingsCommand(HWND dialog, int controlId);
