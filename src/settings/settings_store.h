// Anti-aliasing settings store: reads and writes of the driver's values. Uses OsFamily,
// DriverGeneration and the settings keys' paths set at start-up.
#pragma once
#include <windows.h>

void ReadAaSwitches(LONG& d3d, LONG& ogl);
void ReadD3DQuality(LONG& quality);
void ReadOglQuality(LONG& quality);

// Normalises the pair, records it as ShownState, writes it and reads it back into d3d, ogl.
void WriteAaSwitches(LONG& d3d, LONG& ogl);
void WriteD3DQuality(LONG quality);
void WriteOglQuality(LONG quality);
