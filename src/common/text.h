// The product's own text functions, in place of the C run-time library's: the first Windows
// 95 release has no run-time DLL to take them from. The bounded ones refuse a string that
// does not fit (false, destination left empty) and never cut it short.
#pragma once
#include <stddef.h>

// Characters before the terminating zero.
size_t TextLength(const char* text);
// The first (or last) place of a character in a text, or null when it is not there; the
// terminator counts as part of the text, so a zero is found at its end.
const char* FindCharacter(const char* text, char character);
const char* FindLastCharacter(const char* text, char character);
// The first place of `part` in `text`, or null; an empty part is found at the start.
const char* FindInText(const char* text, const char* part);

bool CopyText(char* dst, size_t size, const char* src);
bool AppendText(char* dst, size_t size, const char* src);
// The formats the program uses: "%s", "%X" and "%x" of an unsigned number with an optional
// zero flag and width ("%04X"), and "%%". Any other conversion is refused like a text that
// does not fit.
bool FormatText(char* dst, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
