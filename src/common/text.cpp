/*
 * Searches zero-terminated strings and builds them in buffers of a fixed size. The building
 * functions add their text through PutCharacters, which takes a piece whole or not at all and
 * keeps `used` on the terminator. CopyText, AppendText and FormatText differ in where they start,
 * and each turns a refusal into an empty destination.
 */
#include "common/text.h"

#include <stdarg.h>

size_t TextLength(const char* text) {
    size_t length = 0;
    while (text[length] != 0)
        length++;
    return length;
}

const char* FindCharacter(const char* text, char character) {
    for (;; text++) {
        if (*text == character)
            return text;
        if (*text == 0)
            return NULL;
    }
}

const char* FindLastCharacter(const char* text, char character) {
    const char* found = NULL;
    for (;; text++) {
        if (*text == character)
            found = text;
        if (*text == 0)
            return found;
    }
}

const char* FindInText(const char* text, const char* part) {
    for (;; text++) {
        size_t i = 0;
        // The end of `text` stops this as well, its zero being unequal to a non-zero part[i], so
        // nothing past the terminator is read.
        while (part[i] != 0 && text[i] == part[i])
            i++;
        if (part[i] == 0)
            return text;
        if (*text == 0)
            return NULL;
    }
}

// Appends `length` characters at `used`, or fails when they and the terminator do not fit.
static bool PutCharacters(char* dst, size_t size, size_t& used, const char* src, size_t length) {
    // Needs used <= size, or the subtraction wraps. Equality is refused because the terminator
    // takes a byte: with size 8 and used 5, two characters fit and three do not.
    if (length >= size - used)
        return false;
    for (size_t i = 0; i < length; i++)
        dst[used + i] = src[i];
    used += length;
    dst[used] = 0;
    return true;
}

bool CopyText(char* dst, size_t size, const char* src) {
    if (size == 0)
        return false;
    size_t used = 0;
    if (!PutCharacters(dst, size, used, src, TextLength(src))) {
        dst[0] = 0;
        return false;
    }
    return true;
}

bool AppendText(char* dst, size_t size, const char* src) {
    size_t used = 0;
    // Bounded by `size`: a buffer with no terminator ends with used == size and is refused before
    // PutCharacters is called.
    while (used < size && dst[used] != 0)
        used++;
    if (used >= size || !PutCharacters(dst, size, used, src, TextLength(src))) {
        if (size > 0)
            dst[0] = 0;
        return false;
    }
    return true;
}

// One unsigned number in hexadecimal, zero-padded on the left to `width` digits.
static bool PutHexNumber(char* dst, size_t size, size_t& used, unsigned number, size_t width,
                         bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    char reversed[2 * sizeof(unsigned)];
    size_t count = 0;
    // Digits come out lowest first, and the loop runs at least once so that 0 still gives one
    // digit. For "%04X", 0x2F is stored as F, 2; two zeros go out first, then the digits
    // backwards: "002F".
    do {
        reversed[count++] = digits[number % 16];
        number /= 16;
    } while (number != 0);
    // A width below the digit count adds nothing, and the number keeps all its digits.
    for (; width > count; width--)
        if (!PutCharacters(dst, size, used, "0", 1))
            return false;
    while (count > 0)
        if (!PutCharacters(dst, size, used, &reversed[--count], 1))
            return false;
    return true;
}

// One conversion after its '%': advances `format` past it.
static bool PutConversion(char* dst, size_t size, size_t& used, const char*& format,
                          va_list& args) {
    // A format that ends right after its '%' matches no case here and is refused below, before
    // `format` could step past the terminator.
    if (*format == '%')
        return PutCharacters(dst, size, used, format++, 1);
    if (*format == 's') {
        format++;
        const char* text = va_arg(args, const char*);
        return PutCharacters(dst, size, used, text, TextLength(text));
    }
    bool zeroPadded = *format == '0';
    if (zeroPadded)
        format++;
    size_t width = 0;
    while (*format >= '0' && *format <= '9')
        width = width * 10 + (size_t)(*format++ - '0');
    // A blank-padded width is not among the formats used.
    if ((width != 0 && !zeroPadded) || (*format != 'X' && *format != 'x'))
        return false;
    bool upperCase = *format++ == 'X';
    return PutHexNumber(dst, size, used, va_arg(args, unsigned), width, upperCase);
}

bool FormatText(char* dst, size_t size, const char* format, ...) {
    if (size == 0)
        return false;
    va_list args;
    va_start(args, format);
    size_t used = 0;
    dst[0] = 0;
    bool fits = true;
    while (fits && *format != 0) {
        if (*format == '%') {
            format++;
            fits = PutConversion(dst, size, used, format, args);
        } else {
            fits = PutCharacters(dst, size, used, format++, 1);
        }
    }
    va_end(args);
    // Pieces before the failing one are already in the buffer, so it is emptied here.
    if (!fits)
        dst[0] = 0;
    return fits;
}
