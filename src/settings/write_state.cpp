#include "settings/settings_store.h"
#include "common/registry.h"
#include "common/state.h"
#include "driver/driver.h"
#include "settings/catalogue.h"
#include "settings/value_access.h"

namespace {
// The switch values of one call, worked out once from the requested state.
struct SwitchWrite {
    const CatalogueRow* switchRow;
    const CatalogueRow* enableRow;
    const CatalogueRow* oglRow;
    const CatalogueRow* oglQualityRow; // null from the mode generations on
    LONG switchNumber;
    LONG enableNumber;
    LONG ogl; // normalised: 1 or 0
};

void WriteD3DSwitches(HKEY key, const SwitchWrite& write) {
    WriteDriverValue(key, write.switchRow, write.switchNumber);
    WriteDriverValue(key, write.enableRow, write.enableNumber);
}

// The OpenGL switch; turning it on also gives a quality that cannot be read its default.
void WriteOglSwitch(HKEY key, const SwitchWrite& write) {
    WriteDriverValue(key, write.oglRow,
                     write.ogl ? write.oglRow->onNumber : write.oglRow->offNumber);
    if (write.ogl == 0 || write.oglQualityRow == NULL)
        return;
    LONG quality;
    if (!ReadDriverValue(key, write.oglQualityRow, quality))
        WriteDriverValue(key, write.oglQualityRow, write.oglQualityRow->defaultNumber);
}

// One value into every key that holds it: on Win9x each display class instance whose key
// opens, on NT the one settings key. False when the platform refused one of the writes; a key
// that does not open is no refusal.
bool WriteEverywhere(const CatalogueRow* row, LONG number) {
    if (row == NULL)
        return true;
    bool held = true;
    HKEY key;
    if (OsFamily == Win9x) {
        for (int instance = 0; instance < DisplayInstanceCount; instance++) {
            if (!OpenInstanceKey(CatalogueKey(row, OsFamily), instance, key))
                continue;
            held = WriteDriverValue(key, row, number) && held;
            FlushAndCloseKey(key);
        }
    } else if (OpenMachineKey(SettingsKeyPath(row), key)) {
        held = WriteDriverValue(key, row, number);
        FlushAndCloseKey(key);
    }
    return held;
}
} // namespace

AaSwitches WriteAaSwitches(LONG d3d, LONG ogl) {
    SwitchWrite write;
    write.switchRow = FindCatalogueRow(D3DSwitchValue, DriverGeneration);
    write.enableRow = FindCatalogueRow(D3DEnableValue, DriverGeneration);
    write.oglRow = FindCatalogueRow(OglSwitchValue, DriverGeneration);
    write.oglQualityRow = FindCatalogueRow(OglQualityValue, DriverGeneration);

    if (d3d != 0)
        d3d = write.switchRow->requestedOn;
    if (ogl != 0)
        ogl = write.oglRow->requestedOn;
    // What was asked for is shown, whatever the registry makes of it.
    ShownState.d3d = d3d;
    ShownState.ogl = ogl;

    write.switchNumber = d3d ? write.switchRow->onNumber : write.switchRow->offNumber;
    write.enableNumber = d3d ? write.enableRow->onNumber : write.enableRow->offNumber;
    write.ogl = ogl;
    bool writeOgl = !InModeBand();

    HKEY key;
    if (OsFamily == Win9x) {
        // Every instance's Direct3D key first, then every OpenGL key.
        for (int instance = 0; instance < DisplayInstanceCount; instance++) {
            if (!OpenInstanceKey(CatalogueKey(write.switchRow, OsFamily), instance, key))
                continue;
            WriteD3DSwitches(key, write);
            FlushAndCloseKey(key);
        }
        for (int instance = 0; writeOgl && instance < DisplayInstanceCount; instance++) {
            if (!OpenInstanceKey(CatalogueKey(write.oglRow, OsFamily), instance, key))
                continue;
            WriteOglSwitch(key, write);
            FlushAndCloseKey(key);
        }
    } else if (OpenMachineKey(SettingsKeyPath(write.switchRow), key)) {
        WriteD3DSwitches(key, write);
        if (writeOgl)
            WriteOglSwitch(key, write);
        FlushAndCloseKey(key);
    }

    AaSwitches readBack;
    ReadAaSwitches(readBack.d3d, readBack.ogl);
    return readBack;
}

bool WriteD3DQuality(LONG quality) {
    const CatalogueRow* row = FindCatalogueRow(D3DQualityValue, DriverGeneration);
    if (!InModeBand())
        return WriteEverywhere(row, quality);
    // A mode: the switch carries "none" versus any anti-aliasing; SetAaMode judges the switches
    // by its own last write.
    WriteAaSwitches(quality, quality);
    return WriteEverywhere(row, MapNumber(row->encode, quality));
}

bool WriteOglQuality(LONG quality) {
    if (!InModeBand())
        return WriteEverywhere(FindCatalogueRow(OglQualityValue, DriverGeneration), quality);
    WriteAaSwitches(quality, quality);
    const CatalogueRow* row = FindCatalogueRow(OglModeValue, DriverGeneration);
    return WriteEverywhere(row, MapNumber(row->encode, quality));
}
