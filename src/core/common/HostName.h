#pragma once

#include <QString>

// A host name (letters, digits, "-" and "." in labels of 1 to 63 characters,
// at most 253 in all) or a dotted IPv4 address. A name of digits and dots
// only must be a valid IPv4 address: "300.1.1.1" is neither.
bool isHostNameOrIPv4(const QString& text);
