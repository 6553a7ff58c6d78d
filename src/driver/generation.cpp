// Which driver release is installed, from the version resource of the driver's main file.
#include "driver/driver.h"
#include "app/state.h"
#include "common/text.h"

static const char Win9xDriverFileName[] = "nvcore.vxd";
static const char NtDriverFileName[] = "nv4_disp.dll";
const UINT DriverPathSize = 260;
const DWORD UnreadableRelease = 12; // taken when the version cannot be read

// The driver file's path in the system directory; false when it does not fit the buffer.
static bool GetDriverFilePath(char path[DriverPathSize]) {
    UINT length = GetSystemDirectoryA(path, DriverPathSize);
    // 0 is a failure; a result as large as the buffer is the size it would have needed.
    if (length == 0 || length >= DriverPathSize) {
        path[0] = 0;
        return false;
    }
    if (path[length - 1] != '\\' && !AppendText(path, DriverPathSize, "\\"))
        return false;
    return AppendText(path, DriverPathSize,
                      OsFamily == Win9x ? Win9xDriverFileName : NtDriverFileName);
}

// The fourth number of the file version divided by 100, or the unreadable release.
static DWORD ReadDriverRelease() {
    char path[DriverPathSize];
    if (!GetDriverFilePath(path))
        return UnreadableRelease;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0)
        return UnreadableRelease;
    void* block = HeapAlloc(GetProcessHeap(), 0, size);
    if (block == NULL)
        return UnreadableRelease;
    DWORD release = UnreadableRelease;
    VS_FIXEDFILEINFO* info = NULL;
    UINT infoSize = 0;
    if (GetFileVersionInfoA(path, 0, size, block) &&
        VerQueryValueA(block, "\\", (void**)&info, &infoSize) && info != NULL &&
        infoSize >= sizeof(VS_FIXEDFILEINFO))
        release = LOWORD(info->dwFileVersionLS) / 100;
    HeapFree(GetProcessHeap(), 0, block);
    return release;
}

LONG MapDriverRelease(DWORD driverRelease) {
    if (driverRelease > 5 && driverRelease < 10)
        return 6;
    if (driverRelease > 6 && driverRelease < 20)
        return 12;
    if (driverRelease > 12 && driverRelease < 23)
        return 21;
    if (driverRelease > 22)
        return 23;
    return (LONG)driverRelease;
}

LONG DetectDriverGeneration() {
    return MapDriverRelease(ReadDriverRelease());
}
