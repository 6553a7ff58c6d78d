// Host stand-in for the notification-area declarations Velkari uses.
#pragma once
#include <windows.h>

#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004

// The record as the platform's headers declare it for shells from Windows 2000 on: the first
// layout's fields (whose 88 bytes on 32-bit Windows, 104 on 64-bit, are what the program
// sends as cbSize) with a longer tooltip and the later fields after it. Its size, 504 bytes on
// 32-bit and 520 on 64-bit, is what a record sized by sizeof would claim.
typedef struct _NOTIFYICONDATAA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    CHAR szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    CHAR szInfo[256];
    union {
        UINT uTimeout;
        UINT uVersion;
    };
    CHAR szInfoTitle[64];
    DWORD dwInfoFlags;
    GUID guidItem;
} NOTIFYICONDATAA, *PNOTIFYICONDATAA;
static_assert(sizeof(NOTIFYICONDATAA) == (sizeof(void*) == 8 ? 520 : 504),
              "the record as the platform's headers declare it");
// The first layout's size: it ended with a tooltip of 64 bytes, half of the later field.
#define NOTIFYICONDATAA_V1_SIZE ((DWORD)offsetof(NOTIFYICONDATAA, szTip) + 64)

BOOL WINAPI Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data);
