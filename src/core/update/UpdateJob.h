#pragma once

#include "core/common/Status.h"

#include <QString>
#include <pugixml.hpp>

// What the update dialog hands to the external updater.
enum class UpdateOption {
    FirmwareAndConfiguration = 0,
    Firmware = 1,
    Configuration = 2,
};

struct UpdateJob {
    QString IP_Address_Dev; // as typed, e.g. "192.168.2.205"
    int Update_Option = 0;  // an UpdateOption position
    bool Read_Back = true;
    QString Master_Path;  // folder of the firmware file
    QString Project_Path; // folder of the open configuration (its bin holds the images)
};

// The product's protection code: the same in every job.
inline constexpr const char* kUpdateProtectionCode = "0x5A3";

// The job file is in the data folder (beside the program unless installed);
// the updater is beside the program.
QString updateJobFilePath(const QString& dataPath);
QString updaterProgramPath(const QString& exePath);

// Empties `doc` and fills it with the job.
void buildUpdateJob(const UpdateJob& job, pugi::xml_document& doc);
// Replaces the file at `path` with the job as a whole.
Status writeUpdateJob(const QString& path, const UpdateJob& job);
