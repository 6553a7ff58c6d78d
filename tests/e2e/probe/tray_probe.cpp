// The end-to-end bench's own check, independent of the product: one tray icon owned by a
// hidden window of its own class. A left click or a WM_TIMER with wParam 1 swaps its
// picture; a right click asks a question in a message box, and a Yes ends it with exit code 0.
#include <windows.h>
#include <shellapi.h>

static const char ProbeClass[] = "Velkari Tray Probe";
static const UINT ProbeCallback = WM_USER + 7;
static HINSTANCE instance;
static HWND window;
static bool swapped;

static void ShowIcon(DWORD action) {
    NOTIFYICONDATAA data = {};
    data.cbSize = NOTIFYICONDATAA_V1_SIZE;
    data.hWnd = window;
    data.uID = 5;
    if (action != NIM_DELETE) {
        data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        data.uCallbackMessage = ProbeCallback;
        data.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(swapped ? 2 : 1));
        lstrcpynA(data.szTip, "Tray probe", sizeof data.szTip);
    }
    Shell_NotifyIconA(action, &data);
}

static LRESULT CALLBACK ProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    if ((message == ProbeCallback && lParam == WM_LBUTTONDOWN) ||
        (message == WM_TIMER && wParam == 1)) {
        swapped = !swapped;
        ShowIcon(NIM_MODIFY);
    }
    if (message == ProbeCallback && lParam == WM_RBUTTONDOWN) {
        if (MessageBoxA(NULL, "Stop the probe?", "Tray probe", MB_YESNO | MB_ICONQUESTION) == IDYES)
            PostQuitMessage(0);
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
    instance = hInstance;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ProbeProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = ProbeClass;
    RegisterClassA(&windowClass);
    window = CreateWindowExA(0, ProbeClass, "Tray probe", WS_POPUP, 0, 0, 8, 8, NULL, NULL,
                             instance, NULL);
    ShowIcon(NIM_ADD);
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    ShowIcon(NIM_DELETE);
    return (int)message.wParam;
}
