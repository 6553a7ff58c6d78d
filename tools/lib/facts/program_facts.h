// The program's own words and numbers as its user and the shell meet them, written here once
// for the host, Wine and end-to-end tests rather than taken from the product.
#pragma once
#include <cstdint>

namespace program_facts {

// The two refusals at start-up, each in a box titled "Velkari".
const char NoSettingsText[] =
    "Couldn't find any valid information about antialiasing in the system.\nIf you have just "
    "installed the drivers, please run a 3D application or the NVIDIA display properties from "
    "the control panel before running Velkari.";
const char WrongDriverText[] =
    "Wrong driver version. Only versions 5 and up are currently supported.";

// "Remove from Tray" asks first, then (with a start-with-Windows entry) whether to keep it.
const char QuitQuestion[] = "Are you sure you want to stop using Velkari?";
const char KeepQuestion[] = "Do you want Velkari to load in the Tray when Windows starts?";

// The start-with-Windows entry: a string value of this name, the program's path, under the Run
// key of HKEY_LOCAL_MACHINE.
const char RunKeyPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char RunValueName[] = "Velkari";

// The hidden window, by whose class and title other programs find a running Velkari.
const char HiddenWindowClass[] = "Mirrel Velkari";
const char HiddenWindowTitle[] = "Velkari app";

// The About box's text, in one information box.
const char AboutText[] = "Velkari: Quick Antialias control for GeForce1/2/3 based cards.\n"
                         "Written by the Velkari developers.\n"
                         "E-mail: velkari@example.org\n"
                         "Bug reports: bugs@example.net\n"
                         "Please visit\n"
                         "http://www.example.org/velkari/\n"
                         "http://velkari.example.net/\n"
                         "for updates and more stuff.";

// ---- The tray ----

// The icons' ids: the Direct3D and OpenGL switches of generations 5 and 6, the mode from
// generation 12 on.
const unsigned D3DIconId = 0, OglIconId = 1, ModeIconId = 2;

// What an icon in one state tells the shell: its id, the callback message the shell sends for
// a mouse event on it (WM_USER, 0x400, and on: one per state, so that a click says which state
// it was made on) and its tooltip, which offers what a click does.
struct TrayState {
    unsigned id;
    unsigned message;
    const char* tooltip;
};
const TrayState D3DOff = {D3DIconId, 0x400, "Turn Direct3D Anti-aliasing On"};
const TrayState D3DOn = {D3DIconId, 0x401, "Turn Direct3D Anti-aliasing Off"};
const TrayState OglOff = {OglIconId, 0x402, "Turn OpenGL Anti-aliasing On"};
const TrayState OglOn = {OglIconId, 0x403, "Turn OpenGL Anti-aliasing Off"};
// By mode: 0 none, 1 2x, 2 4x, 3 Quincunx.
const TrayState ModeStates[] = {
    {ModeIconId, 0x404, "Toggle Anti-aliasing Mode (No AA)"},
    {ModeIconId, 0x405, "Toggle Anti-aliasing Mode (2x AA)"},
    {ModeIconId, 0x406, "Toggle Anti-aliasing Mode (4x AA)"},
    {ModeIconId, 0x407, "Toggle Anti-aliasing Mode (Quincunx AA)"},
};
// A quality the driver stores that is none of the four modes: the program's own icon, with the
// first mode's message (every mode message steps to the next mode alike).
const TrayState UnknownMode = {ModeIconId, 0x404, "Toggle Anti-aliasing Mode (Unknown AA)"};

// The first layout of the notify-icon record, the one every shell since Windows 95 reads, and
// the size the program gives in it: a DWORD size, the window, the id, the flags, the callback
// message, the icon and a 64-byte tooltip, each field aligned as the compiler aligns it at this
// build's pointer width.
struct FirstTrayLayout {
    std::uint32_t size;
    void* window;
    std::uint32_t id, flags, callbackMessage;
    void* icon;
    char tooltip[64];
};
const unsigned FirstTrayLayoutSize = sizeof(FirstTrayLayout);

} // namespace program_facts
