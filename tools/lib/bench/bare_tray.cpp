// The bench's yardstick: the least a tray program can do, built like Velkari.exe (same
// flags, same entry point). At start it adds one tray icon; a left click on it writes one
// value into the key named on the command line. Quit with WM_QUIT to its thread.
#include <windows.h>
#include <shellapi.h>

namespace {
const char BareClassName[] = "Velkari Bench Bare";
const UINT BareIconId = 2;
const UINT BareCallbackMessage = WM_USER + 4; // like Velkari's mode icon
const char BareValueName[] = "BenchValue";
char benchKeyPath[256];
DWORD benchValue;
DWORD benchCount;

void WriteOneValue() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, benchKeyPath, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    // Always another number than the last run's, so that every write changes the key.
    benchValue = GetTickCount() + ++benchCount;
    RegSetValueExA(key, BareValueName, 0, REG_DWORD, (const BYTE*)&benchValue, sizeof(benchValue));
    RegCloseKey(key);
}

LRESULT CALLBACK BareWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == BareCallbackMessage && lParam == WM_LBUTTONDOWN)
        WriteOneValue();
    return DefWindowProcA(window, message, wParam, lParam);
}

void BareIcon(HWND window, DWORD action) {
    NOTIFYICONDATAA icon;
    ZeroMemory(&icon, sizeof(icon));
    icon.cbSize = sizeof(icon);
    icon.hWnd = window;
    icon.uID = BareIconId;
    icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    icon.uCallbackMessage = BareCallbackMessage;
    icon.hIcon = LoadIconA(nullptr, (LPCSTR)IDI_APPLICATION);
    lstrcpynA(icon.szTip, "Bench", sizeof(icon.szTip));
    Shell_NotifyIconA(action, &icon);
}
} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    lstrcpynA(benchKeyPath, commandLine, sizeof(benchKeyPath));
    WNDCLASSA windowClass;
    ZeroMemory(&windowClass, sizeof(windowClass));
    windowClass.lpfnWndProc = BareWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = BareClassName;
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, BareClassName, "Bench", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                                  instance, nullptr);
    if (window == nullptr)
        return 1;
    BareIcon(window, NIM_ADD);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    BareIcon(window, NIM_DELETE);
    return 0;
}
