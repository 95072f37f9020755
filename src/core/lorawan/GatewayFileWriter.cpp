#include "core/lorawan/GatewayFileWriter.h"

#include "core/app/AppState.h"
#include "core/common/TextPieces.h"
#include "core/lorawan/GatewayFileNames.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace {
// Printable ASCII that an attribute value holds as it is.
constexpr std::array<bool, 128> kPlain = [] {
    std::array<bool, 128> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[c] = c != '&' && c != '<' && c != '"';
    return plain;
}();

// The one writer of the file, by hand rather than a pugixml document save:
// it writes straight from the list a piece at a time, where building the
// document of the largest project first costs some 50 ms more, half of what
// the editor's OK may take. Its bytes are those of a pugixml save of the same
// values (the golden files of its test hold them).

// One byte of an attribute value as the file's readers expect it escaped;
// false at a NUL, where the value ends.
bool appendEscaped(std::string& out, char c)
{
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 || kPlain[b]) {
        out += c;
        return true;
    }
    switch (c) {
    case '\0': return false;
    case '&': out += "&amp;"; return true;
    case '<': out += "&lt;"; return true;
    case '"': out += "&quot;"; return true;
    default: break;
    }
    out += "&#";
    out += static_cast<char>('0' + b / 10);
    out += static_cast<char>('0' + b % 10);
    out += ';';
    return true;
}

void openTag(std::string& out, std::string_view name)
{
    out += '<';
    out += name;
}

void closeTag(std::string& out, std::string_view name)
{
    out += "</";
    out += name;
    out += '>';
}

// An element holding `children` of its own, or closed at once when there are none.
template <typename Children>
void element(std::string& out, std::string_view name, bool empty, Children children)
{
    openTag(out, name);
    if (empty) {
        out += "/>";
        return;
    }
    out += '>';
    children();
    closeTag(out, name);
}

// "Y" or "N": nothing to escape.
void flag(std::string& out, std::string_view name, bool set)
{
    out += ' ';
    out += name;
    out += "=\"";
    out += set ? gw::Yes : gw::No;
    out += '"';
}

void attribute(std::string& out, std::string_view name, const QString& value)
{
    out += ' ';
    out += name;
    out += "=\"";
    if (!appendAscii(out, value, [](char16_t c) { return c >= 0x80 || !kPlain[c]; })) {
        // Lone surrogates as QString converts them.
        const QByteArray utf8 = value.toUtf8();
        for (const char c : utf8)
            if (!appendEscaped(out, c))
                break;
    }
    out += '"';
}

void writeUplink(std::string& out, const TRuleLoRa& r)
{
    openTag(out, gw::Rule);
    flag(out, gw::Enable, r.FEnable);
    attribute(out, gw::Port, r.FPort);
    attribute(out, gw::StartTest, r.FStartTest);
    attribute(out, gw::LenTest, r.FLenTest);
    flag(out, gw::HexTest, r.FHexTest);
    attribute(out, gw::ValueTest, r.FValueTest);
    attribute(out, gw::StartBit, r.FStartBit);
    attribute(out, gw::NumberBits, r.FNumBits);
    attribute(out, gw::PositionBit, r.FPosBit);
    attribute(out, gw::Mnemonic, r.FMnemonic);
    out += "/>";
}

void writeDownlink(std::string& out, const TRuleLoRa& r)
{
    openTag(out, gw::Rule);
    flag(out, gw::Enable, r.FEnable);
    attribute(out, gw::Port, r.FPort);
    attribute(out, gw::StartBit, r.FStartBit);
    attribute(out, gw::NumberBits, r.FNumBits);
    flag(out, gw::OnChange, r.FOnChange);
    flag(out, gw::OnCommand, r.FOnCMD);
    flag(out, gw::OnTimer, r.FOnTimer);
    attribute(out, gw::Time, r.FTime);
    attribute(out, gw::PositionBit, r.FPosBit);
    attribute(out, gw::Mnemonic, r.FMnemonic);
    out += "/>";
}

void writeDevice(std::string& out, const TDeviceLoRa& d)
{
    openTag(out, gw::Device);
    flag(out, gw::Enable, d.FEnable);
    attribute(out, gw::DeviceEUI, d.FDeviceEUI);
    attribute(out, gw::JoinEUI, d.FJoinEUI);
    attribute(out, gw::DeviceName, d.FDeviceName);
    attribute(out, gw::ActivationMethod, d.FActMethod);
    attribute(out, gw::NetworkSessionKey, d.FNetSessKey);
    attribute(out, gw::ApplicationSessionKey, d.FAppSessKey);
    attribute(out, gw::ApplicationKey, d.FAppKey);
    attribute(out, gw::DeviceAddress, d.FDevAdd);
    attribute(out, gw::Class, d.FClassLoRa);
    attribute(out, gw::DiagTimeOut, d.FDiagTimeOut);
    attribute(out, gw::RX2_Datarate, d.FRX2Datarate);
    attribute(out, gw::Mnemonic, d.FMnemonic);
    out += '>';
    element(out, gw::Rules, false, [&] {
        element(out, gw::UpLink_Rules, d.UpLinkRules.isEmpty(), [&] {
            for (const TRuleLoRa& r : d.UpLinkRules)
                writeUplink(out, r);
        });
        element(out, gw::DownLink_Rules, d.DownLinkRules.isEmpty(), [&] {
            for (const TRuleLoRa& r : d.DownLinkRules)
                writeDownlink(out, r);
        });
    });
    closeTag(out, gw::Device);
}
} // namespace

void writeGatewayFile(const LoRaDeviceList& list, const FilePieceWriter& write)
{
    bool ok = true;
    // After a failed write the rest is still made, but goes nowhere.
    TextPieces pieces([&](QByteArrayView piece) { ok = ok && write(piece); });
    std::string& out = pieces.text();
    openTag(out, gw::Root);
    out += '>';
    const bool none = std::none_of(list.begin(), list.end(), [](const TDeviceLoRa& d) { return d.inUse(); });
    element(out, gw::Devices_List, none, [&] {
        // Every device in use, gaps skipped: a gap must not lose the devices after it.
        for (const TDeviceLoRa& d : list) {
            if (d.inUse())
                writeDevice(out, d);
            pieces.mayFlush();
        }
    });
    closeTag(out, gw::Root);
    out += "<!--";
    out += projectFileVersionComment().toStdString();
    out += "-->";
    pieces.flush();
}
