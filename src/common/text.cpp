#include "common/text.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

bool CopyText(char* dst, size_t size, const char* src) {
    if (size == 0)
        return false;
    size_t length = strlen(src);
    if (length >= size) {
        dst[0] = 0;
        return false;
    }
    memcpy(dst, src, length + 1);
    return true;
}

bool AppendText(char* dst, size_t size, const char* src) {
    size_t used = 0;
    while (used < size && dst[used] != 0)
        used++;
    size_t length = strlen(src);
    if (used >= size || length >= size - used) {
        if (size > 0)
            dst[0] = 0;
        return false;
    }
    memcpy(dst + used, src, length + 1);
    return true;
}

bool FormatText(char* dst, size_t size, const char* format, ...) {
    if (size == 0)
        return false;
    va_list args;
    va_start(args, format);
#ifdef _WIN32
    // msvcrt's _vsnprintf returns -1 and leaves no terminator when the text does not fit.
    int written = _vsnprintf(dst, size, format, args);
#else
    int written = vsnprintf(dst, size, format, args);
#endif
    va_end(args);
    if (written < 0 || (size_t)written >= size) {
        dst[0] = 0;
        return false;
    }
    return true;
}
