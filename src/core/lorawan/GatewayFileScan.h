#pragma once

#include "core/lorawan/GatewayFileNames.h"

#include <QtGlobal>
#include <pugixml.hpp>

class AttributeCursor;

// Passes over LoRaWAN_Gateway.xml that hand on each element's attribute
// values as UTF-8 where they lie, for readers that judge or convert values
// without building the editor's devices.

// Indexes of the values, in the order the editor writes the attributes.
struct GatewayValues {
    enum Device {
        Enable,
        DeviceEUI,
        JoinEUI,
        DeviceName,
        ActivationMethod,
        NetworkSessionKey,
        ApplicationSessionKey,
        ApplicationKey,
        DeviceAddress,
        Class,
        DiagTimeOut,
        RX2_Datarate,
        Mnemonic,
        kDevice
    };
    enum Uplink {
        UpEnable,
        UpPort,
        UpStartTest,
        UpLenTest,
        UpHexTest,
        UpValueTest,
        UpStartBit,
        UpNumberBits,
        UpPositionBit,
        UpMnemonic,
        kUplink
    };
    enum Downlink {
        DownEnable,
        DownPort,
        DownStartBit,
        DownNumberBits,
        DownOnChange,
        DownOnCommand,
        DownOnTimer,
        DownTime,
        DownPositionBit,
        DownMnemonic,
        kDownlink
    };
    // Room for the values of either kind of rule.
    static constexpr int kRule = int(kUplink) > int(kDownlink) ? int(kUplink) : int(kDownlink);

    // The attribute names, by index.
    static constexpr const char* kDeviceNames[kDevice] = {gw::Enable,
                                                          gw::DeviceEUI,
                                                          gw::JoinEUI,
                                                          gw::DeviceName,
                                                          gw::ActivationMethod,
                                                          gw::NetworkSessionKey,
                                                          gw::ApplicationSessionKey,
                                                          gw::ApplicationKey,
                                                          gw::DeviceAddress,
                                                          gw::Class,
                                                          gw::DiagTimeOut,
                                                          gw::RX2_Datarate,
                                                          gw::Mnemonic};
    static constexpr const char* kUplinkNames[kUplink] = {gw::Enable,      gw::Port,      gw::StartTest, gw::LenTest,
                                                          gw::HexTest,     gw::ValueTest, gw::StartBit,  gw::NumberBits,
                                                          gw::PositionBit, gw::Mnemonic};
    static constexpr const char* kDownlinkNames[kDownlink] = {
        gw::Enable,    gw::Port,    gw::StartBit, gw::NumberBits,  gw::OnChange,
        gw::OnCommand, gw::OnTimer, gw::Time,     gw::PositionBit, gw::Mnemonic};

    // Whether every value the editor's reader requires of a device, or of a
    // rule of its kind, is present.
    static bool deviceComplete(const char* const* values);
    static bool ruleComplete(bool downlink, const char* const* values);

    // The values of element `e` named by `names`, found by name as the
    // editor's reader finds them (the first of equal names); null when missing.
    static void lookUp(AttributeCursor& cursor, pugi::xml_node e, const char* const* names, int count,
                       const char** out);
};

// Each device in file order, numbered from 1, then its uplink and downlink
// rules, each list numbered from 1. A value is null when its attribute is
// missing. Returning false stops the pass.
class GatewayVisitor {
public:
    virtual ~GatewayVisitor() = default;
    virtual bool device(int number, const char* const* values) = 0;
    virtual bool rule(bool downlink, int number, const char* const* values) = 0;
};

// A visitor that takes only what the editor's reader would load: in END NODE
// mode device 1 alone (the others are only counted). It stops where that
// reader would refuse the file (more devices or rules than the editor holds,
// a required value missing), so that the reader decides and words the fault.
class LoadableGatewayVisitor : public GatewayVisitor {
public:
    explicit LoadableGatewayVisitor(bool modeMaster)
        : m_modeMaster(modeMaster)
    {
    }
    bool device(int number, const char* const* values) final;
    bool rule(bool downlink, int number, const char* const* values) final;

protected:
    // Each device and rule the editor would load, with every required value.
    virtual bool loadDevice(int number, const char* const* values) = 0;
    virtual bool loadRule(bool downlink, int number, const char* const* values) = 0;
    bool modeMaster() const { return m_modeMaster; }

private:
    bool m_modeMaster;
    bool m_skip = false;
};

enum class GatewayPassEnd {
    Done,    // every device and rule was handed on
    Stopped, // the visitor stopped it
    Unsure,  // the file is not in the form this pass reads: the editor's reader decides
};

// The file's bytes exactly as the editor writes them: no blanks between
// elements, every attribute in its place and order, no character references
// and no byte a parser would change. Values are cut out in place (the text is
// changed) and are what a parser would give; any other text is Unsure.
GatewayPassEnd scanGatewayText(char* text, qsizetype size, GatewayVisitor& visit);

// A parsed document in any form: values found by name as the editor's reader
// finds them. Unsure when the root, the device list or a device's rule lists
// are missing.
GatewayPassEnd walkGatewayDocument(const pugi::xml_document& doc, GatewayVisitor& visit);
