#include "core/comm/BandLists.h"

namespace bands {

const QStringList& names()
{
    static const QStringList list{QString::fromLatin1(kEU868), QString::fromLatin1(kUS915),
                                  QString::fromLatin1(kKR920), QString::fromLatin1(kAS923)};
    return list;
}

QStringList dataRates(const QString& band)
{
    // The tabs and the double blanks of the US915 numbers are part of the stored texts.
    if (band == QLatin1String(kEU868))
        return {
            QStringLiteral("0 -\tLoRa: SF12/125kHz 250 [bit/s]"),
            QStringLiteral("1 -\tLoRa: SF11/125kHz 440 [bit/s]"),
            QStringLiteral("2 -\tLoRa: SF10/125kHz 980 [bit/s]"),
            QStringLiteral("3 -\tLoRa: SF9/125kHz 1760 [bit/s]"),
            QStringLiteral("4 -\tLoRa: SF8/125kHz 3125 [bit/s]"),
            QStringLiteral("5 -\tLoRa: SF7/125kHz 5470 [bit/s]"),
            QStringLiteral("6 - LoRa: SF7/250kHz 11000 [bit/s]"),
            QStringLiteral("7 - FSK: 50kbps 50000 [bit/s]"),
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

QStringList rx2DataRates(const QString& band)
{
    if (band == QLatin1String(kEU868))
        return {QStringLiteral("SF12BW125"), QStringLiteral("SF11BW125"), QStringLiteral("SF10BW125"),
                QStringLiteral("SF9BW125"), QStringLiteral("SF8BW125"), QStringLiteral("SF7BW125"),
                QStringLiteral("SF7BW250")};
    if (band == QLatin1String(kUS915))
        return {QStringLiteral("SF12BW500"), QStringLiteral("SF11BW500"), QStringLiteral("SF10BW500"),
                QStringLiteral("SF9BW500"), QStringLiteral("SF8BW500"), QStringLiteral("SF7BW500")};
    if (band == QLatin1String(kKR920) || band == QLatin1String(kAS923))
        return {QStringLiteral("SF12BW125"), QStringLiteral("SF11BW125"), QStringLiteral("SF10BW125"),
                QStringLiteral("SF9BW125"), QStringLiteral("SF8BW125"), QStringLiteral("SF7BW125")};
    return {};
}

} // namespace bands
