#include "tray/tray_events.h"
#include "app/state.h"

LONG ReadCurrentMode() {
    return 0;
}

LRESULT CALLBACK HiddenWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    // The poll and the tray callbacks come here.
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
