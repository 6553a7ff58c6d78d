#include "app/app.h"
#include "common/autostart.h"
#include "common/state.h"
#include "driver/driver.h"
#include "tray/tray_events.h"
#include "tray/tray_icons.h"

static const char MessageCaption[] = "Velkari";
static const char NoSettingsText[] =
    "Couldn't find any valid information about antialiasing in the system.\n"
    "If you have just installed the drivers, please run a 3D application or the NVIDIA display "
    "properties from the control panel before running Velkari.";
static const char WrongDriverText[] =
    "Wrong driver version. Only versions 5 and up are currently supported.";
const int RefusedExitCode = -1;
const LONG OldestSupportedGeneration = 5;

static int RefuseToRun(const char* text) {
    MessageBoxA(NULL, text, MessageCaption, MB_OK | MB_ICONERROR);
    SetAutostart(FALSE);
    return RefusedExitCode;
}

static int RunMessageLoop() {
    MSG message = {};
    // GetMessageA gives -1 only on a fault; treat it like the end rather than spin on it.
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return (int)message.wParam;
}

int RunVelkari(HINSTANCE instance) {
    moduleInstance = instance;
    DetectOsFamily();
    CreateHiddenWindow();
    // Without its window the program could show no icon and never be told to quit.
    if (hiddenWindow == NULL)
        return RefusedExitCode;
    DiscoverSettingsKeys();
    if (Direct3DKeyPath[0] == 0 || OpenGLKeyPath[0] == 0)
        return RefuseToRun(NoSettingsText);
    DriverGeneration = DetectDriverGeneration();
    if (DriverGeneration < OldestSupportedGeneration)
        return RefuseToRun(WrongDriverText);
    // Only now may a new notification area bring the icons back: before, there are none to show.
    ListenForTaskbarCreated();
    InitTrayIcons();
    SetTimer(hiddenWindow, POLL_TIMER_ID, POLL_INTERVAL_MS, NULL);
    int exitCode = RunMessageLoop();
    RemoveTrayIcons();
    return exitCode;
}
