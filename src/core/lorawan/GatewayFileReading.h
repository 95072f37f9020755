#pragma once

#include "core/common/Status.h"

#include <QString>
#include <pugixml.hpp>

// What every reader of LoRaWAN_Gateway.xml shares: where an error is, its
// wording, and the two flag tests. `file` is the file as a message names it.

struct GatewayPlace {
    int device = 0;                  // 1-based, 0: not in a device
    const char* direction = nullptr; // gw::Uplink or gw::Downlink while in a rule list
    int rule = 0;                    // 1-based
};

// "<file>: device 2, uplink rule 3: <what>"; the parts not set are left out.
Status gatewayError(const QString& file, const GatewayPlace& at, const QString& what);
Status missingGatewayAttribute(const QString& file, const GatewayPlace& at, const char* name);
// `parent` null: the root itself is missing.
Status missingGatewayElement(const QString& file, const GatewayPlace& at, const char* name, const char* parent);
Status tooManyGatewayDevices(const QString& file, qsizetype count);
// `at` names the device and the direction of the list.
Status tooManyGatewayRules(const QString& file, const GatewayPlace& at, qsizetype count);

// The device list under the root element, or the error naming what is missing.
Status gatewayDeviceList(const pugi::xml_document& doc, const QString& file, pugi::xml_node& list);

// A device's Enable counts only as stored: " Y" or "y" is not set.
bool isDeviceEnabled(const char* value);
// A rule's flags are forgiving: set when "Y" once trimmed and upper-cased.
bool isRuleFlagSet(const char* utf8);
