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

template <bool Reversed, typename View>
bool convertHex(View text, int digits, uint8_t* out)
{
    if (text.size() > digits)
        return false;
    const qsizetype pad = digits - text.size();
    const auto at = [&](qsizetype i) { return i < pad ? QChar(u'0') : QChar(text.at(i - pad)); };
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

namespace {
template <typename View>
void hexTest(View text, char* out)
{
    const qsizetype pad = text.size() % 2;
    const auto at = [&](qsizetype i) { return i < pad ? QChar(u'0') : QChar(text.at(i - pad)); };
    for (qsizetype k = 0; k < hexTestSize(text.size()); ++k)
        out[k] = static_cast<char>(pairValue(at(2 * k), at(2 * k + 1)));
}

template <typename View>
QByteArray hexTest(View text)
{
    QByteArray out(hexTestSize(text.size()), '\0');
    hexTest(text, out.data());
    return out;
}
} // namespace

QByteArray hexTestBytes(QStringView text) { return hexTest(text); }

QByteArray hexTestBytes(QLatin1StringView text) { return hexTest(text); }

void hexTestBytes(QLatin1StringView text, char* out) { hexTest(text, out); }

int dataRateIndex(const QString& text, int band, int def)
{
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
    static const QString otaa = QString::fromLatin1(kActMethodOTAA).toUpper();
    return method.trimmed().toUpper() == otaa;
}

namespace {
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// `utf8` (`size` bytes) trimmed and upper-cased equals `upper`; only for ASCII
// text, which is trimmed and upper-cased here exactly as the editor's text would be.
bool asciiEqualsUpper(const char* utf8, qsizetype size, const char* upper)
{
    const char* end = utf8 + size;
    while (utf8 < end && isBlank(*utf8))
        ++utf8;
    while (end > utf8 && isBlank(end[-1]))
        --end;
    for (; utf8 < end; ++utf8, ++upper) {
        const char c = *utf8 >= 'a' && *utf8 <= 'z' ? char(*utf8 - 'a' + 'A') : *utf8;
        if (c != *upper)
            return false;
    }
    return *upper == 0;
}
} // namespace

qsizetype asciiLength(const char* utf8)
{
    qsizetype n = 0;
    for (; utf8[n]; ++n)
        if (static_cast<unsigned char>(utf8[n]) >= 0x80)
            return -1;
    return n;
}

QString hexValueInto(const char* name, const char* utf8, HexForm form, uint8_t* out)
{
    if (const qsizetype n = asciiLength(utf8); n >= 0) {
        const QLatin1StringView text(utf8, n);
        if (form.reversed ? convertHex<true>(text, form.digits, out) : convertHex<false>(text, form.digits, out))
            return {};
    }
    return hexValueInto(QLatin1StringView(name), QString::fromUtf8(utf8), form, out);
}

QByteArray narrowText(const char* utf8, qsizetype count)
{
    if (const qsizetype n = asciiLength(utf8); n >= 0)
        return QByteArray(utf8, std::min(count, n));
    return narrowText(QStringView(QString::fromUtf8(utf8)).left(count));
}

bool isOtaaMethod(const char* utf8)
{
    static const QByteArray otaa = QByteArray(kActMethodOTAA).toUpper();
    if (const qsizetype n = asciiLength(utf8); n >= 0)
        return asciiEqualsUpper(utf8, n, otaa.constData());
    return isOtaaMethod(QString::fromUtf8(utf8));
}

int dataRateIndex(const char* utf8, int band, int def)
{
    const qsizetype n = asciiLength(utf8);
    if (n < 0)
        return dataRateIndex(QString::fromUtf8(utf8), band, def);
    const bands::Rx2Rates rates = bands::rx2Rates(band);
    for (size_t i = 0; i < rates.names.size(); ++i)
        if (asciiEqualsUpper(utf8, n, rates.names[i]))
            return rates.firstIndex + int(i);
    return def;
}
