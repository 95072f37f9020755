#include "core/lorawan/GatewayFileWriter.h"

#include "core/app/AppState.h"
#include "core/lorawan/GatewayFileNames.h"

#include <algorithm>
#include <array>
#include <cstring>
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
class XmlOut {
public:
    explicit XmlOut(const FilePieceWriter& write)
        : m_write(write)
    {
        grow(kPiece);
    }

    // Room for `n` more bytes.
    void ensure(qsizetype n)
    {
        if (m_end - m_at < n)
            makeRoom(n);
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
        for (; u != end; ++u) {
            const char16_t c = *u;
            if (c < 0x80 && kPlain[c]) {
                putChar(static_cast<char>(c));
            } else if (c >= 0x80) {
                // Rare: the rest as QString converts it, lone surrogates included.
                const QByteArray utf8 = QStringView(u, end).toUtf8();
                for (char b : utf8)
                    if (!escaped(b))
                        break;
                break;
            } else if (!escaped(static_cast<char>(c))) {
                break;
            }
        }
        putChar('"');
    }

    // Hands over what is left.
    void finish() { flush(); }

private:
    static constexpr qsizetype kPiece = 64 * 1024;

    // One byte of an attribute value as the file's readers expect it escaped;
    // false at a NUL, where the value ends.
    bool escaped(char c)
    {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 || kPlain[b]) {
            putChar(c);
            return true;
        }
        switch (c) {
        case '\0': return false;
        case '&': put("&amp;"); return true;
        case '<': put("&lt;"); return true;
        case '"': put("&quot;"); return true;
        default: break;
        }
        put("&#");
        putChar(static_cast<char>('0' + b / 10));
        putChar(static_cast<char>('0' + b % 10));
        putChar(';');
        return true;
    }

    void flush()
    {
        if (m_at == m_bytes.constData())
            return;
        // After a failed write the rest is still made, but goes nowhere.
        if (m_ok)
            m_ok = m_write(QByteArrayView(m_bytes.constData(), m_at - m_bytes.constData()));
        m_at = m_bytes.data();
    }
    void makeRoom(qsizetype n)
    {
        flush();
        if (m_end - m_at < n)
            grow(n); // a value longer than a piece
    }
    void grow(qsizetype n)
    {
        m_bytes.resize(std::max(n, kPiece));
        m_at = m_bytes.data();
        m_end = m_at + m_bytes.size();
    }

    const FilePieceWriter& m_write;
    bool m_ok = true;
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

void writeGatewayFile(const LoRaDeviceList& list, const FilePieceWriter& write)
{
    XmlOut out(write);
    out.open(gw::Root);
    out.text(">");
    const bool none = std::none_of(list.begin(), list.end(), [](const TDeviceLoRa& d) { return d.inUse(); });
    out.element(gw::Devices_List, none, [&] {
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
    out.finish();
}
