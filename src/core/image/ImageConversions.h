#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>

// Conversions shared by the readers of the device image builder.

// One byte per character: the low 8 bits of each UTF-16 code unit.
QByteArray narrowText(QStringView text);

// Hexadecimal texts of EUIs, keys and addresses. A text shorter than `digits`
// is padded with '0' in front; each pair of characters gives one byte (a pair
// that is not hexadecimal gives 0). `out` receives digits / 2 bytes.
// Returns false, writing nothing, when the text is longer than `digits`.
bool hexToBytes(QStringView text, int digits, uint8_t* out);
// The same with the first pair in the last byte: least significant byte first.
bool hexToBytesReversed(QStringView text, int digits, uint8_t* out);

// How the image holds an EUI, a key and a device address.
struct HexForm {
    int digits;
    bool reversed; // least significant byte first
};
inline constexpr HexForm kEuiHex{16, true};
inline constexpr HexForm kKeyHex{32, false};
inline constexpr HexForm kAddressHex{8, true};

// The text into `out` in `form`. Empty when it fits, else the fault, naming the
// value as `name`: `NAME "text" has more than N hexadecimal digits`.
QString hexValueInto(QLatin1StringView name, const QString& text, HexForm form, uint8_t* out);

// The test value of a rule written in hexadecimal: an odd-length text gets one
// '0' in front, then each pair gives one byte in text order.
QByteArray hexTestBytes(QStringView text);
// How many bytes a hexadecimal test value of `length` characters gives.
inline qsizetype hexTestSize(qsizetype length) { return (length + 1) / 2; }

// True when an activation method text, trimmed and upper-cased, names
// over-the-air activation.
bool isOtaaMethod(const QString& method);

// Index of a data-rate name ("SF9BW125"...) for a band (0 EU868, 1 US915,
// 2 KR920, 3 AS923, any other value as EU868); `def` when the band has no such name.
int dataRateIndex(const QString& text, int band, int def);
// The name of a data-rate index in a band; empty when the band has no such index.
QString dataRateName(int index, int band);
const char* dataRateText(int index, int band);
