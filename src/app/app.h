// The roof: start-up, the message loop and shutdown, with the platform family and the hidden
// window they set up; the hidden window and its procedure (the tray's events) are in
// hidden_window.cpp. Nothing else in the program includes from here.
#pragma once
#include <windows.h>

void DetectOsFamily();
void CreateHiddenWindow();

// The start-up sequence and message loop; WinMain only forwards to it.
int RunVelkari(HINSTANCE instance);

// ---- The hidden window's procedure (hidden_window.cpp): the tray's events, the poll and the
// clicks ----

const UINT_PTR POLL_TIMER_ID = 1;
const UINT PollIntervalMs = 60000;

LRESULT CALLBACK HiddenWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Start-up, once the icons are in the tray: arms the poll timer, and from now on a new
// notification area ("TaskbarCreated", let through the message filter of an elevated program)
// gets the icons added again.
void StartTrayEvents();
