// The desktop kit's own check, independent of the product: one tray icon owned by a
// hidden window of its own class. A left click or a WM_TIMER with wParam 1 swaps its
// picture; a right click opens a dialog above the cursor, whose Stop button asks a question
// in a message box; a Yes ends the probe with exit code 0. The dialog closes when it loses
// activation.
#include <windows.h>
#include <shellapi.h>

namespace {
const char ProbeClass[] = "Velkari Tray Probe";
const UINT ProbeCallback = WM_USER + 7;
HINSTANCE instance;
HWND window;
bool swapped;

void ShowIcon(DWORD action) {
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

// Centred on the cursor, its bottom edge 5 pixels above it, kept on the screen.
void PlaceAboveCursor(HWND dialog) {
    POINT cursor;
    RECT rect;
    GetCursorPos(&cursor);
    GetWindowRect(dialog, &rect);
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    int x = cursor.x - width / 2, y = cursor.y - height - 5;
    if (y < 20)
        y = 20;
    if (x >= GetSystemMetrics(SM_CXSCREEN) - width)
        x = GetSystemMetrics(SM_CXSCREEN) - width;
    if (x < 0)
        x = 0;
    SetWindowPos(dialog, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE);
}

INT_PTR CALLBACK ProbeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        PlaceAboveCursor(dialog);
        return TRUE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            EndDialog(dialog, 0);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == 204 && MessageBoxA(dialog, "Stop the probe?", "Tray probe",
                                                 MB_YESNO | MB_ICONQUESTION) == IDYES)
            PostQuitMessage(0);
        return TRUE;
    }
    return FALSE;
}

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    if ((message == ProbeCallback && lParam == WM_LBUTTONDOWN) ||
        (message == WM_TIMER && wParam == 1)) {
        swapped = !swapped;
        ShowIcon(NIM_MODIFY);
    }
    if (message == ProbeCallback && lParam == WM_RBUTTONDOWN)
        DialogBoxParamA(instance, MAKEINTRESOURCEA(100), nullptr, ProbeDialogProc, 0);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
} // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
    instance = hInstance;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ProbeProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = ProbeClass;
    RegisterClassA(&windowClass);
    window = CreateWindowExA(0, ProbeClass, "Tray probe", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                             instance, nullptr);
    ShowIcon(NIM_ADD);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    ShowIcon(NIM_DELETE);
    return (int)message.wParam;
}
