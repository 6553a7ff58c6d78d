// Application shell: platform family, hidden window, start-with-Windows entry.
#pragma once
#include <windows.h>

void DetectOsFamily();
void CreateHiddenWindow();
BOOL IsAutostartEnabled();
void SetAutostart(BOOL enable);

// The start-up sequence and message loop; WinMain only forwards to it.
int RunVelkari(HINSTANCE instance);
