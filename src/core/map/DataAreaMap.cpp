/*
 * Builds, for each byte of the data area, the lists of rules that write it, read it or would touch
 * it if enabled, then finds the runs of overlapping writers. build walks the device slots, and
 * addDevice turns each device's uplink and downlink rules into MapRules, clipped to the area by
 * place. fromRules then indexes the rules per byte with a counting sort, into one flat array for
 * each of the three kinds. findOverlaps runs last, because it needs both the writers and the
 * diagnostic block.
 */
#include "core/map/DataAreaMap.h"

#include "core/common/IntConv.h"

#include <algorithm>

void MapRule::place(std::optional<int32_t> position, std::optional<int32_t> length)
{
    // A missing, negative or out-of-area position, or a length below 1, leaves first and count
    // unchanged, so a fresh rule keeps count 0 and touches no byte.
    if (!position || !length || *position < 0 || *position >= DataAreaMap::kSize || *length < 1)
        return;
    first = *position;
    // Clipped to the end of the area: position 1530 with length 20 gives count 6.
    count = static_cast<int>(std::min<int64_t>(*length, DataAreaMap::kSize - *position));
}

namespace {
std::optional<int32_t> number(const QString& text)
{
    int32_t n = 0;
    // Empty when TryStrToInt rejects the text, so an unreadable field becomes an unusable
    // placement.
    return TryStrToInt(text, n) ? std::optional<int32_t>(n) : std::nullopt;
}
} // namespace

std::span<const int> DataAreaMap::byRule(Kind kind, int byte) const
{
    const std::vector<int>& start = m_start[kind];
    // Only a default-constructed map has no index; every byte then has empty lists. Otherwise
    // `byte` must lie in 0..kSize-1, because start[b + 1] is read.
    if (start.empty())
        return {};
    const auto b = static_cast<size_t>(byte);
    return std::span<const int>(m_rulesOf[kind])
        .subspan(static_cast<size_t>(start[b]), static_cast<size_t>(start[b + 1] - start[b]));
}

bool DataAreaMap::addDevice(QList<MapRule>& rules, int slot, const TDeviceLoRa& d, bool modeMaster)
{
    // In END NODE mode the device's own enable flag is ignored, so its rules are active if they
    // are enabled themselves.
    const bool deviceOn = d.FEnable || !modeMaster;
    // Uplink rules come before downlink rules, and rule numbers restart at 1 for each direction.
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
    // In END NODE mode only slot 0 is looked at.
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
    // Counted first, then each rule's bytes placed in their block.
    for (int k = 0; k < kKinds; ++k)
        map.m_start[k].assign(kSize + 1, 0);
    // A disabled rule counts as inactive whatever its direction; active uplinks write and active
    // downlinks read.
    const auto kindOf = [](const MapRule& r) { return !r.active ? kInactive : r.uplink ? kWriters : kReaders; };
    for (const MapRule& r : map.m_rules)
        for (int b = r.first; b < r.first + r.count; ++b)
            ++map.m_start[kindOf(r)][static_cast<size_t>(b) + 1];
    for (int k = 0; k < kKinds; ++k) {
        std::vector<int>& start = map.m_start[k];
        for (size_t b = 1; b <= kSize; ++b)
            start[b] += start[b - 1];
        map.m_rulesOf[k].resize(static_cast<size_t>(start[kSize]));
    }
    // Fill cursors copied from start, so that start keeps the block offsets. Rules are visited in
    // index order, so each block comes out ascending.
    std::array<std::vector<int>, kKinds> next = map.m_start;
    for (int i = 0; i < map.m_rules.size(); ++i) {
        const MapRule& r = map.m_rules[i];
        const Kind k = kindOf(r);
        for (int b = r.first; b < r.first + r.count; ++b)
            map.m_rulesOf[k][static_cast<size_t>(next[k][static_cast<size_t>(b)]++)] = i;
    }
    if (diagnosticPosition >= 0 && diagnosticPosition < kSize) {
        map.m_diagFirst = diagnosticPosition;
        // One byte per device that is on, clipped to the area: position 1530 with 10 devices gives
        // 6 bytes, and no devices give 0.
        map.m_diagCount = std::min(devices * kDiagnosticBytesPerDevice, kSize - diagnosticPosition);
    }
    map.findOverlaps();
    return map;
}

void DataAreaMap::findOverlaps()
{
    // Bytes are scanned upward. A byte extends the last range only if it is adjacent and has the
    // same writers and diagnostic flag. For example, rules 0 and 2 on 4..9 with byte 7 diagnostic
    // give 4..6, 7..7 and 8..9.
    for (int b = 0; b < kSize; ++b) {
        if (!overlap(b))
            continue;
        const std::span<const int> w = writers(b);
        const QList<int> rules(w.begin(), w.end());
        const bool diag = diagnostic(b);
        if (!m_overlaps.isEmpty() && m_overlaps.last().last == b - 1 && m_overlaps.last().rules == rules
            && m_overlaps.last().diagnostic == diag)
            m_overlaps.last().last = b;
        else
            m_overlaps.append({b, b, rules, diag});
    }
}

int DataAreaMap::overlapBytes() const
{
    // Each overlapping byte lies in exactly one range, so this total equals summary().overlap.
    int n = 0;
    for (const MapOverlap& o : m_overlaps)
        n += o.last - o.first + 1;
    return n;
}

DataAreaMap::Summary DataAreaMap::summary() const
{
    Summary s;
    // Each category is counted on its own; used counts a byte once, however many categories it
    // falls into.
    for (int b = 0; b < kSize; ++b) {
        const bool w = !writers(b).empty();
        const bool r = !readers(b).empty();
        s.written += w;
        s.read += r;
        s.both += w && r;
        s.overlap += overlap(b);
        s.diagnostic += diagnostic(b);
        s.used += w || r || diagnostic(b);
    }
    return s;
}
