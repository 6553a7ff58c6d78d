// Tray icon set: the icons that show the anti-aliasing state, and the mode: read, stepped and
// set here, and shown by the mode icon at once.
#pragma once
#include <windows.h>
#include <shellapi.h>

const UINT TRAYID_D3D = 0;
const UINT TRAYID_OGL = 1;
const UINT TRAYID_MODE = 2;

// WM_USER rather than WM_APP: the messages go only to the hidden window, whose class is our own
// and gives WM_USER's range no meaning of its own; WM_APP is for windows of a class one did not
// write. One message per state, so that a click says which state it was made on.
const UINT TRAYMSG_D3D_OFF = WM_USER + 0;
const UINT TRAYMSG_D3D_ON = WM_USER + 1;
const UINT TRAYMSG_OGL_OFF = WM_USER + 2;
const UINT TRAYMSG_OGL_ON = WM_USER + 3;
const UINT TRAYMSG_MODE_NONE = WM_USER + 4;
const UINT TRAYMSG_MODE_2X = WM_USER + 5;
const UINT TRAYMSG_MODE_4X = WM_USER + 6;
const UINT TRAYMSG_MODE_QUINCUNX = WM_USER + 7;

// Every record is sent in the first NOTIFYICONDATAA layout (NOTIFYICONDATAA_V1_SIZE), the one
// every shell since Windows 95 reads; its tooltip field holds 64 bytes.
const DWORD TrayTooltipSize = 64;

void UpdateTrayIcons(LONG d3d, LONG ogl, DWORD action);
void RemoveTrayIcons();
void InitTrayIcons();

// ---- The mode (AaMode, in common/state.h): the mode band's one setting ----

// The mode band's AaMode as the registry holds it now: none while the Direct3D switch is off,
// else the Direct3D quality.
LONG ReadCurrentMode();
// A click on the mode icon: the mode after the registry's present one is set.
void StepMode();
// Setting an AaMode, from the mode icon's click and from the settings dialog: the OpenGL and
// Direct3D quality, the icon, then both switches.
void SetAaMode(LONG mode);
