// Shared by the stand-in's implementation files only.
#pragma once
#include "fake.h"

namespace fake::detail {
// Counts a platform call and says whether it is to fail (and with which error).
bool ShouldFail(const char* function, LONG* error);
void ResetFaults();
void ResetRegistry();
void ResetSystem();
void ResetUser();
std::string Lower(const std::string& text);
// user32's functions that GetProcAddress hands out, null for a name it does not (now) have.
FARPROC User32Function(const char* name);
} // namespace fake::detail
