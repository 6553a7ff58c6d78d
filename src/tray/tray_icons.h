// Tray icon set: the icons that show the anti-aliasing state.
#pragma once
#include <windows.h>
#include <shellapi.h>
#include <stddef.h>

const UINT TRAYID_D3D = 0;
const UINT TRAYID_OGL = 1;
const UINT TRAYID_MODE = 2;

const UINT TRAYMSG_D3D_OFF = WM_USER + 0;
const UINT TRAYMSG_D3D_ON = WM_USER + 1;
const UINT TRAYMSG_OGL_OFF = WM_USER + 2;
const UINT TRAYMSG_OGL_ON = WM_USER + 3;
const UINT TRAYMSG_MODE_NONE = WM_USER + 4;
const UINT TRAYMSG_MODE_2X = WM_USER + 5;
const UINT TRAYMSG_MODE_4X = WM_USER + 6;
const UINT TRAYMSG_MODE_QUINCUNX = WM_USER + 7;

// The size of the first NOTIFYICONDATAA layout, the one every shell since Windows 95 reads:
// its fields up to the 64-byte tooltip. 88 bytes on 32-bit Windows, 104 on 64-bit.
const DWORD TrayTooltipSize = 64;
const DWORD NotifyIconRecordSize = (DWORD)(offsetof(NOTIFYICONDATAA, szTip) + TrayTooltipSize);

void UpdateTrayIcons(LONG d3d, LONG ogl, DWORD action);
void RemoveTrayIcons();
void InitTrayIcons();
