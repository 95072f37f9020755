#include "core/projects/ProjectBuild.h"

#include "core/common/ProjectLayout.h"
#include "core/image/ImageBuilder.h"
#include "core/projects/ProjectChecks.h"
#include "core/projects/ProjectLock.h"
#include "core/texts/Catalogue.h"

Status checkAndBuildProject(const QString& projectDir, const Catalogue& texts, ImageBuilder& builder)
{
    // The files checked are the files built: no other writer in between.
    const ProjectWriteLock lock(projectDir);
    if (!lock.held())
        return Status::Fail(texts.text(kErrConfigurationBusy));
    // The image is compiled from the files the checks passed.
    CheckedFiles files;
    if (const auto fault = checkProjectFiles(projectDir, &files))
        return Status::Fail(fault->text(texts));
    Status st = builder.Build(files.parGen, files.list, files.fileDevices);
    if (st)
        st = builder.Write_Files(projectDir);
    return st;
}
