// Bounded text helpers: a string that does not fit is refused (false, destination
// left empty), never cut short.
#pragma once
#include <stddef.h>

bool CopyText(char* dst, size_t size, const char* src);
bool AppendText(char* dst, size_t size, const char* src);
bool FormatText(char* dst, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
