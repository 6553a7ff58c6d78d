// The start-with-Windows entry: the "Velkari" value under the Run key of HKEY_LOCAL_MACHINE.
// Start-up deletes it when it refuses to run; the settings dialog reads, sets and deletes it.
#pragma once
#include <windows.h>

bool IsAutostartEnabled();
void SetAutostart(bool enable);
