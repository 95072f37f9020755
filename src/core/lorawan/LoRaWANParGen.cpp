/*
 * Reads single elements of the project's communication settings XML. Each reader loads the file
 * through loadProjectXmlFile, keeping comments, and looks for a named element under the first
 * top-level node. Reading failures fall back to defaults: gateway mode, the EU868 list, position 0
 * or an empty band. Read_LoRaWAN_Mode is the exception: it returns a failed load. RF_Band loads
 * the file a second time when a sub-band is asked for.
 */
#include "core/lorawan/LoRaWANParGen.h"

#include "core/comm/BandLists.h"
#include "core/comm/ParGenElements.h"
#include "core/common/IntConv.h"
#include "core/common/XmlFile.h"

namespace {
Status loadParGen(const QString& parGenFile, pugi::xml_document& doc, bool& present)
{
    return loadProjectXmlFile(parGenFile, doc, present, pugi::parse_default | pugi::parse_comments);
}

bool elementText(const pugi::xml_document& doc, ParGenElementId id, QString& text)
{
    const pugi::xml_node element = firstElement(doc).child(parGenElementName(id));
    if (!element)
        return false;
    text = xmlText(element);
    return true;
}

// Text of `name` under the first top-level node; false when it cannot be read.
bool readParGenElement(const QString& parGenFile, ParGenElementId id, QString& text)
{
    pugi::xml_document doc;
    bool present = false;
    // An empty path fails before any load. A file reported absent fails the same way a missing
    // element does.
    return !parGenFile.isEmpty() && loadParGen(parGenFile, doc, present) && present && elementText(doc, id, text);
}
} // namespace

bool Is_a_Master(const pugi::xml_document& parGen)
{
    const pugi::xml_node element = firstElement(parGen).child(parGenElementName(ParGenElementId::LoRaWAN_Mode));
    // A missing LoRaWAN_Mode element counts as gateway mode.
    return !element || !isEndNodeMode(xmlText(element));
}

bool Is_a_Master(const QString& parGenFile)
{
    QString mode;
    return !readParGenElement(parGenFile, ParGenElementId::LoRaWAN_Mode, mode) || !isEndNodeMode(mode);
}

QStringList RX2_Choices(const QString& parGenFile)
{
    QString band;
    // Every band but US915 is offered the EU868 list.
    if (!readParGenElement(parGenFile, ParGenElementId::LoRaWAN_RF_Band, band) || band != QLatin1String(bands::kUS915))
        band = QLatin1String(bands::kEU868);
    // The band comparison above is case-sensitive, so a stored "us915" also gets the EU868 list.
    return bands::rx2DataRates(band) << QString();
}

int Diagnostic_Position(const QString& parGenFile)
{
    QString text;
    // Text that StrToIntDef cannot convert gives 0, just as a missing element does.
    return readParGenElement(parGenFile, ParGenElementId::LoRaWAN_Diagostic_Position, text) ? StrToIntDef(text, 0) : 0;
}

Status Read_LoRaWAN_Mode(const QString& parGenFile, LoRaWANModeSettings& out)
{
    out = LoRaWANModeSettings();
    pugi::xml_document doc;
    bool present = false;
    // A failed load is returned as it is. An absent file returns the load's success, with out left
    // at its defaults.
    if (const Status loaded = loadParGen(parGenFile, doc, present); !loaded || !present)
        return loaded;
    QString text;
    // A missing mode element gives gateway mode, as in Is_a_Master.
    out.master = !elementText(doc, ParGenElementId::LoRaWAN_Mode, text) || !isEndNodeMode(text);
    if (elementText(doc, ParGenElementId::LoRaWAN_Diagostic_Position, text))
        out.diagnosticPosition = StrToIntDef(text, 0);
    return Status::Ok();
}

QString RF_Band(const QString& parGenFile, QString* subBand)
{
    QString band;
    if (!readParGenElement(parGenFile, ParGenElementId::LoRaWAN_RF_Band, band))
        band.clear();
    if (subBand && !readParGenElement(parGenFile, ParGenElementId::LoRaWAN_Frequency_Sub_Band, *subBand))
        subBand->clear();
    return band;
}
