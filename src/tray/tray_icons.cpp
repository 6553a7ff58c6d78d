#include "tray/tray_icons.h"
#include "app/state.h"

// Placeholders until the tray icon set lands.
void UpdateTrayIcons(LONG, LONG, DWORD) {}
void RemoveTrayIcons() {}
void InitTrayIcons() {}
