#pragma once

#include <QString>

#include <array>

// Splits a dotted IPv4 address into its four parts, blanks around each part
// removed. False unless there are four parts and each is a decimal 0..255.
bool Split_IP_Address(const QString& text, std::array<QString, 4>& parts);

// One address part: decimal digits only, 0..255. Sets `value` on success.
bool parseDecimalOctet(const QString& part, int& value);
