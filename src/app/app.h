// The roof: start-up, the message loop and shutdown, with the platform family and the hidden
// window they set up. Nothing else in the program includes from here.
#pragma once
#include <windows.h>

void DetectOsFamily();
void CreateHiddenWindow();

// The start-up sequence and message loop; WinMain only forwards to it.
int RunVelkari(HINSTANCE instance);
