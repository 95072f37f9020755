#pragma once

#include "core/common/Status.h"

#include <QString>

class Catalogue;

// Catalogue entries the updater speaks from.
namespace UpdaterText {
inline constexpr int kCompleted = 1960;
inline constexpr int kClose = 1961;
inline constexpr int kStopping = 1962;
inline constexpr int kCancelled = 1963;
inline constexpr int kOperation = 1965;
inline constexpr int kBytesAt = 1966;
inline constexpr int kOperationFailed = 1967;
inline constexpr int kBootLoaderPort = 1968;
inline constexpr int kAskingApplication = 1969;
inline constexpr int kStartsApplication = 1970;
inline constexpr int kReadBackMatches = 1971;
inline constexpr int kProtocolVersion = 1972;
inline constexpr int kInFlight = 1973;
inline constexpr int kDatagramsSent = 1974;
inline constexpr int kSentAgain = 1975;
inline constexpr int kWindowTitle = 1976;
inline constexpr int kMatches = 1977;
} // namespace UpdaterText

// The updater's texts: the built-in English ones unless a language was loaded.
const Catalogue& updaterTexts();
QString updaterText(int entry);
// Takes `language` from the language folders of the configurator beside us,
// the user's own first; English stays where it cannot be read.
Status loadUpdaterLanguage(const QString& programFolder, const QString& language);
