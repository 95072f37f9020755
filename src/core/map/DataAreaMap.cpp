#include "core/map/DataAreaMap.h"

#include "core/common/IntConv.h"

#include <algorithm>

namespace {
// The bytes of the area a rule touches, clipped to the area; nothing when its
// position or length is not a usable number (the checks report those).
void placeRule(MapRule& r, const TRuleLoRa& rule)
{
    int32_t pos = 0;
    int32_t num = 0;
    if (!TryStrToInt(rule.FPosBit, pos) || !TryStrToInt(rule.FNumBits, num) || pos < 0 || pos >= DataAreaMap::kSize
        || num < 1)
        return;
    r.first = pos;
    r.count = static_cast<int>(std::min<int64_t>(num, DataAreaMap::kSize - pos));
}
} // namespace

DataAreaMap::DataAreaMap()
    : m_writers(kSize)
    , m_readers(kSize)
    , m_inactive(kSize)
{
}

DataAreaMap DataAreaMap::build(const LoRaDeviceList& list, bool modeMaster, int diagnosticPosition)
{
    DataAreaMap map;
    int devices = 0;
    const int slotCount = modeMaster ? list.size() : 1;
    for (int slot = 0; slot < slotCount; ++slot) {
        const TDeviceLoRa& d = list[slot];
        if (!d.inUse())
            continue;
        const bool deviceOn = d.FEnable || !modeMaster;
        if (deviceOn)
            ++devices;
        for (const bool uplink : {true, false}) {
            const QList<TRuleLoRa>& rules = uplink ? d.UpLinkRules : d.DownLinkRules;
            for (int k = 0; k < rules.size(); ++k) {
                MapRule r;
                r.device = slot + 1;
                r.deviceName = d.FDeviceName;
                r.rule = k + 1;
                r.uplink = uplink;
                r.active = deviceOn && rules[k].FEnable;
                r.mnemonic = rules[k].FMnemonic;
                placeRule(r, rules[k]);
                map.m_rules.append(std::move(r));
            }
        }
    }
    // Counted first, so that each byte's lists are allocated once.
    std::vector<int> counts[3];
    for (auto& c : counts)
        c.assign(kSize, 0);
    const auto listOf = [](const MapRule& r) { return !r.active ? 2 : r.uplink ? 0 : 1; };
    for (const MapRule& r : map.m_rules)
        for (int b = r.first; b < r.first + r.count; ++b)
            ++counts[listOf(r)][static_cast<size_t>(b)];
    std::vector<std::vector<int>>* lists[3] = {&map.m_writers, &map.m_readers, &map.m_inactive};
    for (int l = 0; l < 3; ++l)
        for (size_t b = 0; b < kSize; ++b)
            (*lists[l])[b].reserve(static_cast<size_t>(counts[l][b]));
    for (int i = 0; i < map.m_rules.size(); ++i) {
        const MapRule& r = map.m_rules[i];
        auto& target = *lists[listOf(r)];
        for (int b = r.first; b < r.first + r.count; ++b)
            target[static_cast<size_t>(b)].push_back(i);
    }
    if (diagnosticPosition >= 0 && diagnosticPosition < kSize) {
        map.m_diagFirst = diagnosticPosition;
        map.m_diagCount = std::min(devices * kDiagnosticBytesPerDevice, kSize - diagnosticPosition);
    }
    map.findOverlaps();
    return map;
}

void DataAreaMap::findOverlaps()
{
    for (int b = 0; b < kSize; ++b) {
        const std::vector<int>& w = writers(b);
        if (w.size() < 2)
            continue;
        const QList<int> rules(w.begin(), w.end());
        if (!m_overlaps.isEmpty() && m_overlaps.last().last == b - 1 && m_overlaps.last().rules == rules)
            m_overlaps.last().last = b;
        else
            m_overlaps.append({b, b, rules});
    }
}

int DataAreaMap::overlapBytes() const
{
    int n = 0;
    for (const MapOverlap& o : m_overlaps)
        n += o.last - o.first + 1;
    return n;
}

DataAreaMap::Summary DataAreaMap::summary() const
{
    Summary s;
    for (int b = 0; b < kSize; ++b) {
        const bool w = !writers(b).empty();
        const bool r = !readers(b).empty();
        s.written += w;
        s.read += r;
        s.both += w && r;
        s.overlap += writers(b).size() > 1;
        s.diagnostic += diagnostic(b);
        s.used += w || r || diagnostic(b);
    }
    return s;
}
