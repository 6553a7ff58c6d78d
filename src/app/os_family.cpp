#include "app/app.h"
#include "common/state.h"

void DetectOsFamily() {
    // A failed query leaves Win9x: the only family whose early releases could lack the call.
    OsFamily = Win9x;
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!GetVersionExA(&info))
        return;
    if (info.dwPlatformId == VER_PLATFORM_WIN32_NT)
        OsFamily = info.dwMajorVersion > 4 ? Nt5 : Nt4;
}
