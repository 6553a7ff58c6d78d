// The program's own process entry point, in place of the run-time library's start-up code:
// that code is prebuilt for newer processors (it holds cmov) and brings imports and
// initialisation the program has no use for. The program uses no run-time library and needs
// no static constructors, so all that is left is to call WinMain the way the run-time
// start-up would and end the process with its result.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

// The command line after the program's name and the blanks that follow it, as WinMain
// expects it: a quoted name ends at its closing quote, an unquoted one at the first blank.
static LPSTR SkipProgramName(LPSTR line) {
    if (*line == '"') {
        line++;
        while (*line != 0 && *line != '"')
            line++;
        if (*line == '"')
            line++;
    } else {
        while ((unsigned char)*line > ' ')
            line++;
    }
    while (*line != 0 && (unsigned char)*line <= ' ')
        line++;
    return line;
}

extern "C" void VelkariEntry(void) {
    STARTUPINFOA startup;
    startup.cb = sizeof(startup);
    GetStartupInfoA(&startup);
    int showCommand =
        (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
    int exitCode =
        WinMain(GetModuleHandleA(NULL), NULL, SkipProgramName(GetCommandLineA()), showCommand);
    ExitProcess((UINT)exitCode);
}
