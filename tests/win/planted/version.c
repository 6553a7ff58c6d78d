/* A stand-in version.dll to plant beside a copy of the program: it has the three functions the
 * program reads a file's version with, and reports no version information for any file. */
#include <windows.h>

BOOL WINAPI PlantedEntry(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}

__declspec(dllexport) DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle) {
    (void)fileName;
    if (handle != NULL)
        *handle = 0;
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return 0;
}

__declspec(dllexport) BOOL WINAPI
    GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD size, LPVOID data) {
    (void)fileName;
    (void)handle;
    (void)size;
    (void)data;
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
}

__declspec(dllexport) BOOL WINAPI
    VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length) {
    (void)block;
    (void)subBlock;
    (void)buffer;
    (void)length;
    return FALSE;
}
