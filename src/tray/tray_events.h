// Tray event handling: the hidden window's procedure, the poll and the clicks.
#pragma once
#include <windows.h>

const UINT_PTR POLL_TIMER_ID = 1;
const UINT POLL_INTERVAL_MS = 60000;

LRESULT CALLBACK HiddenWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LONG ReadCurrentMode();

// The shell's "TaskbarCreated" message, 0 until registered (or when registering failed). On
// it the icons are added again, as at start-up.
extern UINT taskbarCreatedMessage;
void ListenForTaskbarCreated();
