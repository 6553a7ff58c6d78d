#include "app/app.h"
#include "common/autostart.h"
#include "common/basics.h"
#include "common/state.h"
#include "driver/driver.h"
#include "tray/tray_icons.h"

static const char NoSettingsText[] =
    "Couldn't find any valid information about antialiasing in the system.\n"
    "If you have just installed the drivers, please run a 3D application or the NVIDIA display "
    "properties from the control panel before running Velkari.";
static const char WrongDriverText[] =
    "Wrong driver version. Only versions 5 and up are currently supported.";
const int FailureExitCode = -1; // start-up refused, or the message loop failed

static int RefuseToRun(const char* text) {
    MessageBoxA(NULL, text, ProgramName, MB_OK | MB_ICONERROR);
    SetAutostart(false);
    return FailureExitCode;
}

// The quit message's code, or -1 when GetMessageA fails: a fault, on which the loop ends
// rather than spin, as a failed start-up does.
static int RunMessageLoop() {
    MSG message = {};
    for (;;) {
        BOOL result = GetMessageA(&message, NULL, 0, 0);
        if (result == 0)
            return (int)message.wParam;
        if (result == -1)
            return FailureExitCode;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

int RunVelkari(HINSTANCE instance) {
    moduleInstance = instance;
    DetectOsFamily();
    CreateHiddenWindow();
    // Without its window the program could show no icon and never be told to quit.
    if (hiddenWindow == NULL)
        return FailureExitCode;
    DiscoverSettingsKeys();
    if (Direct3DKeyPath[0] == 0 || OpenGLKeyPath[0] == 0)
        return RefuseToRun(NoSettingsText);
    DriverGeneration = DetectDriverGeneration();
    if (DriverGeneration < OldestSupportedGeneration)
        return RefuseToRun(WrongDriverText);
    InitTrayIcons();
    // Only now may a new notification area bring the icons back: before, there are none to show.
    StartTrayEvents();
    int exitCode = RunMessageLoop();
    RemoveTrayIcons();
    return exitCode;
}
