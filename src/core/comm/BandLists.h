#pragma once

#include <QString>
#include <QStringList>

#include <span>

// The radio bands and the lists that depend on them. The texts go into
// ParGen.xml as they stand and are never translated.
namespace bands {

inline constexpr const char* kEU868 = "EU868";
inline constexpr const char* kUS915 = "US915";
inline constexpr const char* kKR920 = "KR920";
inline constexpr const char* kAS923 = "AS923";

// "EU868", "US915", "KR920", "AS923".
const QStringList& names();
// The band's data-rate list; empty for any band other than EU868 and US915.
QStringList dataRates(const QString& band);
// The band's RX2 data-rate list; empty for an unknown band.
QStringList rx2DataRates(const QString& band);

// The RX2 data rates of a band as the device numbers them: names[i] is firstIndex + i.
struct Rx2Rates {
    std::span<const char* const> names;
    int firstIndex;
};
// By the band's position in names(); any other position counts as EU868.
Rx2Rates rx2Rates(int band);

} // namespace bands
