// Resource and control ids. Included by the resource script and the code.
// The numbers are fixed, not free to tidy: they are the ones the program's resources have
// always had and that anything reading them knows. They are not banded by kind, and one number
// may name two resources (104 is an icon and a dialog): a resource is found by its type and
// id together. IDI_APP is the lowest icon id, which makes it the exe's icon in the shell.
#pragma once

#define IDI_APP 101
#define IDI_D3D_OFF 102
#define IDI_OGL_OFF 103
#define IDI_OGL_ON 104
#define IDI_MODE_NONE 110
#define IDI_MODE_2X 111
#define IDI_MODE_4X 112
#define IDI_D3D_ON 113
#define IDI_MODE_QUINCUNX 114

#define IDB_BANNER 108

#define IDD_SETTINGS_GEN6 104
#define IDD_SETTINGS_GEN5 105
#define IDD_SETTINGS_MODES 106

#define IDC_QUALITY_0 1000
#define IDC_QUALITY_1 1001
#define IDC_QUALITY_2 1002
#define IDC_QUALITY_3 1003
#define IDC_D3D_QUALITY_0 1004
#define IDC_D3D_QUALITY_7 1011
#define IDC_AUTOSTART 1012
#define IDC_ABOUT 1013
#define IDC_REMOVE 1014

#define IDC_STATIC_NONE -1
