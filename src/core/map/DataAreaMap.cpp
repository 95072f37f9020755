#include "core/map/DataAreaMap.h"

#include "core/common/IntConv.h"

#include <algorithm>

void MapRule::place(std::optional<int32_t> position, std::optional<int32_t> length)
{
    if (!position || !length || *position < 0 || *position >= DataAreaMap::kSize || *length < 1)
        return;
    first = *position;
    count = static_cast<int>(std::min<int64_t>(*length, DataAreaMap::kSize - *position));
}

namespace {
std::optional<int32_t> number(const QString& text)
{
    int32_t n = 0;
    return TryStrToInt(text, n) ? std::optional<int32_t>(n) : std::nullopt;
}
} // namespace

DataAreaMap::DataAreaMap()
    : m_writers(kSize)
    , m_readers(kSize)
    , m_inactive(kSize)
{
}

bool DataAreaMap::addDevice(QList<MapRule>& rules, int slot, const TDeviceLoRa& d, bool modeMaster)
{
    const bool deviceOn = d.FEnable || !modeMaster;
    for (const bool uplink : {true, false}) {
        const QList<TRuleLoRa>& list = uplink ? d.UpLinkRules : d.DownLinkRules;
        for (int k = 0; k < list.size(); ++k) {
            MapRule r;
            r.device = slot + 1;
            r.deviceName = d.FDeviceName;
            r.rule = k + 1;
            r.uplink = uplink;
            r.active = deviceOn && list[k].FEnable;
            r.mnemonic = list[k].FMnemonic;
            r.place(number(list[k].FPosBit), number(list[k].FNumBits));
            rules.append(std::move(r));
        }
    }
    return deviceOn;
}

DataAreaMap DataAreaMap::build(const LoRaDeviceList& list, bool modeMaster, int diagnosticPosition)
{
    QList<MapRule> rules;
    int devices = 0;
    const int slotCount = modeMaster ? list.size() : 1;
    for (int slot = 0; slot < slotCount; ++slot)
        if (list[slot].inUse())
            devices += addDevice(rules, slot, list[slot], modeMaster);
    return fromRules(std::move(rules), devices, diagnosticPosition);
}

DataAreaMap DataAreaMap::fromRules(QList<MapRule> rules, int devices, int diagnosticPosition)
{
    DataAreaMap map;
    map.m_rules = std::move(rules);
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
