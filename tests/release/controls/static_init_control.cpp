// A known-bad input for check_no_static_init.sh: a program linked like Velkari.exe that has
// a static constructor, which its own entry point would never run. The check must find it
// in this program's link map, or it has gone blind to the linker's map format.
#include <windows.h>

namespace {
DWORD StartTicks() {
    return GetTickCount();
}
DWORD startTicks = StartTicks();
} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return (int)(startTicks & 1);
}
