#include "core/lorawan/LoRaWANParGen.h"

#include "core/common/IntConv.h"
#include "core/common/XmlFile.h"

#include <QFileInfo>

namespace {
// Text of `name` under the first top-level node; false when it cannot be read.
bool readParGenElement(const QString& parGenFile, const char* name, QString& text)
{
    if (parGenFile.isEmpty() || !QFileInfo::exists(parGenFile))
        return false;
    pugi::xml_document doc;
    if (!loadXmlFile(parGenFile, doc))
        return false;
    const pugi::xml_node element = firstElement(doc).child(name);
    if (!element)
        return false;
    text = xmlText(element);
    return true;
}
} // namespace

bool Is_a_Master(const QString& parGenFile)
{
    QString mode;
    if (!readParGenElement(parGenFile, "LoRaWAN_Mode", mode))
        return true;
    return mode.toUpper() != QLatin1String("END NODE");
}

QStringList RX2_Choices(const QString& parGenFile)
{
    QString band;
    if (readParGenElement(parGenFile, "LoRaWAN_RF_Band", band) && band == QLatin1String("US915"))
        return {QStringLiteral("SF12BW500"), QStringLiteral("SF11BW500"), QStringLiteral("SF10BW500"),
                QStringLiteral("SF9BW500"),  QStringLiteral("SF8BW500"),  QStringLiteral("SF7BW500"),
                QString()};
    return {QStringLiteral("SF12BW125"), QStringLiteral("SF11BW125"), QStringLiteral("SF10BW125"),
            QStringLiteral("SF9BW125"),  QStringLiteral("SF8BW125"),  QStringLiteral("SF7BW125"),
            QStringLiteral("SF7BW250"),  QString()};
}

int Diagnostic_Position(const QString& parGenFile)
{
    QString text;
    return readParGenElement(parGenFile, "LoRaWAN_Diagostic_Position", text) ? StrToIntDef(text, 0) : 0;
}
