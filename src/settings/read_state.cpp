#include "settings/settings_store.h"

// Placeholders until the settings store lands.
void ReadAaSwitches(LONG& d3d, LONG& ogl) {
    d3d = 0;
    ogl = 0;
}
void ReadD3DQuality(LONG& quality) {
    quality = 0;
}
void ReadOglQuality(LONG& quality) {
    quality = 0;
}
