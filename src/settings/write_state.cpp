#include "settings/settings_store.h"
#include "app/state.h"

// Placeholders until the settings store lands.
void WriteAaSwitches(LONG& d3d, LONG& ogl) {
    ShownState.d3d = d3d;
    ShownState.ogl = ogl;
    ReadAaSwitches(d3d, ogl);
}
void WriteD3DQuality(LONG) {}
void WriteOglQuality(LONG) {}
