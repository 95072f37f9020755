#include "core/projects/ProjectChecks.h"

#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"
#include "core/common/FileRead.h"
#include "core/common/ProjectLayout.h"
#include "core/common/XmlFile.h"
#include "core/lorawan/GatewayFileReading.h"
#include "core/lorawan/GatewayFileScan.h"
#include "core/lorawan/LoRaWANChecks.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/lorawan/LoRaWANParGen.h"
#include "core/texts/Catalogue.h"

QString ProjectFault::text(const Catalogue& texts, bool oneLine) const
{
    QString t = check ? texts.format(*check) : readError;
    if (oneLine) {
        t.replace(QLatin1Char('\r'), QLatin1Char(' '));
        t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return t;
}

namespace {
// Judges the values a pass over the file hands on, as the editor's reader and
// the checks would: only whether both pass is decided, so it stops at the
// first doubt.
class PassCheck : public LoadableGatewayVisitor {
public:
    using LoadableGatewayVisitor::LoadableGatewayVisitor;

private:
    bool loadDevice(int number, const char* const* v) override
    {
        using V = GatewayValues;
        const DeviceCheckFields d{text(v[V::DeviceEUI]),
                                  text(v[V::JoinEUI]),
                                  text(v[V::ActivationMethod]),
                                  text(v[V::NetworkSessionKey]),
                                  text(v[V::ApplicationSessionKey]),
                                  text(v[V::ApplicationKey]),
                                  text(v[V::DeviceAddress]),
                                  text(v[V::DiagTimeOut]),
                                  text(v[V::DeviceName])};
        m_device = number;
        // An end node's device is always in use (the editor gives it an EUI),
        // but its own fields cannot be edited there.
        m_inUse = !modeMaster() || !d.eui.isBlank();
        return !(m_inUse && modeMaster() && checkDeviceFields(d, number));
    }

    bool loadRule(bool downlink, int number, const char* const* v) override
    {
        using V = GatewayValues;
        RuleCheckFields r;
        const char* enable = nullptr;
        if (downlink) {
            enable = v[V::DownEnable];
            r.port = text(v[V::DownPort]);
            r.startBit = text(v[V::DownStartBit]);
            r.numBits = text(v[V::DownNumberBits]);
            r.onTimer = isRuleFlagSet(v[V::DownOnTimer]);
            r.time = text(v[V::DownTime]);
            r.posBit = text(v[V::DownPositionBit]);
        } else {
            enable = v[V::UpEnable];
            r.port = text(v[V::UpPort]);
            r.startTest = text(v[V::UpStartTest]);
            r.lenTest = text(v[V::UpLenTest]);
            r.hexTest = v[V::UpHexTest] && isRuleFlagSet(v[V::UpHexTest]);
            r.valueTest = text(v[V::UpValueTest]);
            r.startBit = text(v[V::UpStartBit]);
            r.numBits = text(v[V::UpNumberBits]);
            r.posBit = text(v[V::UpPositionBit]);
        }
        if (!m_inUse || !isRuleFlagSet(enable))
            return true;
        return !(downlink ? checkDownlinkFields(r, m_device, number) : checkUplinkFields(r, m_device, number));
    }

    // A missing optional value reads as the editor's empty field.
    static CheckText text(const char* v) { return v ? CheckText::utf8(v) : CheckText(); }

    bool m_inUse = false;
    int m_device = 0;
};
} // namespace

GatewayPassEnd gatewayTextPasses(QByteArray text, bool modeMaster)
{
    PassCheck check(modeMaster);
    return scanGatewayText(text.data(), text.size(), check);
}

GatewayPassEnd gatewayDocumentPasses(const pugi::xml_document& doc, bool modeMaster)
{
    PassCheck check(modeMaster);
    return walkGatewayDocument(doc, check);
}

namespace {
// Nearly every project passes, and that is decided on the values where they
// lie: first on the text as the editor writes it, else on the parsed file.
bool gatewayFilePasses(const QString& gateway, bool modeMaster)
{
    {
        QByteArray text;
        if (!readRegularFile(gateway, text))
            return false;
        const GatewayPassEnd end = gatewayTextPasses(std::move(text), modeMaster);
        if (end != GatewayPassEnd::Unsure)
            return end == GatewayPassEnd::Done;
    }
    pugi::xml_document doc;
    return loadXmlFile(gateway, doc, pugi::parse_default)
           && gatewayDocumentPasses(doc, modeMaster) == GatewayPassEnd::Done;
}
} // namespace

std::optional<ProjectFault> checkGatewayFileModel(const QString& gateway, bool modeMaster)
{
    // Checked device by device as read, without building the editor's list;
    // a file that cannot be read is reported before any fault of its devices.
    std::optional<CheckFailure> failure;
    const Status loaded = Visit_Configuration(gateway, modeMaster,
                                              [&failure, modeMaster](int slot, const TDeviceLoRa& d) {
                                                  if (!failure)
                                                      failure = Check_Device_And_Rules(d, slot + 1, modeMaster);
                                              });
    if (!loaded)
        return ProjectFault{gateway, std::nullopt, loaded.error};
    if (failure)
        return ProjectFault{gateway, failure, {}};
    return std::nullopt;
}

std::optional<ProjectFault> checkProjectComplete(const QString& projectDir)
{
    const QString parGen = ProjectLayout::parGenFile(projectDir);
    if (fileKind(parGen) != FileKind::Missing)
        return std::nullopt;
    const bool gatewayThere = fileKind(ProjectLayout::loRaWANGatewayFile(projectDir)) != FileKind::Missing;
    return ProjectFault{gatewayThere ? parGen : projectDir,
                        CheckFailure{gatewayThere ? kErrSetCommunicationNotSaved : kErrNotAConfiguration, {}},
                        {}};
}

std::optional<ProjectFault> checkProjectFiles(const QString& projectDir)
{
    if (auto incomplete = checkProjectComplete(projectDir))
        return incomplete;
    const QString parGen = ProjectLayout::parGenFile(projectDir);
    ParGenForm form;
    if (const Status loaded = ParGenFile::read(parGen, form); !loaded)
        return ProjectFault{parGen, std::nullopt, loaded.error};
    // The rows shown decide which checks apply, as in the dialog.
    form.Move_GroupBoxs();
    if (const auto failure = form.Controllo_Dati())
        return ProjectFault{parGen, failure, {}};

    const QString gateway = ProjectLayout::loRaWANGatewayFile(projectDir);
    if (fileKind(gateway) == FileKind::Missing)
        return std::nullopt; // the rules editor was never confirmed: no devices, nothing to check
    const bool modeMaster = Is_a_Master(parGen);
    // Any doubt or fault goes the long way, which words the fault.
    if (gatewayFilePasses(gateway, modeMaster))
        return std::nullopt;
    return checkGatewayFileModel(gateway, modeMaster);
}
