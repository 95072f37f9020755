#pragma once

#include <QString>

#include <string>

// Appends `text` as a JSON string literal, quotes included, for documents
// written piece by piece. Plain printable ASCII, what nearly every value is,
// is copied as it is; anything else goes through the JSON classes.
void appendJsonString(std::string& out, const QString& text);
