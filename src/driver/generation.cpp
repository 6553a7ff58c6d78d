// Which driver release is installed, from the version resource of the driver's main file.
#include "driver/driver.h"
#include "common/basics.h"
#include "common/state.h"
#include "common/text.h"

static const char Win9xDriverFileName[] = "nvcore.vxd";
static const char NtDriverFileName[] = "nv4_disp.dll";
// Not one of the system's known DLLs: imported, or loaded by its bare name, the copy that
// comes first in the search order would be taken, and that may be one left beside the
// program, which runs with administrator rights. Only the system directory's is loaded.
static const char VersionLibraryName[] = "version.dll";
const UINT SystemPathSize = 260;
const DWORD UnreadableRelease = 12; // taken when the version cannot be read

typedef DWORD(WINAPI* VersionInfoSizeFunction)(LPCSTR fileName, LPDWORD handle);
typedef BOOL(WINAPI* VersionInfoFunction)(LPCSTR fileName, DWORD handle, DWORD size, LPVOID data);
typedef BOOL(WINAPI* QueryValueFunction)(LPCVOID block, LPCSTR subBlock, LPVOID* buffer,
                                         UINT* length);

// A file's path in the system directory; false when it does not fit the buffer.
static bool GetSystemFilePath(char path[SystemPathSize], const char* fileName) {
    UINT length = GetSystemDirectoryA(path, SystemPathSize);
    // 0 is a failure; a result as large as the buffer is the size it would have needed.
    if (length == 0 || length >= SystemPathSize) {
        path[0] = 0;
        return false;
    }
    if (path[length - 1] != '\\' && !AppendText(path, SystemPathSize, "\\"))
        return false;
    return AppendText(path, SystemPathSize, fileName);
}

// The fourth number of the file's version divided by 100, or the unreadable release.
static DWORD ReadFileRelease(HMODULE library, const char* path) {
    VersionInfoSizeFunction getSize =
        (VersionInfoSizeFunction)FindFunction(library, "GetFileVersionInfoSizeA");
    VersionInfoFunction getInfo = (VersionInfoFunction)FindFunction(library, "GetFileVersionInfoA");
    QueryValueFunction queryValue = (QueryValueFunction)FindFunction(library, "VerQueryValueA");
    if (getSize == NULL || getInfo == NULL || queryValue == NULL)
        return UnreadableRelease;
    DWORD handle = 0;
    DWORD size = getSize(path, &handle);
    if (size == 0)
        return UnreadableRelease;
    void* block = HeapAlloc(GetProcessHeap(), 0, size);
    if (block == NULL)
        return UnreadableRelease;
    DWORD release = UnreadableRelease;
    VS_FIXEDFILEINFO* info = NULL;
    UINT infoSize = 0;
    if (getInfo(path, 0, size, block) && queryValue(block, "\\", (void**)&info, &infoSize) &&
        info != NULL && infoSize >= sizeof(VS_FIXEDFILEINFO))
        release = LOWORD(info->dwFileVersionLS) / 100;
    HeapFree(GetProcessHeap(), 0, block);
    return release;
}

static DWORD ReadDriverRelease() {
    char driverPath[SystemPathSize];
    char libraryPath[SystemPathSize];
    if (!GetSystemFilePath(driverPath,
                           OsFamily == Win9x ? Win9xDriverFileName : NtDriverFileName) ||
        !GetSystemFilePath(libraryPath, VersionLibraryName))
        return UnreadableRelease;
    HMODULE library = LoadLibraryA(libraryPath);
    if (library == NULL)
        return UnreadableRelease;
    DWORD release = ReadFileRelease(library, driverPath);
    FreeLibrary(library);
    return release;
}

// The generation of each range of releases, both ends included. The ranges do not overlap, so
// their order does not matter; a release in none of them, 0 to 5, is its own generation.
struct ReleaseRange {
    DWORD firstRelease;
    DWORD lastRelease;
    LONG generation;
};
static const ReleaseRange ReleaseRanges[] = {
    {6, 9, 6},
    {10, 19, 12},
    {20, 22, 21},
    {23, 0xFFFFFFFF, 23}, // any release above, though a file gives at most 655
};

LONG MapDriverRelease(DWORD driverRelease) {
    for (const ReleaseRange& range : ReleaseRanges)
        if (range.firstRelease <= driverRelease && driverRelease <= range.lastRelease)
            return range.generation;
    return (LONG)driverRelease;
}

LONG DetectDriverGeneration() {
    return MapDriverRelease(ReadDriverRelease());
}
