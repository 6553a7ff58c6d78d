// The Windows entry point; kept apart so that the host build can drive RunVelkari itself.
#include "app/app.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return RunVelkari(instance);
}
