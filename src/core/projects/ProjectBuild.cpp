#include "core/projects/ProjectBuild.h"

#include "core/image/ImageBuilder.h"
#include "core/projects/ProjectChecks.h"

Status checkAndBuildProject(const QString& projectDir, const Catalogue& texts, ImageBuilder& builder)
{
    if (const auto fault = checkProjectFiles(projectDir))
        return Status::Fail(fault->text(texts));
    Status st = builder.Build(projectDir);
    if (st)
        st = builder.Write_Files(projectDir);
    return st;
}
