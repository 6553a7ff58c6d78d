// Process-global state: set during start-up and kept until exit. One thread.
#pragma once
#include <windows.h>

// Platform families, as OsFamily holds them.
const int Win9x = 0;
const int Nt4 = 1; // Windows NT with a major version of 4 or lower
const int Nt5 = 2; // Windows NT with a major version above 4

// Key path buffers under HKEY_LOCAL_MACHINE, terminator included.
const int KeyPathSize = 256;

// The pair {d3d, ogl}, which holds one of two things under one name:
// - two switches (0 off, anything else on): always in the switch band; in the mode band as a
//   switch write asks for them and reads them back (WriteAaSwitches), until the next poll;
// - in the mode band, the AaMode the icon shows, in both halves (PollSettings, SetAaMode's
//   read-back, InitTrayIcons; start-up with the Direct3D switch off keeps the OpenGL switch).
struct AaSwitches {
    LONG d3d;
    LONG ogl;
};

// AaMode: 0 no anti-aliasing, 1 2x, 2 4x, 3 Quincunx.
const LONG AaModeCount = 4;

// The generations of DriverGeneration at which behaviour changes; every variant is chosen by
// comparing with one of these.
const LONG OldestSupportedGeneration = 5; // below it start-up refuses
const LONG LastPlainGeneration = 6;       // above it the switches read back as 1, and the
                                          // Direct3D quality holds an AaMode
const LONG FirstModeGeneration = 12;      // from it on the mode band: one AaMode for both APIs,
                                          // the OpenGL switch and quality left unwritten; above
                                          // it the companion is written as 1
const LONG FirstNumberedGeneration = 23;  // from it on the Direct3D values have numbered names
                                          // (D3D_08285629), and the switch is on only when it
                                          // holds Gen23SwitchOn exactly
// The two generations whose settings dialog has a template of its own, IDD_SETTINGS_GEN5 and
// IDD_SETTINGS_GEN6; every other generation gets the mode band's, IDD_SETTINGS_MODES.
const LONG Gen5DialogGeneration = 5;
const LONG Gen6DialogGeneration = 6;
// The mode band (one icon cycling through the modes) rather than the switch band (a switch
// per API), fixed for the run by DriverGeneration.
bool InModeBand();

// Each global with the one place that writes it; everything else only reads.
extern HINSTANCE moduleInstance;          // RunVelkari, first of all
extern HWND hiddenWindow;                 // CreateHiddenWindow
extern int OsFamily;                      // DetectOsFamily
extern LONG DriverGeneration;             // RunVelkari, from DetectDriverGeneration
extern char Direct3DKeyPath[KeyPathSize]; // DiscoverSettingsKeys
extern char OpenGLKeyPath[KeyPathSize];   // DiscoverSettingsKeys
// The pair last shown or last written, which the poll compares with the registry. Its three
// writers: InitTrayIcons (the pair added), PollSettings (the pair it shows) and WriteAaSwitches
// (the pair asked for, normalised).
extern AaSwitches ShownState;
