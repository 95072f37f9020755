/*
 * Builds the XML job file the external updater reads. The header elements are fixed, apart from
 * the device address. Each file to write becomes one Operation, whose elements come from a table
 * with one column per file kind; a few marked cells are filled from the job instead.
 * buildUpdateJob fills a document and writeUpdateJob saves it, while the two path helpers place
 * the job file and the updater.
 */
#include "core/update/UpdateJob.h"
#include "core/common/ProjectLayout.h"

#include "core/common/Paths.h"
#include "core/common/XmlFile.h"
#include "core/update/JobFileNames.h"

namespace {

// Used as the column index into each OperationField's value, so the order must follow those
// columns.
enum OperationKind { Firmware, ConfigurationPart1, ConfigurationPart2 };

// Values filled in per job rather than taken from the table.
constexpr const char* kFileName = "\x01";
// addOperation recognises markers by address, not by content. A cell counts as one only when it
// holds this very constant.
constexpr const char* kReadBack = "\x02";
constexpr const char* kGoToAppAfter = "\x03";

struct OperationField {
    const char* element;
    const char* value[3]; // firmware, bank1 image, bank2 image
};

constexpr OperationField kOperationFields[] = {
    {jobxml::Ope_Protection_Enabled, {"", "", ""}},
    {jobxml::Ope_GoToBoot_Before, {"0", "0", "0"}},
    {jobxml::Ope_GoToApp_Before, {"0", "0", "0"}},
    {jobxml::Ope_IP_Address, {"", "", ""}},
    {jobxml::Ope_Port, {"2008", "2008", "2008"}},
    {jobxml::Ope_Port_Sec, {"2007", "2007", "2007"}},
    {jobxml::Ope_Erase_Memory, {"0", "0", "0"}},
    {jobxml::Ope_FileName, {kFileName, kFileName, kFileName}},
    {jobxml::Ope_Start_Address, {"0x8000", "0x07000", "0x80000"}},
    {jobxml::Ope_Memory_Type, {"0", "0", "0"}},
    {jobxml::Ope_Bank_Type, {"1", "2", "2"}},
    {jobxml::Ope_Read_Back, {kReadBack, kReadBack, kReadBack}},
    {jobxml::Ope_Write_CSS, {"1", "0", "0"}},
    {jobxml::Ope_Address_CSS, {"0x07A00", "0x07A00", "0x07A00"}},
    {jobxml::Ope_Command_CSS, {"0x02", "0x02", "0x02"}},
    {jobxml::Ope_Write_Internal_Data, {"0", "0", "0"}},
    {jobxml::Ope_WID_Address, {"0x07810", "0x07810", "0x07810"}},
    {jobxml::Ope_WID_Command, {"0x02", "0x02", "0x02"}},
    {jobxml::Ope_WID_Data, {"0x00, 0x00, 0x00, 0x01", "0x00, 0x00, 0x00, 0x01", "0x00, 0x00, 0x00, 0x01"}},
    {jobxml::Ope_GoToApp_After, {kGoToAppAfter, "0", "1"}},
};

// Compares element pointers, not text. The table must name the jobxml constants in
// kOperationElements' order, or the build fails.
constexpr bool inWrittenOrder()
{
    if (std::size(kOperationFields) != std::size(jobxml::kOperationElements))
        return false;
    for (size_t i = 0; i < std::size(kOperationFields); ++i)
        if (kOperationFields[i].element != jobxml::kOperationElements[i])
            return false;
    return true;
}
static_assert(inWrittenOrder(), "the updater checks the elements in this order");

// The firmware comes from the MASTER folder; the bank images come from the open configuration's
// folder.
QString operationFile(const UpdateJob& job, OperationKind kind)
{
    switch (kind) {
    case Firmware: return ProjectLayout::firmwareFile(job.Master_Path);
    case ConfigurationPart1: return ProjectLayout::bank1File(job.Project_Path);
    case ConfigurationPart2: return ProjectLayout::bank2File(job.Project_Path);
    }
    return {};
}

// An empty value yields an empty element with no text node; other text is stored as UTF-8.
void addText(pugi::xml_node parent, const char* name, const QString& text)
{
    pugi::xml_node e = parent.append_child(name);
    // An empty element carries no text node at all.
    if (!text.isEmpty())
        e.text().set(text.toUtf8().constData());
}

void addOperation(pugi::xml_node operations, const UpdateJob& job, OperationKind kind)
{
    pugi::xml_node op = operations.append_child(jobxml::Operation);
    // In a firmware-only job, the firmware operation ends with Ope_GoToApp_After 1. In a combined
    // job it is 0, and bank2's fixed 1 closes the job, while bank1 always writes 0.
    const bool firmwareOnly = job.Update_Option == static_cast<int>(UpdateOption::Firmware);
    for (const OperationField& f : kOperationFields) {
        const char* v = f.value[kind];
        QString text;
        if (v == kFileName)
            text = operationFile(job, kind);
        else if (v == kReadBack)
            text = QLatin1String(flagText(job.Read_Back));
        else if (v == kGoToAppAfter)
            text = QLatin1String(flagText(firmwareOnly));
        else
            text = QString::fromLatin1(v);
        addText(op, f.element, text);
    }
}

} // namespace

QString updateJobFilePath(const QString& dataPath) { return joinPath(dataPath, ProjectLayout::jobFileName()); }

QString updaterProgramPath(const QString& exePath)
{
#ifdef Q_OS_WIN
    // Only Windows adds .exe to the updater's name.
    const QString suffix = QStringLiteral(".exe");
#else
    const QString suffix;
#endif
    return joinPath(exePath, ProjectLayout::updaterBaseName() + suffix);
}

void buildUpdateJob(const UpdateJob& job, pugi::xml_document& doc)
{
    // Emptied first, so a reused document holds this job alone.
    doc.reset();
    pugi::xml_node root = doc.append_child(jobxml::Root);
    addText(root, jobxml::Version, QLatin1String(jobxml::kFormatVersion));
    addText(root, jobxml::Title, QStringLiteral("Tarvex - KX48R21 Ethernet Update"));
    addText(root, jobxml::IP_Address_Dev, job.IP_Address_Dev);
    addText(root, jobxml::Application_Port, QStringLiteral("10000"));
    addText(root, jobxml::Boot_Port, QStringLiteral("2008"));
    addText(root, jobxml::Boot_Port_Sec, QStringLiteral("2007"));
    addText(root, jobxml::Address_Protection, QStringLiteral("0x07800"));
    addText(root.append_child(jobxml::Protections), jobxml::Protection, QString::fromLatin1(kUpdateProtectionCode));

    pugi::xml_node operations = root.append_child(jobxml::Operations);
    const auto option = static_cast<UpdateOption>(job.Update_Option);
    // Firmware comes before the banks, the order filesOf lists them in. A value outside the three
    // options adds no operation.
    if (option == UpdateOption::FirmwareAndConfiguration || option == UpdateOption::Firmware)
        addOperation(operations, job, Firmware);
    if (option == UpdateOption::FirmwareAndConfiguration || option == UpdateOption::Configuration) {
        addOperation(operations, job, ConfigurationPart1);
        addOperation(operations, job, ConfigurationPart2);
    }
}

Status writeUpdateJob(const QString& path, const UpdateJob& job)
{
    pugi::xml_document doc;
    buildUpdateJob(job, doc);
    return saveXmlFile(path, doc);
}
