#include "settings/settings_store.h"
#include "common/registry.h"
#include "common/state.h"
#include "settings/catalogue.h"
#include "settings/value_access.h"

namespace {
// The Direct3D switch as stored, with the generation-23 rule: only the exact on number is on.
void ReadD3DSwitch(HKEY key, const CatalogueRow* row, LONG& d3d) {
    ReadDriverValue(key, row, d3d);
    if (row->exactOn && d3d != row->onNumber)
        d3d = 0;
}

// Reads one value from its own key and maps it; 0 when the key does not open.
void ReadMappedValue(const CatalogueRow* row, LONG& number) {
    number = 0;
    if (row == NULL)
        return;
    HKEY key;
    if (OpenMachineKey(SettingsKeyPath(row), key)) {
        ReadDriverValue(key, row, number);
        RegCloseKey(key);
    }
    number = MapNumber(row->decode, number);
}
} // namespace

void ReadAaSwitches(LONG& d3d, LONG& ogl) {
    const CatalogueRow* switchRow = FindCatalogueRow(D3DSwitchValue, DriverGeneration);
    const CatalogueRow* oglRow = FindCatalogueRow(OglSwitchValue, DriverGeneration);
    d3d = 0;
    ogl = 0;
    HKEY key;
    if (OsFamily == Win9x) {
        // Two keys: a missing Direct3D key still lets the OpenGL switch be read.
        if (OpenMachineKey(SettingsKeyPath(switchRow), key)) {
            ReadD3DSwitch(key, switchRow, d3d);
            RegCloseKey(key);
        }
        if (OpenMachineKey(SettingsKeyPath(oglRow), key)) {
            ReadDriverValue(key, oglRow, ogl);
            RegCloseKey(key);
        }
    } else if (OpenMachineKey(SettingsKeyPath(switchRow), key)) {
        // One settings key holds both switches.
        ReadD3DSwitch(key, switchRow, d3d);
        ReadDriverValue(key, oglRow, ogl);
        RegCloseKey(key);
    }
    // Above the plain generations the Direct3D switch stands for both.
    if (DriverGeneration > LastPlainGeneration && d3d != 0) {
        d3d = SwitchReadBackOn;
        ogl = SwitchReadBackOn;
    }
}

void ReadD3DQuality(LONG& quality) {
    ReadMappedValue(FindCatalogueRow(D3DQualityValue, DriverGeneration), quality);
}

void ReadOglQuality(LONG& quality) {
    int kind = InModeBand() ? OglModeValue : OglQualityValue;
    ReadMappedValue(FindCatalogueRow(kind, DriverGeneration), quality);
}
