#include "core/settings/Settings.h"
#include "core/common/ProjectLayout.h"

#include "core/app/AppState.h"
#include "core/common/AtomicFile.h"
#include "core/common/FileRead.h"
#include "core/common/Paths.h"
#include "core/common/XmlFile.h"
#include "core/projects/ProjectNames.h"
#include "core/settings/SettingsNames.h"

namespace {
namespace sx = settingsxml;

// group, leaf, member: the file's order is this table's order.
struct TextField {
    const char* group;
    const char* leaf;
    QString Settings::*field;
};
const TextField kTextFields[] = {
    {sx::LastProject, sx::ProjectName, &Settings::Project_Name},
    {sx::LastIpAddress, sx::IpAddress, &Settings::Last_IP_Address},
    {sx::LastLanguage, sx::Language, &Settings::Language},
};

struct FlagField {
    const char* leaf;
    bool Settings::*field;
};
const FlagField kFlagFields[] = {
    {sx::Enable_Internet, &Settings::Enable_Internet},
    {sx::Enable_Update, &Settings::Enable_Update},
    {sx::Enable_Jump_Field_Tables, &Settings::Enable_Jump_Field_Tables},
    {sx::Double_Click_Auto_Size, &Settings::Double_Click_Auto_Size},
};

void addLeaf(pugi::xml_node group, const char* leaf, const QString& text)
{
    group.append_child(leaf).text().set(text.toUtf8().constData());
}
} // namespace

Settings Settings::fromState(const AppState& s)
{
    Settings out;
    static_cast<KeptChoices&>(out) = s;
    out.Project_Name = s.Project_Name;
    return out;
}

void Settings::applyTo(AppState& s) const
{
    static_cast<KeptChoices&>(s) = *this;
    s.Project_Name = Project_Name;
}

QString settingsFilePath(const AppState& state)
{
    return joinPath(state.Config_Path, ProjectLayout::settingsFileName());
}

Settings parseSettings(const QByteArray& bytes)
{
    Settings out;
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                         pugi::parse_default | pugi::parse_comments | pugi::parse_ws_pcdata_single))
        return out;
    // The root is whatever element comes first; a declaration or comment before it is skipped.
    const pugi::xml_node root = firstElement(doc);
    if (!root)
        return out;

    for (const TextField& f : kTextFields) {
        const pugi::xml_node leaf = root.child(f.group).child(f.leaf);
        if (leaf)
            out.*f.field = xmlText(leaf);
    }
    const pugi::xml_node flags = root.child(sx::Internet);
    for (const FlagField& f : kFlagFields)
        out.*f.field = isSetFlagText(flags.child(f.leaf).child_value());

    // A name from the file becomes part of a path: one that is not a plain
    // folder or file name would open something outside PROJECTS or LANGUAGE.
    if (!isSafeProjectName(out.Project_Name))
        out.Project_Name.clear();
    if (!isSafeProjectName(out.Language))
        out.Language = Settings().Language;
    return out;
}

Settings readSettings(const QString& path, Status* status)
{
    if (status)
        *status = Status::Ok();
    if (fileKind(path) == FileKind::Missing)
        return {};
    QByteArray bytes;
    if (const Status read = readRegularFile(path, bytes, kMaxSettingsFileBytes); !read) {
        if (status)
            *status = read;
        return {};
    }
    return parseSettings(bytes);
}

QByteArray settingsToXml(const Settings& settings)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(sx::Root);
    for (const TextField& f : kTextFields)
        addLeaf(root.append_child(f.group), f.leaf, settings.*f.field);
    pugi::xml_node flags = root.append_child(sx::Internet);
    for (const FlagField& f : kFlagFields)
        addLeaf(flags, f.leaf, QLatin1String(flagText(settings.*f.field)));
    return xmlToBytes(doc);
}

Status writeSettings(const QString& path, const Settings& settings)
{
    return writeFileAtomically(path, settingsToXml(settings));
}

Status Load_Setting(AppState& state)
{
    Status status;
    readSettings(settingsFilePath(state), &status).applyTo(state);
    return status;
}

Status Save_Setting(const AppState& state)
{
    return writeSettings(settingsFilePath(state), Settings::fromState(state));
}
