#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

// Everything on the wire is little-endian, like the device's own images.

// `value` in the `width` bytes at `at`, and back: for fields at fixed places.
inline void putLe(char* at, int width, uint32_t value)
{
    for (int i = 0; i < width; ++i)
        at[i] = static_cast<char>(value >> (8 * i));
}

inline uint32_t getLe(const char* at, int width)
{
    uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value |= uint32_t(static_cast<uint8_t>(at[i])) << (8 * i);
    return value;
}

class LeWriter {
public:
    explicit LeWriter(QByteArray& out)
        : m_out(out)
    {
    }
    void u8(uint8_t v) { m_out.append(static_cast<char>(v)); }
    void u16(uint16_t v)
    {
        u8(v & 0xFF);
        u8(v >> 8);
    }
    void u32(uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void bytes(QByteArrayView v) { m_out.append(v); }

private:
    QByteArray& m_out;
};

// Reads past the end leave ok() false and yield zeros, so a decoder checks once at the end.
class LeReader {
public:
    explicit LeReader(QByteArrayView in)
        : m_in(in)
    {
    }
    uint8_t u8()
    {
        if (m_pos + 1 > m_in.size()) {
            m_ok = false;
            return 0;
        }
        return static_cast<uint8_t>(m_in[m_pos++]);
    }
    uint16_t u16()
    {
        const uint16_t lo = u8();
        return static_cast<uint16_t>(lo | (u8() << 8));
    }
    uint32_t u32()
    {
        const uint32_t lo = u16();
        return lo | (static_cast<uint32_t>(u16()) << 16);
    }
    QByteArray rest()
    {
        QByteArray r = m_in.sliced(m_pos).toByteArray();
        m_pos = m_in.size();
        return r;
    }
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos == m_in.size(); }

private:
    QByteArrayView m_in;
    qsizetype m_pos = 0;
    bool m_ok = true;
};
