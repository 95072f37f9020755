/*
 * Pulls the two images a gateway holds into a new configuration folder. pullProject checks the
 * folder, inspects the images and, unless only images are wanted, rebuilds the configuration from
 * them and builds that again in a temporary folder to see whether it gives the same images back.
 * Only after every check has passed does it create the folder and write the images, the rebuilt
 * files and a tab-separated "pull" line in the update log. The differences found and what the
 * images could not supply are handed back in the PullOutcome.
 */
#include "core/readback/ProjectPull.h"

#include "core/common/ProjectLayout.h"
#include "core/image/ImageBuilder.h"
#include "core/image/ImagePairWriter.h"
#include "core/readback/ProjectFromImages.h"
#include "core/update/UpdateLog.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {
QString digest(const QByteArray& bytes)
{
    // Hex text of the SHA-256 of the bytes, 64 characters, so the log records exactly which images
    // were pulled.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString pullLogLine(const QString& address, const ImagePair& images, bool imagesOnly)
{
    // The line is written only after everything else succeeded, hence the fixed "result=ok".
    return QStringList{isoLocalTime(QDateTime::currentDateTime()),
                       QStringLiteral("pull"),
                       QStringLiteral("address=") + address,
                       QStringLiteral("files=") + (imagesOnly ? QStringLiteral("images") : QStringLiteral("all")),
                       QStringLiteral("result=ok"),
                       ProjectLayout::bank1FileName() + QStringLiteral("=sha256:") + digest(images.bank1),
                       ProjectLayout::bank2FileName() + QStringLiteral("=sha256:") + digest(images.bank2)}
        .join(QLatin1Char('\t'));
}

// The rebuilt files built again, aside, and compared with the images they came from.
Status rebuildDifferences(const ProjectFromImages& project, const ImagePair& images, QStringList& differences)
{
    // The trial build happens here and the folder is removed when `aside` goes out of scope, so
    // nothing of it reaches the pulled folder.
    QTemporaryDir aside;
    if (!aside.isValid())
        return Status::Fail(QStringLiteral("No temporary folder: %1").arg(aside.errorString()));
    if (const Status st = writeProjectFiles(aside.path(), project); !st)
        return st;
    ImageBuilder builder;
    // A rebuilt configuration that does not build is reported as a difference and the pull still
    // goes ahead; only a failure to write the trial files stops it.
    if (const Status st = builder.Build(aside.path()); !st) {
        differences << QStringLiteral("the rebuilt files do not build: %1").arg(st.error);
        return Status::Ok();
    }
    if (builder.bank1() == images.bank1 && builder.bank2() == images.bank2)
        return Status::Ok();
    // The device's images are passed first, so their side is labelled "only on the device".
    return diffImagePairs(images, {builder.bank1(), builder.bank2()}, false, differences,
                          QStringLiteral("only on the device"), QStringLiteral("only in the rebuilt files"));
}
} // namespace

QString pullFolderFault(const QString& folder)
{
    const QFileInfo info(folder);
    // A path that does not exist is accepted; pullProject creates it later with mkpath.
    if (!info.exists())
        return {};
    if (!info.isDir())
        return QStringLiteral("%1 exists and is not a folder").arg(QDir::toNativeSeparators(folder));
    // Hidden and system entries count too, so a folder holding only a hidden file is refused.
    if (!QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        return QStringLiteral("%1 is not empty: a pulled configuration goes into a new folder")
            .arg(QDir::toNativeSeparators(folder));
    return {};
}

Status pullProject(const QString& folder, const ImagePair& images, bool imagesOnly, const QString& address,
                   PullOutcome& out)
{
    // Reset first, so a call that fails returns no notes left over from an earlier call.
    out = PullOutcome();
    if (const QString fault = pullFolderFault(folder); !fault.isEmpty())
        return Status::Fail(fault);
    ParamBlock block;
    InspectedTables tables;
    if (const Status st = inspectImagePair(images, block, tables); !st)
        return st;
    ProjectFromImages project;
    // With `imagesOnly` no configuration is made, so notHeld and differences stay empty.
    if (!imagesOnly) {
        if (const Status st = projectFromImages(block, tables, project); !st)
            return st;
        if (const Status st = rebuildDifferences(project, images, out.differences); !st)
            return st;
        out.notHeld = project.notHeld;
    }

    // Nothing is created or written before this point, so a refused pull leaves the disk as it
    // was.
    if (!QDir().mkpath(folder))
        return Status::Fail(QStringLiteral("Cannot create %1").arg(QDir::toNativeSeparators(folder)));
    if (const Status st = writeImagePair(folder, images.bank1, images.bank2); !st)
        return st;
    if (!imagesOnly)
        if (const Status st = writeProjectFiles(folder, project); !st)
            return st;
    // The log line comes last; if appending it fails, the files already written stay in the
    // folder.
    return appendLine(ProjectLayout::updateLogFile(folder), pullLogLine(address, images, imagesOnly));
}
