#pragma once

#include "core/common/Status.h"

#include <QString>

class Catalogue;
class ImageBuilder;

// Step 4's first half: the editors' checks on the project's files, then both
// images built and written into its bin folder. A refused check or a failed
// build writes nothing; the error text is the check's message in `texts`.
// Holds the configuration's write lock throughout.
Status checkAndBuildProject(const QString& projectDir, const Catalogue& texts, ImageBuilder& builder);
