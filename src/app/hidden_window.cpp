// The hidden window: made at start-up, it owns the tray icons and the poll timer, and its
// procedure handles the tray's events (the poll, the clicks, a new notification area).
#include "app/app.h"
#include "common/basics.h"
#include "common/state.h"
#include "dialog/settings_dialog.h"
#include "settings/settings_store.h"
#include "tray/tray_icons.h"

#include <shellapi.h>

// Declared by the platform headers only for Windows Vista and later, which the build does not
// ask for.
#ifndef MSGFLT_ADD
#define MSGFLT_ADD 1
#endif
#ifndef MSGFLT_ALLOW
#define MSGFLT_ALLOW 1
#endif

namespace {
// Other programs find a running Velkari by its hidden window's class and title, so both stay as
// they have always been, odd as the class name looks.
const char HiddenWindowClass[] = "Mirrel Velkari";
const char HiddenWindowTitle[] = "Velkari app";

// The shell's "TaskbarCreated" message, 0 until registered (or when registering failed).
UINT taskbarCreatedMessage;

typedef BOOL(WINAPI* PerWindowFilter)(HWND window, UINT message, DWORD action, void* status);
typedef BOOL(WINAPI* ProcessFilter)(UINT message, DWORD flag);

bool IsTrayMessage(UINT message) {
    return message >= TRAYMSG_D3D_OFF && message <= TRAYMSG_MODE_QUINCUNX;
}

void ArmPollTimer() {
    SetTimer(hiddenWindow, POLL_TIMER_ID, PollIntervalMs, NULL);
}

// Follows changes made elsewhere; raw values are compared, so 1 -> 8 refreshes too.
void PollSettings() {
    if (InModeBand()) {
        LONG mode = ReadCurrentMode();
        if (mode != ShownState.d3d || mode != ShownState.ogl) {
            ShownState.d3d = mode;
            ShownState.ogl = mode;
            UpdateTrayIcons(mode, mode, NIM_MODIFY);
        }
    } else {
        LONG d3d;
        LONG ogl;
        ReadAaSwitches(d3d, ogl);
        if (d3d != ShownState.d3d || ogl != ShownState.ogl) {
            ShownState.d3d = d3d;
            ShownState.ogl = ogl;
            UpdateTrayIcons(d3d, ogl, NIM_MODIFY);
        }
    }
    // Replaces the running timer: the next poll comes a full interval after this one.
    ArmPollTimer();
}

// Which API's switch a click sets, and to what.
enum SwitchApi { Direct3DSwitch, OpenGLSwitch };
const LONG SwitchOff = 0;
const LONG SwitchOn = 1;

// Sets one switch and writes the other back as the registry holds it now; the icons then show
// what the registry holds after the write.
void SetSwitch(SwitchApi api, LONG value) {
    LONG d3d;
    LONG ogl;
    ReadAaSwitches(d3d, ogl);
    if (api == Direct3DSwitch)
        d3d = value;
    else
        ogl = value;
    AaSwitches readBack = WriteAaSwitches(d3d, ogl);
    UpdateTrayIcons(readBack.d3d, readBack.ogl, NIM_MODIFY);
}

void OnLeftClick(UINT message) {
    switch (message) {
    case TRAYMSG_D3D_OFF:
        SetSwitch(Direct3DSwitch, SwitchOn);
        break;
    case TRAYMSG_D3D_ON:
        SetSwitch(Direct3DSwitch, SwitchOff);
        break;
    case TRAYMSG_OGL_OFF:
        SetSwitch(OpenGLSwitch, SwitchOn);
        break;
    case TRAYMSG_OGL_ON:
        SetSwitch(OpenGLSwitch, SwitchOff);
        break;
    default:
        StepMode();
        break;
    }
}

void OnTrayMessage(UINT message, LPARAM mouseMessage) {
    if (mouseMessage == WM_LBUTTONDOWN)
        OnLeftClick(message);
    else if (mouseMessage == WM_RBUTTONDOWN)
        ShowSettingsDialog();
}

void OnTimer(WPARAM timerId) {
    if (timerId == POLL_TIMER_ID)
        PollSettings();
}

// The notification area was made anew (the shell restarted, or it did not exist yet when the
// program started): our icons are gone from it, so put them back as start-up does.
void OnTaskbarCreated() {
    InitTrayIcons();
}

LRESULT OnDestroy() {
    PostQuitMessage(0);
    return 0;
}

// Run with administrator rights, as it is to write the settings keys, the program is sent no
// "TaskbarCreated" by the shell, which runs without them, unless its message filter lets the
// message through (Windows Vista on): for the hidden window alone where user32 can (Windows 7
// on), else for the process. Both are looked up, not imported, so that the program still loads
// on Windows 95 to XP, which have neither; a failure leaves the icons as they would have been.
void LetTaskbarCreatedThrough() {
    if (taskbarCreatedMessage == 0)
        return;
    HMODULE user32 = GetModuleHandleA("user32.dll");
    if (user32 == NULL)
        return;
    PerWindowFilter allowForWindow =
        (PerWindowFilter)FindFunction(user32, "ChangeWindowMessageFilterEx");
    if (allowForWindow != NULL) {
        allowForWindow(hiddenWindow, taskbarCreatedMessage, MSGFLT_ALLOW, NULL);
        return;
    }
    ProcessFilter allowForProcess =
        (ProcessFilter)FindFunction(user32, "ChangeWindowMessageFilter");
    if (allowForProcess != NULL)
        allowForProcess(taskbarCreatedMessage, MSGFLT_ADD);
}
} // namespace

void CreateHiddenWindow() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = HiddenWindowProc;
    windowClass.hInstance = moduleInstance;
    windowClass.lpszClassName = HiddenWindowClass;
    RegisterClassA(&windowClass);
    // Never shown: it only owns the tray icons and the poll timer.
    hiddenWindow = CreateWindowExA(0, HiddenWindowClass, HiddenWindowTitle, WS_POPUP, 0, 0, 8, 8,
                                   NULL, NULL, moduleInstance, NULL);
}

void StartTrayEvents() {
    taskbarCreatedMessage = RegisterWindowMessageA("TaskbarCreated");
    LetTaskbarCreatedThrough();
    ArmPollTimer();
}

LRESULT CALLBACK HiddenWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY)
        return OnDestroy();
    if (message == WM_TIMER)
        OnTimer(wParam);
    else if (IsTrayMessage(message))
        OnTrayMessage(message, lParam);
    else if (taskbarCreatedMessage != 0 && message == taskbarCreatedMessage)
        OnTaskbarCreated();
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
