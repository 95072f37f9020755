/*
 * Converts editor texts into the byte forms the image stores: narrowed text, fixed-width hex
 * values in either byte order, hex test values, and data-rate names to band indexes and back. Hex
 * conversion goes through pairValue, so a bad pair only yields a zero byte; a fixed-width value
 * fails only when it is too long.
 */
#include "core/image/ImageConversions.h"

#include "core/comm/BandLists.h"
#include "core/common/IntConv.h"
#include "core/lorawan/DeviceLoRa.h"

#include <algorithm>
#include <array>
#include <cstring>

QByteArray narrowText(QStringView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(text.at(i).unicode() & 0xFF);
    return out;
}

namespace {
// Each pair is read as the integer conversion reads "0x" + pair: anything but
// two hexadecimal digits fails and gives 0.
uint8_t pairValue(QChar hi, QChar lo)
{
    const int h = hexDigitValue(hi.unicode());
    const int l = hexDigitValue(lo.unicode());
    return h >= 0 && l >= 0 ? static_cast<uint8_t>(h * 16 + l) : 0;
}

template <bool Reversed>
bool convertHex(QStringView text, int digits, uint8_t* out)
{
    // The length is checked before any write, so a failure leaves `out` unchanged.
    if (text.size() > digits)
        return false;
    const qsizetype pad = digits - text.size();
    // Missing leading digits read as '0': "1A2" with 8 digits has pad 5 and is read as "000001A2",
    // giving 00 00 01 A2, or A2 01 00 00 reversed.
    const auto at = [&](qsizetype i) { return i < pad ? QChar(u'0') : text.at(i - pad); };
    const int bytes = digits / 2;
    for (int k = 0; k < bytes; ++k) {
        const uint8_t v = pairValue(at(2 * k), at(2 * k + 1));
        out[Reversed ? bytes - 1 - k : k] = v;
    }
    return true;
}
} // namespace

bool hexToBytes(QStringView text, int digits, uint8_t* out) { return convertHex<false>(text, digits, out); }

bool hexToBytesReversed(QStringView text, int digits, uint8_t* out) { return convertHex<true>(text, digits, out); }

QByteArray hexTestBytes(QStringView text)
{
    const qsizetype pad = text.size() % 2;
    // An odd length gets one '0' in front: "ABC" reads as "0ABC" and gives 0A BC, two bytes as
    // hexTestSize(3) says.
    const auto at = [&](qsizetype i) { return i < pad ? QChar(u'0') : text.at(i - pad); };
    QByteArray out(hexTestSize(text.size()), '\0');
    for (qsizetype k = 0; k < out.size(); ++k)
        out[k] = static_cast<char>(pairValue(at(2 * k), at(2 * k + 1)));
    return out;
}

int dataRateIndex(const QString& text, int band, int def)
{
    // Trimmed and upper-cased, so " sf9bw125" matches "SF9BW125".
    const QString key = text.trimmed().toUpper();
    const bands::Rx2Rates rates = bands::rx2Rates(band);
    for (size_t i = 0; i < rates.names.size(); ++i)
        if (key == QLatin1String(rates.names[i]))
            return rates.firstIndex + int(i);
    return def;
}

const char* dataRateText(int index, int band)
{
    const bands::Rx2Rates rates = bands::rx2Rates(band);
    const int i = index - rates.firstIndex;
    // An index outside the band's table gives the empty text, which dataRateName turns into a null
    // QString.
    return i >= 0 && size_t(i) < rates.names.size() ? rates.names[size_t(i)] : "";
}

QString dataRateName(int index, int band)
{
    const char* name = dataRateText(index, band);
    return *name ? QString::fromLatin1(name) : QString();
}

QString hexValueInto(QLatin1StringView name, const QString& text, HexForm form, uint8_t* out)
{
    if (form.reversed ? hexToBytesReversed(text, form.digits, out) : hexToBytes(text, form.digits, out))
        return {};
    return QStringLiteral("%1 \"%2\" has more than %3 hexadecimal digits").arg(name, text).arg(form.digits);
}

bool isOtaaMethod(const QString& method)
{
    // Computed once, on the first call.
    static const QString otaa = QString::fromLatin1(kActMethodOTAA).toUpper();
    return method.trimmed().toUpper() == otaa;
}
