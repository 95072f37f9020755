/*
 * Runs the configuration's file checks, then builds its two images in memory with ImageBuilder,
 * then diffs the device's pair against them with the device as the `from` side. The first step
 * that fails supplies the returned status.
 */
#include "core/readback/DeviceComparison.h"

#include "core/image/ImageBuilder.h"
#include "core/projects/ProjectChecks.h"

Status compareProjectWithImages(const QString& projectDir, const Catalogue& texts, const ImagePair& device,
                                bool withKeys, QStringList& lines)
{
    if (const auto fault = checkProjectFiles(projectDir))
        return Status::Fail(fault->text(texts));
    ImageBuilder builder;
    if (const Status built = builder.Build(projectDir); !built)
        return built;
    return diffImagePairs(device, {builder.bank1(), builder.bank2()}, withKeys, lines,
                          QStringLiteral("only on the device"), QStringLiteral("only in the configuration"));
}
