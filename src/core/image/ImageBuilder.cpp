#include "core/image/ImageBuilder.h"
#include "core/common/ProjectLayout.h"

#include "core/common/Paths.h"
#include "core/image/ForwarderConfig.h"
#include "core/image/GatewayReader.h"
#include "core/image/LoRaWANTables.h"
#include "core/image/ParGenReader.h"

#include <QDir>
#include <QSaveFile>

Status ImageBuilder::Build(const QString& projectPath)
{
    return Build(ProjectLayout::parGenFile(projectPath),
                 ProjectLayout::loRaWANGatewayFile(projectPath));
}

Status ImageBuilder::Build(const QString& parGenFile, const QString& gatewayFile)
{
    // Everything is built aside and only kept when the whole build succeeds.
    ParamBlock block;
    TLoRaWAN_ParGen par = TLoRaWAN_ParGen::defaults();
    TLoRaWAN_Infos infos;

    Status st = Read_ParGen(parGenFile, block, par, infos);
    if (!st)
        return st;
    block.setNumber(PF_TablesBase, kTablesBase);

    st = Read_LoRaWAN_Gateway(gatewayFile, par, infos);
    if (!st)
        return st;
    infos.Compute_Addresses(kTablesBase);
    QStringList lines;
    st = Forwarder_Config_Lines(par, infos.Freq_SubBand, lines);
    if (!st)
        return st;
    const QByteArray conf = storedConfig(lines);

    const qint64 size = infos.imageSize(conf.size());
    if (size > kBank2Capacity)
        return Status::Fail(QStringLiteral("The LoRaWAN tables need %1 bytes, more than the %2 bytes the device has "
                                           "for them: remove devices, rules or test values")
                                .arg(size)
                                .arg(kBank2Capacity));

    block.Seal();
    m_block = block;
    m_parGen = par;
    m_bank1 = m_block.bytes();
    m_bank2.clear();
    m_bank2.reserve(static_cast<qsizetype>(size));
    infos.Emit(m_bank2, conf);
    return Status::Ok();
}

QString ImageBuilder::binFolder(const QString& projectPath)
{
    return ProjectLayout::binFolder(projectPath);
}

Status ImageBuilder::Write_Files(const QString& projectPath) const
{
    const QString bin = binFolder(projectPath);
    if (!QDir().mkpath(bin))
        return Status::Fail(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(bin)));

    // Both files are written aside first and replace the old ones only when
    // both could be written, so that the device never gets a mixed pair.
    struct Out {
        QString path;
        const QByteArray& data;
    };
    const Out outs[2] = {{joinPath(bin, ProjectLayout::bank1FileName()), m_bank1},
                         {joinPath(bin, ProjectLayout::bank2FileName()), m_bank2}};
    QSaveFile files[2];
    for (int i = 0; i < 2; ++i) {
        files[i].setFileName(outs[i].path);
        if (!files[i].open(QIODevice::WriteOnly) || files[i].write(outs[i].data) != outs[i].data.size()) {
            const Status failed = Status::Fail(QStringLiteral("Cannot write %1: %2")
                                                   .arg(QDir::toNativeSeparators(outs[i].path), files[i].errorString()));
            for (QSaveFile& f : files)
                f.cancelWriting();
            return failed;
        }
    }
    for (int i = 0; i < 2; ++i)
        if (!files[i].commit())
            return Status::Fail(QStringLiteral("Cannot write %1: %2")
                                    .arg(QDir::toNativeSeparators(outs[i].path), files[i].errorString()));
    return Status::Ok();
}
