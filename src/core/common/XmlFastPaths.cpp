#include "core/common/XmlFastPaths.h"

#include "core/common/IntConv.h"

#include <QByteArray>

#include <cstring>

QString TextCache::get(const char* v)
{
    if (!*v)
        return {};
    // Up to 15 bytes and the length packed into two words; longer texts are not cached.
    size_t n = 1;
    while (n <= kMaxLength && v[n])
        ++n;
    if (n > kMaxLength)
        return QString::fromUtf8(v);
    char packed[16] = {};
    std::memcpy(packed, v, n);
    packed[15] = static_cast<char>(n); // never 0 in a used slot
    uint64_t lo = 0, hi = 0;
    std::memcpy(&lo, packed, 8);
    std::memcpy(&hi, packed + 8, 8);

    uint64_t h = (lo ^ (hi * 0x9E3779B97F4A7C15ULL)) * 0xFF51AFD7ED558CCDULL;
    h ^= h >> 31;
    for (size_t probe = 0; probe < kMaxProbes; ++probe) {
        Slot& slot = m_slots[(h + probe) & (kSlots - 1)];
        if (slot.lo == lo && slot.hi == hi)
            return slot.text;
        if (slot.hi == 0) {
            slot.lo = lo;
            slot.hi = hi;
            slot.text = QString::fromUtf8(v, static_cast<qsizetype>(n));
            return slot.text;
        }
    }
    return QString::fromUtf8(v, static_cast<qsizetype>(n));
}

namespace {
bool sameName(const char* a, const char* b)
{
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}
} // namespace

pugi::xml_attribute AttributeCursor::find(pugi::xml_node e, const char* name)
{
    if (m_inOrder && m_next && sameName(m_next.name(), name)) {
        const pugi::xml_attribute a = m_next;
        m_next = a.next_attribute();
        return a;
    }
    const pugi::xml_attribute a = e.attribute(name);
    // Found out of order: an attribute passed over may repeat a later name
    // (pugixml keeps repeated names), so the rest is looked up by name.
    if (a)
        m_inOrder = false;
    return a;
}

bool tryUtf8ToInt(const char* text, int32_t& value)
{
    return plainDecimal(text, value) || TryStrToInt(QString::fromUtf8(text), value);
}
