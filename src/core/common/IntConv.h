#pragma once

#include <QString>
#include <cstdint>

// Text to 32-bit signed integer the way the device tools always read numbers:
// leading spaces, an optional sign, "$", "x", "X", "0x" or "0X" for hexadecimal
// (at most 8 digits). Anything else, trailing spaces included, gives `def`.
int32_t StrToIntDef(const QString& text, int32_t def);

// Same rules, but reports success instead of taking a default.
bool TryStrToInt(const QString& text, int32_t& value);

// The same spellings read into 64 bits (at most 16 hexadecimal digits).
int64_t StrToInt64Def(const QString& text, int64_t def);
bool TryStrToInt64(const QString& text, int64_t& value);

// The value of one hexadecimal digit of either case, or -1. Inline: the image
// builder calls it for every digit of every key.
inline int hexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Only the low 8 bits of a converted value go into a one-byte field.
inline uint8_t Octet(int32_t value) { return static_cast<uint8_t>(value & 0xFF); }
