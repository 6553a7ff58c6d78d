// Tray event handling: the hidden window's procedure, the poll and the clicks.
#pragma once
#include <windows.h>

const UINT_PTR POLL_TIMER_ID = 1;
const UINT POLL_INTERVAL_MS = 60000;

LRESULT CALLBACK HiddenWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LONG ReadCurrentMode();

// Start-up, once the icons are in the tray: arms the poll timer, and from now on a new
// notification area ("TaskbarCreated", let through the message filter of an elevated program)
// gets the icons added again.
void StartTrayEvents();

// Setting an AaMode, from the mode band's click and from the settings dialog: the OpenGL and
// Direct3D quality, the icon, then both switches.
void SetAaMode(LONG mode);
