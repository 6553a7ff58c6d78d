/*
 * Carries one driver value between a number and the registry: the catalogue row and OsFamily pick
 * its name, key and written type, and shifts put the bytes in order. Callers close the keys they
 * pass in.
 */
#include "settings/value_access.h"
#include "common/registry.h"
#include "common/state.h"
#include "common/text.h"

bool OpenInstanceKey(int keyKind, int instance, HKEY& key) {
    char path[KeyPathSize];
    // Leaves the caller a null key when the path does not fit.
    key = NULL;
    if (!FormatText(path, sizeof(path), InstanceKeyTemplate(keyKind), instance))
        return false;
    return OpenMachineKey(path, key);
}

const char* SettingsKeyPath(const CatalogueRow* row) {
    return CatalogueKey(row, OsFamily) == Direct3DKey ? Direct3DKeyPath : OpenGLKeyPath;
}

bool ReadDriverValue(HKEY key, const CatalogueRow* row, LONG& number) {
    number = 0;
    BYTE buffer[DriverValueSize] = {0, 0, 0, 0};
    DWORD size = DriverValueSize;
    // The platform may leave anything in the buffer when the data do not fit: only a
    // successful read is taken.
    if (RegQueryValueExA(key, CatalogueName(row, OsFamily), NULL, NULL, buffer, &size) !=
            ERROR_SUCCESS ||
        size > DriverValueSize)
        return false;
    // Bytes 02 01 give 258; a value with no data gives 0 yet counts as read, so WriteOglSwitch
    // keeps it.
    DWORD value = 0;
    for (DWORD i = 0; i < size; i++)
        value |= (DWORD)buffer[i] << (8 * i);
    number = (LONG)value;
    return true;
}

bool WriteDriverValue(HKEY key, const CatalogueRow* row, LONG number) {
    DWORD value = (DWORD)number;
    BYTE data[DriverValueSize];
    // 0x57015990 becomes 90 59 01 57, the order ReadDriverValue reassembles.
    for (DWORD i = 0; i < DriverValueSize; i++)
        data[i] = (BYTE)(value >> (8 * i));
    return RegSetValueExA(key, CatalogueName(row, OsFamily), 0, CatalogueType(row, OsFamily), data,
                          DriverValueSize) == ERROR_SUCCESS;
}
