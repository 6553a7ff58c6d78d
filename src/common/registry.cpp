/*
 * Wraps the registry calls so that failure is a plain false; a key handed out with true is the
 * caller's to close.
 */
#include "common/registry.h"

bool OpenMachineKey(const char* path, HKEY& key) {
    key = NULL;
    if (path == NULL || path[0] == 0)
        return false;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        key = NULL;
        return false;
    }
    return true;
}

bool MachineKeyOpens(const char* path) {
    HKEY key;
    if (!OpenMachineKey(path, key))
        return false;
    RegCloseKey(key);
    return true;
}

bool ListSubkey(HKEY key, DWORD index, char* name, DWORD size) {
    // RegEnumKeyExA overwrites the size it is given with the name's length, so it gets a copy.
    DWORD nameSize = size;
    return RegEnumKeyExA(key, index, name, &nameSize, NULL, NULL, NULL, NULL) == ERROR_SUCCESS;
}

void FlushAndCloseKey(HKEY key) {
    RegFlushKey(key);
    RegCloseKey(key);
}
