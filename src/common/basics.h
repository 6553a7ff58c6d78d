// What every folder may need and none owns: the program's name, an array's length, and a
// function of a library looked up at run time.
#pragma once
#include <windows.h>

// The program's name, which titles every message box.
const char ProgramName[] = "Velkari";

// The number of elements of an array (never of a pointer).
#define COUNT_OF(array) (sizeof(array) / sizeof((array)[0]))

// A function that a library may lack, looked up rather than imported so that the program still
// loads where it is missing; null when it is. The plain function type converts to the caller's
// own without a warning, which a cast from GetProcAddress's result would give.
typedef void (*AnyFunction)(void);
inline AnyFunction FindFunction(HMODULE library, const char* name) {
    return (AnyFunction)GetProcAddress(library, name);
}
