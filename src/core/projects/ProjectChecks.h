#pragma once

#include "core/common/Status.h"
#include "core/lorawan/LoRaDeviceList.h"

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

// The files the checks ran on, as the editors' readers gave them: the image
// is compiled from these rather than from a second reading of the files.
struct CheckedFiles {
    pugi::xml_document parGen;
    LoRaDeviceList list;
    int fileDevices = 0; // device elements in the file; 0 without one
    bool modeMaster = true;
};

// Runs the checks the two editors run on OK, on the files as they are on disk:
// ParGen.xml first, then LoRaWAN_Gateway.xml (in the mode ParGen.xml sets),
// after checkProjectComplete. A missing LoRaWAN_Gateway.xml is checked as the editor would show it (defaults, or
// nothing). Returns the first fault, or nothing when the project may be built; then `files`, when given, holds what was
// read of them.
std::optional<ProjectFault> checkProjectFiles(const QString& projectDir, CheckedFiles* files = nullptr);
