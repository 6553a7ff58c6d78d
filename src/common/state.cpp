/*
 * Holds the shared globals, zero until start-up sets them, DriverGeneration deciding the band.
 */
#include "common/state.h"

HINSTANCE moduleInstance;
HWND hiddenWindow;
int OsFamily;
LONG DriverGeneration;
char Direct3DKeyPath[KeyPathSize];
char OpenGLKeyPath[KeyPathSize];
AaSwitches ShownState;

bool InModeBand() {
    return DriverGeneration >= FirstModeGeneration;
}
