// Anti-aliasing settings store: reads and writes of the driver's values. Uses OsFamily,
// DriverGeneration and the settings keys' paths set at start-up.
#pragma once
#include <windows.h>

#include "common/state.h"

void ReadAaSwitches(LONG& d3d, LONG& ogl);
void ReadD3DQuality(LONG& quality);
void ReadOglQuality(LONG& quality);

// Normalises the pair, records it as ShownState and writes it; returns the switches as read back
// afterwards, which a refused or lost write leaves unlike the pair asked for.
AaSwitches WriteAaSwitches(LONG d3d, LONG ogl);
// A quality, or in the mode band an AaMode with the switches it needs. False when the platform
// refused a quality's write (the switches' writes are judged by their read-back instead).
bool WriteD3DQuality(LONG quality);
bool WriteOglQuality(LONG quality);
