#pragma once

#include "core/common/Status.h"
#include "core/image/LoRaWANParameterSet.h"

#include <QByteArray>
#include <QStringList>
#include <cstdint>

// The packet forwarder's JSON configuration (with C comments) for the band,
// the US915 sub-band, the network type and the network-server connection.
// Fails, naming the element, when a port or the keep-alive interval is not a
// decimal number: the gateway could not parse the document.
Status Forwarder_Config_Lines(const TLoRaWAN_ParGen& par, uint8_t subBand, QStringList& lines);

// The form stored in the image: each line one byte per character followed by
// LF, then one zero byte.
QByteArray storedConfig(const QStringList& lines);

// A text as the content of a JSON string (without the quotes); everything
// outside printable ASCII is escaped so that narrowing cannot alter it.
QString jsonEscaped(const QString& text);
