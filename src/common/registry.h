// The registry rule of the whole program, stated once: every key is opened under
// HKEY_LOCAL_MACHINE with full access, reads included, and a key that will not open so counts
// as missing; no key is ever created; subkeys are listed by index; a key that was written is
// flushed, then closed. Every key opened is closed before the operation that opened it returns.
#pragma once
#include <windows.h>

// Opens an existing key under HKEY_LOCAL_MACHINE with KEY_ALL_ACCESS. An empty path is no
// key: opened as is, it would name HKEY_LOCAL_MACHINE itself.
bool OpenMachineKey(const char* path, HKEY& key);
// True when the key opens (it is closed again at once).
bool MachineKeyOpens(const char* path);
// Subkey `index` of an open key into `name` (`size` bytes, terminator included), with the
// size given afresh for this call; false at the end of the list or on any failure.
bool ListSubkey(HKEY key, DWORD index, char* name, DWORD size);
// Ends the writes to a key: flush, then close.
void FlushAndCloseKey(HKEY key);
