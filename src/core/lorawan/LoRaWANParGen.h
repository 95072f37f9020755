#pragma once

#include "core/common/Status.h"

#include <QString>
#include <QStringList>
#include <pugixml.hpp>

// What the LoRaWAN editor takes from the project's communication settings file.
// Any reading problem gives gateway mode and the default RX2 list.

// False exactly when LoRaWAN_Mode, upper-cased, is "END NODE".
bool Is_a_Master(const QString& parGenFile);
// The same of a document already read.
bool Is_a_Master(const pugi::xml_document& parGen);

// The RX2 data-rate names for the project's RF band, ending with an empty item.
QStringList RX2_Choices(const QString& parGenFile);

// The diagnostic position as the image builder reads it: the integer
// conversion of LoRaWAN_Diagostic_Position, 0 when it cannot be read.
int Diagnostic_Position(const QString& parGenFile);

// What the data area map and the device lists take from the file.
struct LoRaWANModeSettings {
    bool master = true;
    int diagnosticPosition = 0;
};
// Read as the project checks read the file: a missing file gives gateway
// mode, but one that cannot be read (a folder, FIFO or device in its place,
// text that is not XML) is refused with its reason instead of taken for the
// defaults.
Status Read_LoRaWAN_Mode(const QString& parGenFile, LoRaWANModeSettings& out);
// The RF band as stored ("EU868", ...), and the US915 sub-band into `subBand`;
// empty when they cannot be read.
QString RF_Band(const QString& parGenFile, QString* subBand = nullptr);
