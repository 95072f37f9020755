#pragma once

#include <QString>
#include <pugixml.hpp>

#include <cstdint>
#include <vector>

// Shortcuts for the large LoRaWAN_Gateway.xml (tens of thousands of rules),
// each giving exactly what the plain way gives.

// Rules repeat the same short values (ports, sizes, positions) thousands of
// times: one shared copy of each saves an allocation per attribute. Texts are
// implicitly shared, so a later edit of one field does not touch the others.
// The table is kept small so that it stays in the processor's cache.
class TextCache {
public:
    TextCache()
        : m_slots(kSlots)
    {
    }

    // QString::fromUtf8(v), or an empty text for "".
    QString get(const char* v);

private:
    static constexpr size_t kMaxLength = 15;
    static constexpr size_t kSlots = 2048; // a power of two
    static constexpr size_t kMaxProbes = 4;
    struct Slot {
        uint64_t lo = 0;
        uint64_t hi = 0;
        QString text;
    };
    std::vector<Slot> m_slots;
};

// Attributes are looked up by name, but files are written in a fixed order:
// the attribute after the previous one is tried first. Each name is looked up
// at most once per element.
class AttributeCursor {
public:
    // Starts on a new element.
    void start(pugi::xml_node e)
    {
        m_next = e.first_attribute();
        m_inOrder = true;
    }
    // e.attribute(name).
    pugi::xml_attribute find(pugi::xml_node e, const char* name);

private:
    pugi::xml_attribute m_next;
    // Every attribute before m_next has been found: the guess is then the
    // first of its name, as a lookup by name gives it.
    bool m_inOrder = true;
};

// The plain decimal texts the editor writes ("0" to "999999999"); false for
// anything else, which then takes the full conversion. Inline: it is asked
// for nearly every value of a rule.
inline bool plainDecimal(const char* text, int32_t& value)
{
    int32_t v = 0;
    int n = 0;
    for (; text[n] >= '0' && text[n] <= '9' && n < 9; ++n)
        v = v * 10 + (text[n] - '0');
    if (n > 0 && text[n] == '\0') {
        value = v;
        return true;
    }
    return false;
}

// TryStrToInt of a UTF-8 value, the plain decimal texts without building a text.
bool tryUtf8ToInt(const char* text, int32_t& value);
