/*
 * Helpers that build project folders and XML text for the image builder tests. ProjectFixture owns
 * a QTemporaryDir and writes the par-gen and gateway files there as UTF-8, wrapping the child
 * markup a caller passes in the root elements and a closing version comment. The free functions
 * make that markup: escaped elements, devices with uplink and downlink rule lists, full attribute
 * sets, and an editor that sets or removes one attribute. le and u32At write and read
 * little-endian integers.
 */
#pragma once

#include "core/common/ProjectLayout.h"
#include "core/image/ImageBuilder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A throw-away project folder with the two project files written the way the
// editors write them: root element first, version comment after it.
class ProjectFixture {
public:
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    QString parGenFile() const { return file(ProjectLayout::parGenFileName()); }
    QString gatewayFile() const { return file(ProjectLayout::loRaWANGatewayFileName()); }

    // `elements` are the children of the root, e.g. "<Ethernet_IP4>7</Ethernet_IP4>".
    void writeParGen(const QString& elements) const
    {
        write(parGenFile(),
              QStringLiteral("<Par_Gen>") + elements + QStringLiteral("</Par_Gen><!--SW_VERSION = 1.001-->"));
    }
    // `devices` are the LoRaWAN_Device elements.
    void writeGateway(const QString& devices) const
    {
        write(gatewayFile(),
              QStringLiteral("<LoRaWAN_Gateway><LoRaWAN_Devices_List>") + devices
                  + QStringLiteral("</LoRaWAN_Devices_List></LoRaWAN_Gateway><!--SW_VERSION = 1.001-->"));
    }
    // Open failures are ignored, so a bad path shows only when the file is read later; Truncate
    // drops any earlier content.
    static void write(const QString& path, const QString& text)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text.toUtf8());
    }

private:
    // Removed with its contents when the fixture is destroyed, so paths from path() and file() are
    // valid only while the fixture lives.
    QTemporaryDir m_dir;
};

inline QString element(const char* name, const QString& text)
{
    // toHtmlEscaped turns <, >, & and " into entities, e.g. element("A", "x<y") gives
    // <A>x&lt;y</A>.
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), text.toHtmlEscaped());
}

// A device element with its rule lists.
inline QString deviceXml(const QString& attributes, const QString& uplinks = QString(),
                         const QString& downlinks = QString())
{
    // The arguments go in unescaped: attributes must already be name="value" pairs and the rule
    // lists ready-made Rule elements; the empty defaults give empty rule lists.
    return QStringLiteral("<LoRaWAN_Device %1><LoRaWAN_Rules><LoRaWAN_UpLink_Rules>%2</LoRaWAN_UpLink_Rules>"
                          "<LoRaWAN_DownLink_Rules>%3</LoRaWAN_DownLink_Rules></LoRaWAN_Rules></LoRaWAN_Device>")
        .arg(attributes, uplinks, downlinks);
}

// A device with every attribute the tests write, in a fixed order; rows change single values
// through withAttribute.
inline QString fullDeviceAttributes()
{
    return QStringLiteral(
        "Enable=\"Y\" DeviceEUI=\"0011223344556677\" JoinEUI=\"8899AABBCCDDEEFF\" DeviceName=\"Meter\" "
        "ActivationMethod=\"Activation by Personalization [ABP]\" NetworkSessionKey=\"000102030405060708090A0B0C0D0E0F\" "
        "ApplicationSessionKey=\"101112131415161718191A1B1C1D1E1F\" ApplicationKey=\"\" DeviceAddress=\"26011F3A\" "
        "Class=\"A\" DiagTimeOut=\"5000\" RX2_Datarate=\"\" Mnemonic=\"\"");
}

// `attributes` with the attribute `name` set to `value` (added when absent),
// or removed when `value` is null.
inline QString withAttribute(const QString& attributes, const QString& name, const QString& value)
{
    // Only name="value" pairs with double quotes and word-character names match; any other text in
    // attributes is left out of the result.
    static const QRegularExpression pair(QStringLiteral("(\\w+)=\"([^\"]*)\""));
    QStringList out;
    bool found = false;
    for (const QRegularExpressionMatch& m : pair.globalMatch(attributes)) {
        // Every pair with that name is replaced or dropped, not only the first, e.g. name Port
        // with value "5" turns Port="2" into Port="5".
        if (m.captured(1) != name) {
            out << m.captured(0);
            continue;
        }
        found = true;
        if (!value.isNull())
            out << QStringLiteral("%1=\"%2\"").arg(name, value.toHtmlEscaped());
    }
    // A new attribute goes at the end; a null value for an absent name changes only the spacing,
    // since the pairs are joined again with single spaces.
    if (!found && !value.isNull())
        out << QStringLiteral("%1=\"%2\"").arg(name, value.toHtmlEscaped());
    return out.join(QLatin1Char(' '));
}

inline QString uplinkXml(const QString& attributes) { return QStringLiteral("<Rule %1/>").arg(attributes); }

inline QString fullUplinkAttributes()
{
    return QStringLiteral("Enable=\"Y\" Port=\"2\" StartTest=\"\" LenTest=\"\" HexTest=\"N\" ValueTest=\"\" "
                          "StartBit=\"0\" NumberBits=\"4\" PositionBit=\"10\" Mnemonic=\"\"");
}

inline QString fullDownlinkAttributes()
{
    return QStringLiteral("Enable=\"Y\" Port=\"3\" StartBit=\"1\" NumberBits=\"2\" OnChange=\"Y\" OnCommand=\"N\" "
                          "OnTimer=\"N\" Time=\"1000\" PositionBit=\"20\" Mnemonic=\"\"");
}

// Little-endian bytes of a number.
inline QByteArray le(quint64 value, int width)
{
    // Byte i takes bits 8i to 8i+7 of value, e.g. le(0x1234, 3) gives the bytes 34 12 00.
    QByteArray b(width, '\0');
    for (int i = 0; i < width; ++i)
        b[i] = static_cast<char>(value >> (8 * i));
    return b;
}

inline quint32 u32At(const QByteArray& bytes, int offset)
{
    quint32 v = 0;
    // Reads the four bytes from offset with the last one first, so the byte at offset ends lowest:
    // bytes 34 12 00 00 give 0x1234; offset must leave four bytes in range for at().
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<quint8>(bytes.at(offset + i));
    return v;
}
