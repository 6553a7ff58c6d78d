// Driver detection: where the display driver keeps its settings, and which generation it is.
#pragma once
#include <windows.h>

const int DisplayInstanceCount = 64; // display class instances 0 to 63

// Win9x: the Direct3D and OpenGL keys of one display class instance, templates taking its number.
extern const char Direct3DKeyTemplate[];
extern const char OpenGLKeyTemplate[];

// Fills Direct3DKeyPath and OpenGLKeyPath (empty when no key was found). Reads OsFamily.
void DiscoverSettingsKeys();

// The driver's generation, from the release in the driver file's version resource. Reads
// OsFamily.
LONG DetectDriverGeneration();

// The mapping from release (file version's fourth number / 100) to generation.
LONG MapDriverRelease(DWORD driverRelease);
