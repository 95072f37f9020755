#pragma once

#include "core/lorawan/LoRaDeviceList.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <span>
#include <vector>

// One rule as the data-area map sees it: who it is and which bytes it touches.
struct MapRule {
    int device = 0; // 1-based slot, as in the editor's messages
    QString deviceName;
    int rule = 0; // 1-based row in its table
    bool uplink = true;
    bool active = true; // the device and the rule are both enabled
    QString mnemonic;
    int first = 0; // first byte in the area
    int count = 0; // bytes inside the area; 0 when the position or length is unusable

    // The bytes of the area the rule touches, clipped to the area; none when
    // its position or length is missing or unusable (the checks report those).
    void place(std::optional<int32_t> position, std::optional<int32_t> length);

    bool operator==(const MapRule&) const = default;
};

// Bytes written by more than one active uplink rule, or by one inside the
// diagnostic block (the gateway writes there too), with the same rules all along.
struct MapOverlap {
    int first = 0;
    int last = 0;
    QList<int> rules; // indexes into DataAreaMap::rules()
    bool diagnostic = false;

    bool operator==(const MapOverlap&) const = default;
};

// Who writes and who reads each byte of the gateway's data area. Uplink rules
// store received bytes into the area, downlink rules send bytes taken from it.
class DataAreaMap {
public:
    static constexpr int kSize = 1536;
    // The gateway keeps one status byte per device of its table at the
    // diagnostic position.
    static constexpr int kDiagnosticBytesPerDevice = 1;

    struct Summary {
        int written = 0; // by at least one active uplink rule
        int read = 0;    // by at least one active downlink rule
        int both = 0;
        int overlap = 0;
        int diagnostic = 0;
        int used = 0; // written, read or diagnostic
    };

    // An empty map: no rules, nothing used.
    DataAreaMap() = default;

    // The map of the devices in use. In END NODE mode only device 1 counts and
    // its own enable flag is ignored, as the image does. A negative
    // `diagnosticPosition` means there is no diagnostic block.
    static DataAreaMap build(const LoRaDeviceList& list, bool modeMaster, int diagnosticPosition);
    // The same from rules already gathered, in slot order, and the number of
    // devices that are on.
    static DataAreaMap fromRules(QList<MapRule> rules, int devicesOn, int diagnosticPosition);
    // Gathers the rules of the device in `slot` (0-based), which is in use;
    // true when the device counts as on.
    static bool addDevice(QList<MapRule>& rules, int slot, const TDeviceLoRa& device, bool modeMaster);

    const QList<MapRule>& rules() const { return m_rules; }
    // Indexes into rules() of the active uplinks writing `byte`, the active
    // downlinks reading it, and the disabled rules that would touch it.
    std::span<const int> writers(int byte) const { return byRule(kWriters, byte); }
    std::span<const int> readers(int byte) const { return byRule(kReaders, byte); }
    std::span<const int> inactive(int byte) const { return byRule(kInactive, byte); }
    bool diagnostic(int byte) const { return byte >= m_diagFirst && byte < m_diagFirst + m_diagCount; }
    // Two writers of one byte: rules, or a rule and the diagnostic block.
    bool overlap(int byte) const
    {
        const size_t n = writers(byte).size();
        return n > 1 || (n == 1 && diagnostic(byte));
    }
    int diagnosticFirst() const { return m_diagFirst; }
    int diagnosticCount() const { return m_diagCount; }

    const QList<MapOverlap>& overlaps() const { return m_overlaps; }
    int overlapBytes() const;
    Summary summary() const;

private:
    enum Kind { kWriters, kReaders, kInactive, kKinds };
    std::span<const int> byRule(Kind kind, int byte) const;
    void findOverlaps();

    QList<MapRule> m_rules;
    // Each kind's rules of byte b are m_rulesOf[kind][m_start[kind][b] .. m_start[kind][b + 1]),
    // in rule order; one block per kind rather than a list per byte. Empty in an empty map.
    std::array<std::vector<int>, kKinds> m_start;
    std::array<std::vector<int>, kKinds> m_rulesOf;
    QList<MapOverlap> m_overlaps;
    int m_diagFirst = 0;
    int m_diagCount = 0;
};
