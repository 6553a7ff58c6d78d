// The store's registry access: opening the settings keys and reading and writing one value
// through the catalogue. Shared by the read and the write operations only.
#pragma once
#include <windows.h>

#include "settings/catalogue.h"

// Win9x: opens the Direct3D or OpenGL key of one display class instance.
bool OpenInstanceKey(int keyKind, int instance, HKEY& key);

// The settings key the running platform reads the row's value from (Direct3DKeyPath or
// OpenGLKeyPath).
const char* SettingsKeyPath(const CatalogueRow* row);

// Reads the row's value into number, which is 0 unless the read succeeded; data shorter than
// four bytes fill the low-order bytes. The registry type is not looked at. True on success.
bool ReadDriverValue(HKEY key, const CatalogueRow* row, LONG& number);

// Writes number as the row's value: four bytes, least significant first, in the platform's type.
// False when the platform refused the write.
bool WriteDriverValue(HKEY key, const CatalogueRow* row, LONG number);
