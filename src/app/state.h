// Process-global state: set during start-up and kept until exit. One thread.
#pragma once
#include <windows.h>

// Platform families, as OsFamily holds them.
const int Win9x = 0;
const int Nt4 = 1; // Windows NT with a major version of 4 or lower
const int Nt5 = 2; // Windows NT with a major version above 4

// Key path buffers under HKEY_LOCAL_MACHINE, terminator included.
const int KeyPathSize = 256;

// The pair {d3d, ogl}: switches (0 off, anything else on) or, in the mode band, an AaMode in d3d.
struct AaSwitches {
    LONG d3d;
    LONG ogl;
};

extern HINSTANCE moduleInstance;
extern HWND hiddenWindow;
extern int OsFamily;
extern LONG DriverGeneration;
extern char Direct3DKeyPath[KeyPathSize];
extern char OpenGLKeyPath[KeyPathSize];
extern AaSwitches ShownState; // last shown or last written; compared by the poll
