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
// Whole sentences, their values as %1, %2… in the order the English gives them.
inline constexpr int kUpdateFailed = 1964;             // reason
inline constexpr int kNoAnswerAfter = 1978;            // address, port, what was asked, transmissions
inline constexpr int kNoAnswerSilent = 1979;           // address, port, what was asked, seconds
inline constexpr int kRefused = 1980;                  // what was asked, the device's status
inline constexpr int kNoBootApplication = 1981;        // address, boot ports, application port that answered
inline constexpr int kNoBootNorApplication = 1982;     // address, boot ports, application port
inline constexpr int kFileEmpty = 1983;                // file
inline constexpr int kWriteAcknowledgedWrongly = 1984; // address in memory
inline constexpr int kReadAnsweredWrongly = 1985;      // address in memory
inline constexpr int kReadBackMismatch = 1986;         // address in memory, written, read
// What was asked of the device, inside the sentences above.
inline constexpr int kJumpToApplication = 1987;
inline constexpr int kProtectionCode = 1988;
inline constexpr int kOperationStart = 1989;
inline constexpr int kOperationEnd = 1990;
inline constexpr int kCommandAt = 1991;      // address in memory
inline constexpr int kInternalDataAt = 1992; // address in memory
inline constexpr int kWriteAt = 1993;        // address in memory
inline constexpr int kReadAt = 1994;         // address in memory
// The device's status words, in the order of its status codes from 0.
inline constexpr int kStatusOk = 1995;
inline constexpr int kStatusNotInBoot = 1996;
inline constexpr int kStatusLocked = 1997;
inline constexpr int kStatusOutOfRange = 1998;
inline constexpr int kStatusNoOperation = 1999;
inline constexpr int kStatusVerifyFailed = 2180;
inline constexpr int kStatusParamChecksum = 2181;
inline constexpr int kStatusBadRequest = 2182;
inline constexpr int kStatusUnknownSession = 2183;
inline constexpr int kStatusOther = 2184; // its code
} // namespace UpdaterText

// The updater's texts: the built-in English ones unless a language was loaded.
const Catalogue& updaterTexts();
QString updaterText(int entry);
// Takes `language` from the language folders of the configurator beside us,
// the user's own first; English stays where it cannot be read.
Status loadUpdaterLanguage(const QString& programFolder, const QString& language);
