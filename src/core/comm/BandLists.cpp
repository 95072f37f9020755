/*
 * Builds the band-dependent lists: band names in a fixed order, the data-rate texts of EU868 and
 * US915, and the RX2 rate names. A band's position in names() is the number rx2Rates takes, so
 * rx2DataRates turns a band name into that position and then into texts. All lists come from fixed
 * tables in the code.
 */
#include "core/comm/BandLists.h"

namespace bands {

const QStringList& names()
{
    // Built once on the first call. The order EU868, US915, KR920, AS923 gives the positions 0 to
    // 3 that rx2Rates switches on.
    static const QStringList list{QString::fromLatin1(kEU868), QString::fromLatin1(kUS915), QString::fromLatin1(kKR920),
                                  QString::fromLatin1(kAS923)};
    return list;
}

QStringList dataRates(const QString& band)
{
    // The tabs and the double blanks of the US915 numbers are part of the stored texts.
    if (band == QLatin1String(kEU868))
        return {
            QStringLiteral("0 -\tLoRa: SF12/125kHz 250 [bit/s]"), QStringLiteral("1 -\tLoRa: SF11/125kHz 440 [bit/s]"),
            QStringLiteral("2 -\tLoRa: SF10/125kHz 980 [bit/s]"), QStringLiteral("3 -\tLoRa: SF9/125kHz 1760 [bit/s]"),
            QStringLiteral("4 -\tLoRa: SF8/125kHz 3125 [bit/s]"), QStringLiteral("5 -\tLoRa: SF7/125kHz 5470 [bit/s]"),
            QStringLiteral("6 - LoRa: SF7/250kHz 11000 [bit/s]"), QStringLiteral("7 - FSK: 50kbps 50000 [bit/s]"),
        };
    if (band == QLatin1String(kUS915))
        return {
            QStringLiteral("0  -\tLoRa: SF10/125kHz 980 [bit/s]"),
            QStringLiteral("1  -\tLoRa: SF9/125kHz 1760 [bit/s]"),
            QStringLiteral("2  -\tLoRa: SF8/125kHz 3125 [bit/s]"),
            QStringLiteral("3  -\tLoRa: SF7/125kHz 5470 [bit/s]"),
            QStringLiteral("4  -\tLoRa: SF8/500kHz 12500 [bit/s]"),
            QStringLiteral("8  -\tLoRa: SF12/500kHz 980 [bit/s]"),
            QStringLiteral("9  -\tLoRa: SF11/500kHz 1760 [bit/s]"),
            QStringLiteral("10 - LoRa: SF10/500kHz 3900 [bit/s]"),
            QStringLiteral("11 - LoRa: SF9/500kHz 7000 [bit/s]"),
            QStringLiteral("12 - LoRa: SF8/500kHz 12500 [bit/s]"),
            QStringLiteral("13 - LoRa: SF7/500kHz 21900 [bit/s]"),
        };
    return {};
}

namespace {
constexpr const char* kRx2Eu[] = {"SF12BW125", "SF11BW125", "SF10BW125", "SF9BW125",
                                  "SF8BW125",  "SF7BW125",  "SF7BW250"};
constexpr const char* kRx2Us[] = {"SF12BW500", "SF11BW500", "SF10BW500", "SF9BW500", "SF8BW500", "SF7BW500"};
// KR920 and AS923: the EU868 list without its 250 kHz rate.
constexpr std::span<const char* const> kRx2Kr(kRx2Eu, 6);
} // namespace

Rx2Rates rx2Rates(int band)
{
    switch (band) {
    // The device numbers US915 RX2 rates from 8: SF12BW500 is 8 and SF7BW500 is 13.
    case 1: return {kRx2Us, 8};
    case 2:
    // KR920 and AS923 share the first six EU868 names, numbered 0 to 5, from SF12BW125 to
    // SF7BW125.
    case 3: return {kRx2Kr, 0};
    default: return {kRx2Eu, 0};
    }
}

QStringList rx2DataRates(const QString& band)
{
    // An unknown band gives -1 here and so an empty list, whereas rx2Rates alone would fall back
    // to EU868.
    const qsizetype position = names().indexOf(band);
    if (position < 0)
        return {};
    QStringList out;
    for (const char* name : rx2Rates(int(position)).names)
        out << QLatin1String(name);
    return out;
}

} // namespace bands
