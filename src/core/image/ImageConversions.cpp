#include "core/image/ImageConversions.h"

#include <array>

QByteArray narrowText(QStringView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(text.at(i).unicode() & 0xFF);
    return out;
}

namespace {
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// Each pair is read as the integer conversion reads "0x" + pair: anything but
// two hexadecimal digits fails and gives 0.
uint8_t pairValue(QChar hi, QChar lo)
{
    const int h = hexDigit(hi);
    const int l = hexDigit(lo);
    return h >= 0 && l >= 0 ? static_cast<uint8_t>(h * 16 + l) : 0;
}

template <bool Reversed>
bool convertHex(QStringView text, int digits, uint8_t* out)
{
    if (text.size() > digits)
        return false;
    const qsizetype pad = digits - text.size();
    const auto at = [&](qsizetype i) { return i < pad ? QLatin1Char('0') : text.at(i - pad); };
    const int bytes = digits / 2;
    for (int k = 0; k < bytes; ++k) {
        const uint8_t v = pairValue(at(2 * k), at(2 * k + 1));
        out[Reversed ? bytes - 1 - k : k] = v;
    }
    return true;
}
} // namespace

bool hexToBytes(QStringView text, int digits, uint8_t* out)
{
    return convertHex<false>(text, digits, out);
}

bool hexToBytesReversed(QStringView text, int digits, uint8_t* out)
{
    return convertHex<true>(text, digits, out);
}

namespace {
template <typename View>
QByteArray hexTest(View text)
{
    const qsizetype pad = text.size() % 2;
    const auto at = [&](qsizetype i) { return i < pad ? QChar(u'0') : QChar(text.at(i - pad)); };
    QByteArray out((text.size() + pad) / 2, '\0');
    for (qsizetype k = 0; k < out.size(); ++k)
        out[k] = static_cast<char>(pairValue(at(2 * k), at(2 * k + 1)));
    return out;
}
} // namespace

QByteArray hexTestBytes(QStringView text)
{
    return hexTest(text);
}

QByteArray hexTestBytes(QLatin1StringView text)
{
    return hexTest(text);
}

namespace {
struct DataRateRow {
    const char* name;
    int eu;  // EU868 and unknown bands
    int us;  // US915
    int kr;  // KR920 and AS923
};
constexpr int kNoRate = -1;
// One table, read by name when building and by index when inspecting.
constexpr std::array<DataRateRow, 13> kDataRates = {{
    {"SF12BW125", 0, kNoRate, 0},
    {"SF11BW125", 1, kNoRate, 1},
    {"SF10BW125", 2, kNoRate, 2},
    {"SF9BW125", 3, kNoRate, 3},
    {"SF8BW125", 4, kNoRate, 4},
    {"SF7BW125", 5, kNoRate, 5},
    {"SF7BW250", 6, kNoRate, kNoRate},
    {"SF12BW500", kNoRate, 8, kNoRate},
    {"SF11BW500", kNoRate, 9, kNoRate},
    {"SF10BW500", kNoRate, 10, kNoRate},
    {"SF9BW500", kNoRate, 11, kNoRate},
    {"SF8BW500", kNoRate, 12, kNoRate},
    {"SF7BW500", kNoRate, 13, kNoRate},
}};

int rateOfBand(const DataRateRow& r, int band)
{
    return band == 1 ? r.us : (band == 2 || band == 3) ? r.kr : r.eu;
}
} // namespace

int dataRateIndex(const QString& text, int band, int def)
{
    const QString key = text.trimmed().toUpper();
    for (const DataRateRow& r : kDataRates) {
        if (key != QLatin1String(r.name))
            continue;
        const int v = rateOfBand(r, band);
        return v == kNoRate ? def : v;
    }
    return def;
}

QString dataRateName(int index, int band)
{
    for (const DataRateRow& r : kDataRates)
        if (rateOfBand(r, band) == index)
            return QLatin1String(r.name);
    return QString();
}

bool isYes(const QString& text)
{
    return text.trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
}

bool isYes(const char* utf8)
{
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (*utf8 && blank(*utf8))
        ++utf8;
    if (*utf8 != 'Y' && *utf8 != 'y')
        return false;
    ++utf8;
    while (*utf8 && blank(*utf8))
        ++utf8;
    return *utf8 == '\0';
}
