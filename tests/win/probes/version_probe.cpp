// Imports version.dll as any program may: exit code 1 when the version information of the
// file named on the command line can be read through it, 0 when it cannot.
#include <windows.h>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    DWORD handle = 0;
    return GetFileVersionInfoSizeA(argv[1], &handle) != 0 ? 1 : 0;
}
