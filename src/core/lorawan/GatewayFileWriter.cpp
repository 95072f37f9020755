#include "core/lorawan/GatewayFileWriter.h"

#include "core/app/AppState.h"
#include "core/lorawan/GatewayFileNames.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {
// Written straight into one buffer: a document of a thousand devices first
// built in memory costs more than the text itself (mostly fresh pages).
class XmlOut {
public:
    explicit XmlOut(qsizetype expected) { grow(expected); }

    // Room for `n` more bytes.
    void ensure(qsizetype n)
    {
        if (m_end - m_at < n)
            grow(n);
    }
    // The caller made room.
    void put(std::string_view s)
    {
        std::memcpy(m_at, s.data(), s.size());
        m_at += s.size();
    }
    void putChar(char c) { *m_at++ = c; }

    void open(std::string_view name)
    {
        ensure(static_cast<qsizetype>(name.size()) + 1);
        putChar('<');
        put(name);
    }
    void close(std::string_view name)
    {
        ensure(static_cast<qsizetype>(name.size()) + 3);
        put("</");
        put(name);
        putChar('>');
    }
    void text(std::string_view s)
    {
        ensure(static_cast<qsizetype>(s.size()));
        put(s);
    }
    // An element holding `children` of its own, or closed at once when there are none.
    template <typename Children>
    void element(std::string_view name, bool empty, Children children)
    {
        open(name);
        if (empty) {
            text("/>");
            return;
        }
        text(">");
        children();
        close(name);
    }

    // "Y" or "N": nothing to escape.
    void flag(std::string_view name, bool set)
    {
        const std::string_view value = set ? gw::Yes : gw::No;
        ensure(static_cast<qsizetype>(name.size() + value.size()) + 4);
        putChar(' ');
        put(name);
        put("=\"");
        put(value);
        putChar('"');
    }
    void attribute(std::string_view name, const QString& value)
    {
        // Each character takes at most 6 bytes ("&quot;"); UTF-16 units at most 3.
        ensure(static_cast<qsizetype>(name.size()) + 4 + 6 * value.size());
        putChar(' ');
        put(name);
        put("=\"");
        const char16_t* u = reinterpret_cast<const char16_t*>(value.constData());
        const char16_t* const end = u + value.size();
        for (; u != end && *u < 0x80; ++u)
            if (!escaped(static_cast<char>(*u)))
                break;
        if (u != end && *u >= 0x80) {
            // Rare: the rest as QString converts it, lone surrogates included.
            const QByteArray utf8 = QStringView(u, end).toUtf8();
            for (char c : utf8)
                if (!escaped(c))
                    break;
        }
        putChar('"');
    }

    QByteArray take()
    {
        m_bytes.truncate(m_at - m_bytes.constData());
        m_at = m_end = nullptr;
        return std::move(m_bytes);
    }

private:
    // One byte of an attribute value as the file's readers expect it escaped;
    // false at a NUL, where the value ends.
    bool escaped(char c)
    {
        switch (c) {
        case '\0': return false;
        case '&': put("&amp;"); return true;
        case '<': put("&lt;"); return true;
        case '"': put("&quot;"); return true;
        default: break;
        }
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20) {
            put("&#");
            putChar(static_cast<char>('0' + b / 10));
            putChar(static_cast<char>('0' + b % 10));
            putChar(';');
        } else {
            putChar(c);
        }
        return true;
    }

    void grow(qsizetype n)
    {
        const qsizetype used = m_at ? m_at - m_bytes.constData() : 0;
        // resize() leaves the new bytes as they are; only what is written is touched.
        m_bytes.resize(std::max(used + n, 2 * m_bytes.size()));
        m_at = m_bytes.data() + used;
        m_end = m_bytes.data() + m_bytes.size();
    }

    QByteArray m_bytes;
    char* m_at = nullptr;
    char* m_end = nullptr;
};

void writeUplink(XmlOut& out, const TRuleLoRa& r)
{
    out.open(gw::Rule);
    out.flag(gw::Enable, r.FEnable);
    out.attribute(gw::Port, r.FPort);
    out.attribute(gw::StartTest, r.FStartTest);
    out.attribute(gw::LenTest, r.FLenTest);
    out.flag(gw::HexTest, r.FHexTest);
    out.attribute(gw::ValueTest, r.FValueTest);
    out.attribute(gw::StartBit, r.FStartBit);
    out.attribute(gw::NumberBits, r.FNumBits);
    out.attribute(gw::PositionBit, r.FPosBit);
    out.attribute(gw::Mnemonic, r.FMnemonic);
    out.text("/>");
}

void writeDownlink(XmlOut& out, const TRuleLoRa& r)
{
    out.open(gw::Rule);
    out.flag(gw::Enable, r.FEnable);
    out.attribute(gw::Port, r.FPort);
    out.attribute(gw::StartBit, r.FStartBit);
    out.attribute(gw::NumberBits, r.FNumBits);
    out.flag(gw::OnChange, r.FOnChange);
    out.flag(gw::OnCommand, r.FOnCMD);
    out.flag(gw::OnTimer, r.FOnTimer);
    out.attribute(gw::Time, r.FTime);
    out.attribute(gw::PositionBit, r.FPosBit);
    out.attribute(gw::Mnemonic, r.FMnemonic);
    out.text("/>");
}

void writeDevice(XmlOut& out, const TDeviceLoRa& d)
{
    out.open(gw::Device);
    out.flag(gw::Enable, d.FEnable);
    out.attribute(gw::DeviceEUI, d.FDeviceEUI);
    out.attribute(gw::JoinEUI, d.FJoinEUI);
    out.attribute(gw::DeviceName, d.FDeviceName);
    out.attribute(gw::ActivationMethod, d.FActMethod);
    out.attribute(gw::NetworkSessionKey, d.FNetSessKey);
    out.attribute(gw::ApplicationSessionKey, d.FAppSessKey);
    out.attribute(gw::ApplicationKey, d.FAppKey);
    out.attribute(gw::DeviceAddress, d.FDevAdd);
    out.attribute(gw::Class, d.FClassLoRa);
    out.attribute(gw::DiagTimeOut, d.FDiagTimeOut);
    out.attribute(gw::RX2_Datarate, d.FRX2Datarate);
    out.attribute(gw::Mnemonic, d.FMnemonic);
    out.text(">");
    out.element(gw::Rules, false, [&] {
        out.element(gw::UpLink_Rules, d.UpLinkRules.isEmpty(), [&] {
            for (const TRuleLoRa& r : d.UpLinkRules)
                writeUplink(out, r);
        });
        out.element(gw::DownLink_Rules, d.DownLinkRules.isEmpty(), [&] {
            for (const TRuleLoRa& r : d.DownLinkRules)
                writeDownlink(out, r);
        });
    });
    out.close(gw::Device);
}
} // namespace

QByteArray gatewayFileBytes(const LoRaDeviceList& list)
{
    // About what a device with keys and a few rules takes; more is made room for as needed.
    qsizetype used = 0;
    qsizetype rules = 0;
    for (const TDeviceLoRa& d : list)
        if (d.inUse()) {
            ++used;
            rules += d.UpLinkRules.size() + d.DownLinkRules.size();
        }
    XmlOut out(256 + 640 * used + 256 * rules);
    out.open(gw::Root);
    out.text(">");
    out.element(gw::Devices_List, used == 0, [&] {
        // Every device in use, gaps skipped: a gap must not lose the devices after it.
        for (const TDeviceLoRa& d : list)
            if (d.inUse())
                writeDevice(out, d);
    });
    out.close(gw::Root);
    const QByteArray version = projectFileVersionComment();
    out.text("<!--");
    out.text(std::string_view(version.constData(), static_cast<size_t>(version.size())));
    out.text("-->");
    return out.take();
}
