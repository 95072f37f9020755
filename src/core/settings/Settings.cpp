/*
 * Reads and writes the settings XML file through two tables of member pointers, so reading and
 * writing go over the same elements in the same order. Parsing starts from the defaults and
 * replaces only what the file holds and what passes its checks. Any read or parse failure still
 * yields a full Settings. fromState and applyTo copy the kept choices and the project name between
 * AppState and Settings. Load_Setting reads into the state at start-up, and Save_Setting rewrites
 * the whole file atomically from the state.
 */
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
    // Pointer to the Settings member that the leaf's text is read into and written from.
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
// All four flags are leaves of the one Internet group.
const FlagField kFlagFields[] = {
    {sx::Enable_Internet, &Settings::Enable_Internet},
    {sx::Enable_Update, &Settings::Enable_Update},
    {sx::Enable_Jump_Field_Tables, &Settings::Enable_Jump_Field_Tables},
    {sx::Double_Click_Auto_Size, &Settings::Double_Click_Auto_Size},
};

void addLeaf(pugi::xml_node group, const char* leaf, const QString& text)
{
    // The text is stored as UTF-8.
    group.append_child(leaf).text().set(text.toUtf8().constData());
}

// Larger than any screen: a size beyond it is a damaged file, not a window.
constexpr int kLargestSide = 20000;

bool isWindowName(const QString& name)
{
    // The name becomes an XML element name: it must start with a letter or underscore, hold only
    // ASCII letters, digits and underscores, and be at most 64 characters long. "Main_Window2"
    // passes, while "2nd" and any name with a non-ASCII letter do not.
    if (name.isEmpty() || name.size() > 64 || !(name.front().isLetter() || name.front() == QLatin1Char('_')))
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')) || c.unicode() > 127)
            return false;
    return true;
}

QMap<QString, QSize> readWindowSizes(const pugi::xml_node group)
{
    QMap<QString, QSize> sizes;
    for (const pugi::xml_node leaf : group.children()) {
        const QString name = QString::fromUtf8(leaf.name());
        const QStringList parts = xmlText(leaf).split(QLatin1Char('x'));
        // "800x600" splits into two parts and is taken; "800x600x1" splits into three and is
        // skipped, as is any leaf with an unusable name. A bad entry drops only itself.
        if (!isWindowName(name) || parts.size() != 2)
            continue;
        bool wOk = false;
        bool hOk = false;
        const int w = parts[0].toInt(&wOk);
        const int h = parts[1].toInt(&hOk);
        // Both sides must be whole numbers from 1 to 20000, so "0x600" and "30000x600" are
        // dropped.
        if (wOk && hOk && w > 0 && h > 0 && w <= kLargestSide && h <= kLargestSide)
            sizes.insert(name, QSize(w, h));
    }
    return sizes;
}
} // namespace

Settings Settings::fromState(const AppState& s)
{
    Settings out;
    // Assigning through the base reference copies only the KeptChoices members; Project_Name is
    // not among them and is copied separately.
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
    // The file is not well-formed: the defaults. Because comments are kept as nodes, the root is
    // found with firstElement rather than as the first child.
    if (!doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                         pugi::parse_default | pugi::parse_comments | pugi::parse_ws_pcdata_single))
        return out;
    // The root is whatever element comes first; a declaration or comment before it is skipped.
    const pugi::xml_node root = firstElement(doc);
    if (!root)
        return out;

    for (const TextField& f : kTextFields) {
        const pugi::xml_node leaf = root.child(f.group).child(f.leaf);
        // A missing leaf keeps the default, but a present empty leaf sets an empty text.
        if (leaf)
            out.*f.field = xmlText(leaf);
    }
    const pugi::xml_node flags = root.child(sx::Internet);
    for (const FlagField& f : kFlagFields)
        out.*f.field = isSetFlagText(flags.child(f.leaf).child_value());
    out.Window_Sizes = readWindowSizes(root.child(sx::WindowSizes));
    out.deviceFileFolder = xmlText(root.child(sx::LastDeviceFolder).child(sx::Folder));

    // A name from the file becomes part of a path: one that is not a plain
    // folder or file name would open something outside PROJECTS or LANGUAGE.
    if (!isSafeProjectName(out.Project_Name))
        out.Project_Name.clear();
    // An unusable language name falls back to the default language, not to an empty name as the
    // project name does.
    if (!isSafeProjectName(out.Language))
        out.Language = Settings().Language;
    return out;
}

Settings readSettings(const QString& path, Status* status)
{
    if (status)
        *status = Status::Ok();
    // A missing file is not an error: the defaults with an Ok status.
    if (fileKind(path) == FileKind::Missing)
        return {};
    QByteArray bytes;
    // Anything in the file's place that cannot be read, or that is larger than the limit, gives
    // the defaults and the reading error.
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
    // The window sizes group is left out when there are none. Entries with an unusable name or an
    // invalid size are skipped, so the file always reads back. Names that pass isWindowName are
    // ASCII, so toLatin1 keeps them unchanged.
    if (!settings.Window_Sizes.isEmpty()) {
        pugi::xml_node sizes = root.append_child(sx::WindowSizes);
        for (auto it = settings.Window_Sizes.cbegin(); it != settings.Window_Sizes.cend(); ++it)
            if (isWindowName(it.key()) && it.value().isValid())
                addLeaf(sizes, it.key().toLatin1().constData(),
                        QStringLiteral("%1x%2").arg(it.value().width()).arg(it.value().height()));
    }
    if (!settings.deviceFileFolder.isEmpty())
        addLeaf(root.append_child(sx::LastDeviceFolder), sx::Folder, settings.deviceFileFolder);
    return xmlToBytes(doc);
}

Status writeSettings(const QString& path, const Settings& settings)
{
    return writeFileAtomically(path, settingsToXml(settings));
}

Status Load_Setting(AppState& state)
{
    Status status;
    // The defaults from a failed read are still applied to the state; the status only reports the
    // failure.
    readSettings(settingsFilePath(state), &status).applyTo(state);
    return status;
}

Status Save_Setting(const AppState& state)
{
    return writeSettings(settingsFilePath(state), Settings::fromState(state));
}
