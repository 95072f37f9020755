#pragma once

#include "core/common/Status.h"
#include "core/lorawan/GatewayFileScan.h"

#include <QByteArray>
#include <QString>
#include <pugixml.hpp>

#include <optional>

class Catalogue;

// Why a project's files are refused: the file at fault and either the failed
// check (catalogue entry and its values) or the reason the file could not be read.
struct ProjectFault {
    QString file;
    std::optional<CheckFailure> check;
    QString readError;

    // The message for the user, on one line when `oneLine` is set.
    QString text(const Catalogue& texts, bool oneLine = false) const;
};

// Whether the folder is a configuration that can be built: Set Communication
// must have been saved, since the gateway cannot work on the defaults of a
// missing ParGen.xml. The fault names what to do; nothing when complete.
std::optional<ProjectFault> checkProjectComplete(const QString& projectDir);
inline constexpr int kErrSetCommunicationNotSaved = 1700;
inline constexpr int kErrNotAConfiguration = 1701;

// Runs the checks the two editors run on OK, on the files as they are on disk:
// ParGen.xml first, then LoRaWAN_Gateway.xml (in the mode ParGen.xml sets),
// after checkProjectComplete. A missing LoRaWAN_Gateway.xml holds no devices.
// Returns the first fault, or nothing when the project may be built.
std::optional<ProjectFault> checkProjectFiles(const QString& projectDir);

// The quick ways the part of LoRaWAN_Gateway.xml is decided, kept apart so
// that they can be held to the editor's reader and checks (in the mode given):
// Done when both would pass, Stopped when either would not, or Unsure. On the
// file's text as the editor writes it, and on any parsed document.
GatewayPassEnd gatewayTextPasses(QByteArray text, bool modeMaster);
GatewayPassEnd gatewayDocumentPasses(const pugi::xml_document& doc, bool modeMaster);
// The first fault of the file, as its reader and the checks of its devices find it.
std::optional<ProjectFault> checkGatewayFileModel(const QString& gatewayFile, bool modeMaster);
