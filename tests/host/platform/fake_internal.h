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
} // namespace fake::detail
