#include "app/app.h"
#include "common/state.h"

// Other programs find a running Velkari by its hidden window's class and title, so both stay as
// they have always been, odd as the class name looks.
static const char HiddenWindowClass[] = "Mirrel Velkari";
static const char HiddenWindowTitle[] = "Velkari app";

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
