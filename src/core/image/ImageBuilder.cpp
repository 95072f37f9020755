/*
 * The three Build overloads all end in build, which reads the ParGen settings, compiles the
 * gateway devices in the role and band those settings give, and lays out the tables at
 * kTablesBase. It then produces the packet forwarder text and checks the bank2 size, all in local
 * objects. Only when every step succeeds are the block, the settings and both images replaced, so
 * a failed build leaves the previous images in place. Write_Files writes whatever the last
 * successful build left.
 */
#include "core/image/ImageBuilder.h"
#include "core/common/ProjectLayout.h"

#include "core/common/Paths.h"
#include "core/image/ForwarderConfig.h"
#include "core/image/GatewayReader.h"
#include "core/image/ImagePairWriter.h"
#include "core/image/LoRaWANTables.h"
#include "core/image/ParGenReader.h"

Status ImageBuilder::Build(const QString& projectPath)
{
    return Build(ProjectLayout::parGenFile(projectPath), ProjectLayout::loRaWANGatewayFile(projectPath));
}

Status ImageBuilder::Build(const QString& parGenFile, const QString& gatewayFile)
{
    return build(nullptr, parGenFile, gatewayFile, nullptr, 0);
}

Status ImageBuilder::Build(const pugi::xml_document& parGen, const LoRaDeviceList& devices, int fileDevices)
{
    return build(&parGen, QString(), QString(), &devices, fileDevices);
}

Status ImageBuilder::build(const pugi::xml_document* parGen, const QString& parGenFile, const QString& gatewayFile,
                           const LoRaDeviceList* devices, int fileDevices)
{
    // Everything is built aside and only kept when the whole build succeeds.
    ParamBlock block;
    TLoRaWAN_ParGen par = TLoRaWAN_ParGen::defaults();
    TLoRaWAN_Infos infos;

    // The settings start from their defaults, so values the file omits keep them.
    Status st = parGen ? Read_ParGen(*parGen, block, par, infos) : Read_ParGen(parGenFile, block, par, infos);
    if (!st)
        return st;
    // Set after reading, so the block always names the same base the table addresses are computed
    // from below.
    block.setNumber(PF_TablesBase, kTablesBase);

    // The gateway compile runs second because it needs the mode, band and default data rate read
    // from ParGen.
    st = devices ? Compile_LoRaWAN_Gateway(*devices, fileDevices, par, infos)
                 : Read_LoRaWAN_Gateway(gatewayFile, par, infos);
    if (!st)
        return st;
    infos.Compute_Addresses(kTablesBase);
    QStringList lines;
    st = Forwarder_Config_Lines(par, infos.Freq_SubBand, lines);
    if (!st)
        return st;
    const QByteArray conf = storedConfig(lines);

    // The whole bank2 size is known before anything is emitted, so the capacity check can refuse
    // the build while the members are untouched.
    const qint64 size = infos.imageSize(conf.size());
    if (size > kBank2Capacity)
        return Status::Fail(QStringLiteral("The LoRaWAN tables need %1 bytes, more than the %2 bytes the device has "
                                           "for them: remove devices, rules or test values")
                                .arg(size)
                                .arg(kBank2Capacity));

    // Sealed before its bytes are taken, so bank1 holds the sealed block.
    block.Seal();
    m_block = block;
    m_parGen = par;
    m_bank1 = m_block.bytes();
    m_bank2.clear();
    // Reserving the computed size lets Emit append without regrowing.
    m_bank2.reserve(static_cast<qsizetype>(size));
    infos.Emit(m_bank2, conf);
    return Status::Ok();
}

QString ImageBuilder::binFolder(const QString& projectPath) { return ProjectLayout::binFolder(projectPath); }

Status ImageBuilder::Write_Files(const QString& projectPath) const
{
    return writeImagePair(projectPath, m_bank1, m_bank2);
}
