#pragma once

#include <QStringView>

// ASCII hexadecimal digits, either case: every key and EUI of a device list
// is judged by these, thousands of times per import or check.
bool isHexDigit(char16_t c);

struct HexScan {
    bool allHex = true;    // every unit is a hexadecimal digit (true for an empty text)
    bool anyLower = false; // of the units judged, one is a lower-case letter
};
// Stops at the first unit that is not a digit.
HexScan scanHexDigits(QStringView text);
