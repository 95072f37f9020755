#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// One row of a binary record layout. A layout is a table of rows, one per
// field (reserved ranges included), in offset order.
struct LayoutField {
    int key; // the field's enum value; equals its row index
    int offset;
    int width;
    const char* name;
};

// True when the rows are indexed by their key and cover [0, size) without gap
// or overlap, so that a typo in an offset fails the build.
template <std::size_t N>
constexpr bool layoutIsComplete(const LayoutField (&table)[N], int size)
{
    int next = 0;
    for (std::size_t i = 0; i < N; ++i) {
        if (table[i].key != static_cast<int>(i) || table[i].offset != next || table[i].width <= 0)
            return false;
        next += table[i].width;
    }
    return next == size;
}

// Little-endian store of a 1, 2 or 4 byte number into a field.
inline void putNumber(uint8_t* record, const LayoutField& field, uint32_t value)
{
    uint8_t* p = record + field.offset;
    for (int i = 0; i < field.width; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint32_t getNumber(const uint8_t* record, const LayoutField& field)
{
    uint32_t v = 0;
    for (int i = field.width - 1; i >= 0; --i)
        v = (v << 8) | record[field.offset + i];
    return v;
}

// Copies bytes into a field; the rest of the field is zero. Never writes past it.
inline void putBytes(uint8_t* record, const LayoutField& field, const uint8_t* bytes, std::size_t count)
{
    const std::size_t n = count < static_cast<std::size_t>(field.width) ? count : static_cast<std::size_t>(field.width);
    std::memcpy(record + field.offset, bytes, n);
    std::memset(record + field.offset + n, 0, static_cast<std::size_t>(field.width) - n);
}

// Reads a field back into `count` bytes (at most the field's width; the rest of `out` is zero).
inline void getBytes(const uint8_t* record, const LayoutField& field, uint8_t* out, std::size_t count)
{
    const std::size_t n = count < static_cast<std::size_t>(field.width) ? count : static_cast<std::size_t>(field.width);
    std::memcpy(out, record + field.offset, n);
    std::memset(out + n, 0, count - n);
}

inline void fillBytes(uint8_t* record, const LayoutField& field, uint8_t value)
{
    std::memset(record + field.offset, value, static_cast<std::size_t>(field.width));
}

// A record's member stored into its field and read back: numbers little-endian,
// byte arrays as they are. One list of (field, member) pairs then serves both ways.
template <std::size_t N>
void putField(uint8_t* record, const LayoutField& field, const std::array<uint8_t, N>& value)
{
    putBytes(record, field, value.data(), N);
}
inline void putField(uint8_t* record, const LayoutField& field, uint32_t value) { putNumber(record, field, value); }

template <std::size_t N>
void getField(const uint8_t* record, const LayoutField& field, std::array<uint8_t, N>& value)
{
    getBytes(record, field, value.data(), N);
}
template <typename Number>
void getField(const uint8_t* record, const LayoutField& field, Number& value)
{
    value = static_cast<Number>(getNumber(record, field));
}
