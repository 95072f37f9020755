#include "core/lorawan/bulk/DeviceImport.h"

#include "core/common/HexText.h"
#include "core/lorawan/LoRaWANChecks.h"
#include "core/lorawan/LoRaWANText.h"
#include "core/lorawan/bulk/NameFitting.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cctype>
#include <utility>

#include <QHash>
#include <QSet>

namespace {
const QString kABP = QString::fromLatin1(kActMethodABP);
const QString kOTAA = QString::fromLatin1(kActMethodOTAA);

constexpr DeviceField kKeyFields[] = {DeviceField::NetworkSessionKey, DeviceField::ApplicationSessionKey,
                                      DeviceField::ApplicationKey};

// The device checks' messages by the field they speak of: the column a row's
// fault is reported in, and the field given a stand-in before the checks run again.
struct FieldCheck {
    DeviceField field;
    int entry;
};
constexpr FieldCheck kFieldChecks[] = {
    {DeviceField::DeviceEUI, DeviceText::kEuiLength},
    {DeviceField::DeviceEUI, DeviceText::kEuiNotHex},
    {DeviceField::JoinEUI, DeviceText::kJoinEuiLength},
    {DeviceField::JoinEUI, DeviceText::kJoinEuiNotHex},
    {DeviceField::ActivationMethod, DeviceText::kNoActivationMethod},
    {DeviceField::NetworkSessionKey, DeviceText::kNetworkSessionKeyLength},
    {DeviceField::NetworkSessionKey, DeviceText::kNetworkSessionKeyNotHex},
    {DeviceField::ApplicationSessionKey, DeviceText::kApplicationSessionKeyLength},
    {DeviceField::ApplicationSessionKey, DeviceText::kApplicationSessionKeyNotHex},
    {DeviceField::ApplicationKey, DeviceText::kApplicationKeyLength},
    {DeviceField::ApplicationKey, DeviceText::kApplicationKeyNotHex},
    {DeviceField::DeviceAddress, DeviceText::kAddressLength},
    {DeviceField::DeviceAddress, DeviceText::kAddressNotHex},
    {DeviceField::DiagTimeOut, DeviceText::kDiagTimeOutRange},
};

// A value the checks accept for a field, put in place of a faulty one so
// that the checks go on to the row's next fault.
void putStandIn(TDeviceLoRa& d, DeviceField f)
{
    const QString key = QStringLiteral("00000000000000000000000000000001");
    switch (f) {
    case DeviceField::ActivationMethod:
        d.FActMethod = kOTAA;
        d.FAppKey = key;
        break;
    case DeviceField::DiagTimeOut: d.FDiagTimeOut = QStringLiteral("0"); break;
    default: {
        const int digits = deviceFieldInfo(f).hexDigits;
        if (digits > 0)
            d.*deviceFieldInfo(f).text = key.right(digits);
    }
    }
}

// Built once: a problem names its field for every row that lacks the column.
const QString& fieldName(DeviceField f)
{
    static const auto names = [] {
        std::array<QString, kDeviceFieldCount> out;
        for (int i = 0; i < kDeviceFieldCount; ++i)
            out[i] = QLatin1String(deviceFieldInfo(deviceFieldAt(i)).name);
        return out;
    }();
    return names[static_cast<int>(f)];
}

// EUIs and keys compared the way the checks read them: trimmed, either case.
QString sameKey(const QString& text) { return normalizeHex(text); }

// Zeros only, read as normalizeHex reads it (done without building the normal text).
bool allZero(const QString& text)
{
    QStringView v = QStringView(text).trimmed();
    if (v.startsWith(u"0x", Qt::CaseInsensitive))
        v = v.mid(2);
    bool zero = false;
    for (QChar c : v) {
        if (c == u'0')
            zero = true;
        else if (!c.isSpace() && c != u'-' && c != u':')
            return false;
    }
    return zero;
}

// Trimmed as QString::trimmed trims, without a call when no end is blank (most values).
QString trimmedText(const QString& text)
{
    if (text.isEmpty() || (!text.front().isSpace() && !text.back().isSpace()))
        return text;
    return text.trimmed();
}

bool blank(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

bool isHexText(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return isxdigit(c.unicode()) != 0 && c.unicode() < 0x80;
    });
}

// The forms servers write a yes/no in.
std::optional<bool> parseYesNo(const QString& t)
{
    static const char* const yes[] = {"true", "1", "t", "yes", "y"};
    static const char* const no[] = {"false", "0", "f", "no", "n"};
    for (const char* y : yes)
        if (t.compare(QLatin1String(y), Qt::CaseInsensitive) == 0)
            return true;
    for (const char* n : no)
        if (t.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return false;
    return std::nullopt;
}

// The code of the first control character a value may not hold; -1 for none.
// Line breaks and tabs are kept in descriptions, never in other fields.
int controlCharacter(const QString& text, DeviceField f)
{
    const bool breaksAllowed = f == DeviceField::Mnemonic;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool control = u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0);
        if (control && !(breaksAllowed && (u == '\n' || u == '\r' || u == '\t'))
            && !(u == '\t' && f != DeviceField::DeviceName))
            return u;
    }
    return -1;
}

bool isOTAA(const TDeviceLoRa& d) { return d.FActMethod == kOTAA; }
bool isABP(const TDeviceLoRa& d) { return d.FActMethod == kABP; }

// The column each field of a row came from, -1 for none (kept small: one per row).
using Sources = std::array<int, kDeviceFieldCount>;
// The fields of a row already reported: the checks add no second message for them.
using Reported = std::bitset<kDeviceFieldCount>;

class RowBuilder {
public:
    RowBuilder(const DeviceSheet& sheet, const ImportRequest& request)
        : m_sheet(sheet)
        , m_fromServer(sheet.format == DeviceListFormat::TtsCsv || sheet.format == DeviceListFormat::TtsJson)
        , m_json(sheet.format == DeviceListFormat::TtsJson)
    {
        for (int i = 0; i < kDeviceFieldCount; ++i)
            m_columns[i] = request.mapping.columnsOf(deviceFieldAt(i));
        m_defaults = request.defaults;
        for (DeviceField f : {DeviceField::DiagTimeOut, DeviceField::Class})
            if (!m_defaults.contains(f))
                m_defaults.insert(f, documentedDefault(f));
    }

    // The value the row gives for `field` (empty when none), and its column (-1 for none).
    const QString& value(const SheetRow& row, DeviceField field, int* column = nullptr) const
    {
        static const QString none;
        for (qsizetype c : m_columns[static_cast<int>(field)]) {
            const QString& cell = row.cell(c);
            if (!blank(cell)) {
                if (column)
                    *column = static_cast<int>(c);
                return cell;
            }
        }
        if (column)
            *column = -1;
        return none;
    }

    // The file's heading of a field's column, or the field's own name.
    QString heading(const Sources& sources, DeviceField f) const
    {
        const int c = sources[static_cast<int>(f)];
        return c >= 0 ? m_sheet.columns.value(c) : fieldName(f);
    }

    QString deviceEUI(const SheetRow& row) const
    {
        return convertHex(DeviceField::DeviceEUI, value(row, DeviceField::DeviceEUI));
    }

    // Turns the row into `device`, which holds what the row starts from: an
    // empty device, or the table's device that the row updates. Built in
    // place: a thousand rows would otherwise move each device twice.
    void build(const SheetRow& row, TDeviceLoRa& device, Sources& sourceOf, ImportRow& out, Reported& reported) const
    {
        const auto report = [&](DeviceField f, CheckFailure failure) {
            out.problems.append({heading(sourceOf, f), std::move(failure)});
            reported.set(static_cast<size_t>(f));
        };
        bool methodGiven = false;
        bool appKeyGiven = false;
        bool sessionKeyGiven = false;
        QString fullName;
        for (int i = 0; i < kDeviceFieldCount; ++i) {
            const DeviceField f = deviceFieldAt(i);
            const QString& raw = value(row, f, &sourceOf[i]);
            if (raw.isEmpty())
                continue; // an empty cell keeps what the device has
            if (const int code = controlCharacter(raw, f); code >= 0) {
                report(f, {ImportText::kControlCharacter, {code}});
                continue;
            }
            QString v = convert(f, raw, sourceOf, out, report);
            if (f == DeviceField::DeviceName) {
                const QString fitted = fitDeviceName(v);
                if (fitted != v) {
                    out.notes.append({heading(sourceOf, f), {ImportText::kNameFitted, {}}, fitted});
                    fullName = v;
                    v = fitted;
                }
            }
            setDeviceFieldValue(device, f, std::move(v));
            methodGiven |= f == DeviceField::ActivationMethod;
            appKeyGiven |= f == DeviceField::ApplicationKey;
            sessionKeyGiven |= f == DeviceField::NetworkSessionKey || f == DeviceField::ApplicationSessionKey;
        }
        // The device does not hold the description; the whole name may go there.
        if (!fullName.isEmpty() && blank(device.FMnemonic))
            device.FMnemonic = fullName;
        // Without a method, the keys a row carries tell it; a server's device
        // with no session joins.
        if (!methodGiven && blank(device.FActMethod)) {
            if (const auto given = m_defaults.constFind(DeviceField::ActivationMethod); given != m_defaults.cend())
                device.FActMethod = convert(DeviceField::ActivationMethod, *given, sourceOf, out, report);
            else if (appKeyGiven || (m_fromServer && !sessionKeyGiven))
                device.FActMethod = kOTAA;
            else if (sessionKeyGiven)
                device.FActMethod = kABP;
        }
        for (auto it = m_defaults.cbegin(); it != m_defaults.cend(); ++it) {
            if (!acceptsDefault(it.key()) || !blank(deviceFieldValue(device, it.key())))
                continue;
            setDeviceFieldValue(device, it.key(), convert(it.key(), it.value(), sourceOf, out, report));
        }
        if (isABP(device) && blank(device.FJoinEUI))
            device.FJoinEUI = documentedDefault(DeviceField::JoinEUI);
        if (isOTAA(device)) {
            // The gateway makes its own session at the join: a server's is stale.
            device.FNetSessKey.clear();
            device.FAppSessKey.clear();
            if (blank(device.FAppKey) && m_fromServer
                && !reported.test(static_cast<size_t>(DeviceField::ApplicationKey)))
                report(DeviceField::ApplicationKey, {ImportText::kAppKeyNotPlain, {}});
        }
    }

private:
    template <typename Report>
    QString convert(DeviceField f, const QString& raw, const Sources& sourceOf, ImportRow& out, Report& report) const
    {
        if (deviceFieldInfo(f).hexDigits > 0) {
            QString hex = convertHex(f, raw);
            if (f == DeviceField::DeviceAddress && hex.size() < 8 && isHexText(hex)) {
                hex = hex.rightJustified(8, u'0');
                out.notes.append({heading(sourceOf, f), {ImportText::kAddressPadded, {}}, hex});
            }
            return hex;
        }
        if (f == DeviceField::DeviceName || f == DeviceField::Mnemonic)
            return raw; // names and descriptions as written
        const QString t = trimmedText(raw);
        const std::optional<bool> yes = parseYesNo(t);
        switch (f) {
        case DeviceField::Enable:
            if (yes)
                return *yes ? QStringLiteral("Y") : QStringLiteral("N");
            report(f, {ImportText::kBadEnable, {}});
            return QStringLiteral("N");
        case DeviceField::ActivationMethod:
            // Mostly the stored text itself: matched exactly before any case is folded.
            if (t == kABP)
                return kABP;
            if (t == kOTAA)
                return kOTAA;
            if (t.compare(kABP, Qt::CaseInsensitive) == 0 || t.compare(QLatin1String("ABP"), Qt::CaseInsensitive) == 0)
                return kABP;
            if (t.compare(kOTAA, Qt::CaseInsensitive) == 0
                || t.compare(QLatin1String("OTAA"), Qt::CaseInsensitive) == 0)
                return kOTAA;
            if (yes) // "supports join"
                return *yes ? kOTAA : kABP;
            report(f, {ImportText::kBadMethod, {}});
            return t;
        case DeviceField::Class:
            if (t.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("A");
            if (t.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("C");
            if (yes) // "supports class C"
                return *yes ? QStringLiteral("C") : QStringLiteral("A");
            report(f, {ImportText::kBadClass, {}});
            return t;
        case DeviceField::DiagTimeOut:
        case DeviceField::RX2_Datarate: return t;
        default: return raw;
        }
    }

    // Hexadecimal, or in JSON base64 where the hexadecimal form does not fit.
    QString convertHex(DeviceField f, const QString& raw) const
    {
        const QString hex = normalizeHex(raw);
        const int digits = deviceFieldInfo(f).hexDigits;
        if (!m_json || (hex.size() == digits && isHexText(hex)) || raw.isEmpty())
            return hex;
        const auto decoded = QByteArray::fromBase64Encoding(raw.trimmed().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (decoded && decoded.decoded.size() * 2 == digits)
            return QString::fromLatin1(decoded.decoded.toHex().toUpper());
        return hex;
    }

    const DeviceSheet& m_sheet;
    const bool m_fromServer;
    const bool m_json;
    QList<qsizetype> m_columns[kDeviceFieldCount]; // per field, best first
    QMap<DeviceField, QString> m_defaults;
};

// Device Addresses as numbers; false for a text that is not one.
bool addressValue(const QString& text, quint32& value)
{
    const QString hex = normalizeHex(text);
    if (hex.size() != 8 || !isHexText(hex))
        return false;
    value = hex.toUInt(nullptr, 16);
    return true;
}

QString addressText(quint32 value) { return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper(); }

// Hands out addresses not in `used`, from `from` or after the highest used
// when the first is asked for.
class AddressSource {
public:
    AddressSource(QSet<quint32>& used, std::optional<quint32> from)
        : m_used(used)
        , m_from(from)
    {
    }
    QString take()
    {
        if (!m_started) {
            m_started = true;
            if (m_from)
                m_next = *m_from;
            else if (!m_used.isEmpty())
                m_next = *std::max_element(m_used.begin(), m_used.end()) + 1;
            if (m_next == 0)
                m_next = kFirstAssignedAddress; // past the last one there is
        }
        while (m_used.contains(m_next) || m_next == 0)
            ++m_next;
        m_used.insert(m_next);
        return addressText(m_next++);
    }

private:
    QSet<quint32>& m_used;
    std::optional<quint32> m_from;
    bool m_started = false;
    quint32 m_next = kFirstAssignedAddress;
};

std::optional<quint32> parseAddressFrom(const QString& from, bool& ok)
{
    ok = true;
    if (from.trimmed().isEmpty())
        return std::nullopt;
    quint32 v = 0;
    ok = addressValue(normalizeHex(from).rightJustified(8, u'0'), v);
    return ok ? std::optional<quint32>(v) : std::nullopt;
}

// Slots of `current` a new device may take, in order.
QList<int> freeSlots(const LoRaDeviceList& current, ImportMode mode)
{
    QList<int> out;
    for (int s = 0; s < current.size(); ++s)
        if (mode == ImportMode::Replace || !current[s].inUse())
            out << s;
    return out;
}
} // namespace

std::optional<DeviceField> deviceFieldOfCheck(int entry)
{
    for (const FieldCheck& c : kFieldChecks)
        if (c.entry == entry)
            return c.field;
    return std::nullopt;
}

QString documentedDefault(DeviceField field)
{
    switch (field) {
    case DeviceField::DiagTimeOut: return QStringLiteral("0");
    case DeviceField::Class: return QStringLiteral("A");
    case DeviceField::JoinEUI: return QStringLiteral("0000000000000000");
    default: return {}; // RX2_Datarate: empty is the band's default
    }
}

QString importMessageText(const QString& catalogueText, const ImportProblem& problem)
{
    return problem.detail.isEmpty() ? catalogueText : catalogueText + QLatin1Char(' ') + problem.detail;
}

int assignDeviceAddresses(LoRaDeviceList& list, const QList<int>& which, const QString& from, bool& ok)
{
    const std::optional<quint32> start = parseAddressFrom(from, ok);
    if (!ok)
        return 0;
    const QSet<int> chosen(which.begin(), which.end());
    QSet<quint32> used;
    for (int s = 0; s < list.size(); ++s) {
        quint32 a = 0;
        if (list[s].inUse() && !(chosen.contains(s) && isOTAA(list[s])) && addressValue(list[s].FDevAdd, a))
            used.insert(a);
    }
    AddressSource source(used, start);
    int changed = 0;
    for (int s : which) {
        if (s < 0 || s >= list.size() || !isOTAA(list[s]))
            continue;
        list[s].FDevAdd = source.take();
        ++changed;
    }
    return changed;
}

bool acceptsDefault(DeviceField field)
{
    switch (field) {
    case DeviceField::ActivationMethod:
    case DeviceField::Class:
    case DeviceField::RX2_Datarate:
    case DeviceField::DiagTimeOut:
    case DeviceField::JoinEUI: return true;
    default: return false;
    }
}

QString normalizeHex(const QString& text)
{
    // Most values are bare digits already, mostly upper case: no new text for them.
    if (const HexScan scan = scanHexDigits(text); scan.allHex)
        return scan.anyLower ? text.toUpper() : text;
    QString s = text.trimmed();
    if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        s.remove(0, 2);
    s.removeIf([](QChar c) { return c.isSpace() || c == u'-' || c == u':'; });
    return s.toUpper();
}

const TDeviceLoRa& ImportPlan::device(qsizetype row) const
{
    const int home = m_home.at(row);
    return home >= 0 ? result[home] : m_held.at(~home);
}

int ImportPlan::problemRows() const
{
    return static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [](const ImportRow& r) { return !r.problems.isEmpty(); }));
}

bool ImportPlan::canApply() const
{
    if (refusal)
        return false;
    return std::all_of(rows.begin(), rows.end(), [](const ImportRow& r) { return r.leftOut || r.problems.isEmpty(); });
}

ImportPlan planImport(const LoRaDeviceList& current, const DeviceSheet& sheet, const ImportRequest& request)
{
    ImportPlan plan;
    if (request.mapping.columnsOf(DeviceField::DeviceEUI).isEmpty()) {
        plan.refusal = CheckFailure{ImportText::kNoDeviceEuiColumn, {}};
        plan.result = current;
        return plan;
    }
    const RowBuilder builder(sheet, request);
    const ImportMode mode = request.mode;
    const auto source = [&builder](const Sources& s, DeviceField f) { return builder.heading(s, f); };

    // Devices of the table by Device EUI (the first one when repeated).
    QHash<QString, int> tableSlot;
    for (int s = current.size() - 1; s >= 0; --s)
        if (current[s].inUse())
            tableSlot.insert(sameKey(current[s].FDeviceEUI), s);

    // Device EUIs first: they tell which slot each row takes.
    plan.rows.reserve(sheet.rows.size());
    QList<QString> eui; // the row's Device EUI as compared
    QList<int> known;   // table slot of the row's Device EUI, -1 when new
    eui.reserve(sheet.rows.size());
    known.reserve(sheet.rows.size());
    for (const SheetRow& r : sheet.rows) {
        QString e = builder.deviceEUI(r);
        const int k = tableSlot.value(e, -1);
        ImportRow& row = plan.rows.emplace_back();
        row.line = r.line;
        row.updates = k >= 0 && mode != ImportMode::Append;
        known << k;
        eui << std::move(e);
    }

    // Slots: an updated device stays where it is, the others take free slots in
    // file order. Returns how many new devices there are; rows without room get
    // -1 but a number past the last slot for their messages.
    const QList<int> free = freeSlots(current, mode);
    QList<qint64> number(plan.rows.size());
    const auto assign = [&](bool leaveOutBad) {
        int needed = 0;
        for (qsizetype i = 0; i < plan.rows.size(); ++i) {
            ImportRow& row = plan.rows[i];
            row.leftOut = leaveOutBad && !row.problems.isEmpty();
            row.slot = -1;
            if (row.leftOut)
                continue;
            if (known[i] >= 0 && mode == ImportMode::Update) {
                row.slot = known[i];
            } else {
                row.slot = needed < free.size() ? free[needed] : -1;
                number[i] = needed < free.size() ? free[needed] + 1 : LoRaDeviceList::kSlots + needed - free.size() + 1;
                ++needed;
                continue;
            }
            number[i] = row.slot + 1;
        }
        return needed;
    };
    assign(false);

    // Each row becomes a device, built where it will stay: in its slot of the
    // result, or aside when it has none or an earlier row took it (a Device EUI
    // repeated). A known Device EUI starts from the table's device.
    if (mode != ImportMode::Replace)
        plan.result = current;
    plan.m_home.reserve(plan.rows.size());
    std::vector<bool> taken(static_cast<size_t>(plan.result.size()));
    QList<Sources> sources; // the columns of the row's fields
    sources.reserve(sheet.rows.size());
    QList<Reported> reported;
    reported.reserve(sheet.rows.size());
    for (qsizetype i = 0; i < plan.rows.size(); ++i) {
        ImportRow& row = plan.rows[i];
        const int k = known[i];
        const int slot = row.slot;
        TDeviceLoRa* device = nullptr;
        if (slot >= 0 && !taken[static_cast<size_t>(slot)]) {
            taken[static_cast<size_t>(slot)] = true;
            plan.m_home << slot;
            device = &plan.result[slot];
            // An updated device is already the table's one there.
            if (k < 0 || mode != ImportMode::Update)
                *device = TDeviceLoRa();
        } else {
            plan.m_home << ~static_cast<int>(plan.m_held.size());
            device = &plan.m_held.emplace_back();
            if (k >= 0 && mode == ImportMode::Update)
                *device = current[k];
        }
        if (k >= 0 && mode == ImportMode::Replace) {
            device->UpLinkRules = current[k].UpLinkRules;
            device->DownLinkRules = current[k].DownLinkRules;
        }
        Sources& from = sources.emplace_back();
        builder.build(sheet.rows[i], *device, from, row, reported.emplace_back());
        if (k >= 0 && mode == ImportMode::Append)
            row.problems.append({source(from, DeviceField::DeviceEUI), {ImportText::kAlreadyInTable, {k + 1}}});
        for (DeviceField f : kKeyFields)
            if (allZero(device->*deviceFieldInfo(f).text))
                row.problems.append({source(from, f), {ImportText::kZeroKey, {}}});
    }

    // OTAA devices need an address the list does not hold yet: the ones of
    // the devices that stay and of ABP rows are taken first.
    {
        QSet<int> updated;
        for (qsizetype i = 0; i < plan.rows.size(); ++i)
            if (plan.rows[i].updates)
                updated.insert(known[i]);
        QSet<quint32> used;
        quint32 a = 0;
        if (mode != ImportMode::Replace)
            for (int s = 0; s < current.size(); ++s)
                if (current[s].inUse() && !updated.contains(s) && addressValue(current[s].FDevAdd, a))
                    used.insert(a);
        for (qsizetype i = 0; i < plan.rows.size(); ++i)
            if (!isOTAA(plan.device(i)) && addressValue(plan.device(i).FDevAdd, a))
                used.insert(a);
        bool ok = true;
        AddressSource addresses(used, parseAddressFrom(request.addressFrom, ok));
        for (qsizetype i = 0; i < plan.rows.size(); ++i) {
            TDeviceLoRa& d = plan.m_home[i] >= 0 ? plan.result[plan.m_home[i]] : plan.m_held[~plan.m_home[i]];
            if (!isOTAA(d))
                continue;
            const bool given = !blank(d.FDevAdd);
            if (given && (!addressValue(d.FDevAdd, a) || !used.contains(a))) {
                if (addressValue(d.FDevAdd, a))
                    used.insert(a);
                continue; // its own, or a fault the checks name
            }
            d.FDevAdd = addresses.take();
            plan.rows[i].notes.append({source(sources[i], DeviceField::DeviceAddress),
                                       {given ? ImportText::kAddressTaken : ImportText::kAddressAssigned, {}},
                                       d.FDevAdd});
        }
    }

    // The editor's device checks, with the device number the row gets; first
    // in the row's list, as the editor would show them. Every fault of a row
    // is named: a faulty field is given a value the checks pass, then they run again.
    for (qsizetype i = 0; i < plan.rows.size(); ++i) {
        TDeviceLoRa probe = plan.device(i);
        QList<ImportProblem> found;
        for (int round = 0; round <= kDeviceFieldCount; ++round) {
            const auto fault = Check_Device(probe, number[i]);
            if (!fault)
                break;
            const auto field = deviceFieldOfCheck(fault->entry);
            if (!field) {
                found.append({source(sources[i], DeviceField::DeviceName), *fault});
                break;
            }
            const size_t f = static_cast<size_t>(*field);
            if (!reported[i].test(f)) {
                const bool missing = blank(deviceFieldValue(probe, *field));
                found.append({source(sources[i], *field), missing ? CheckFailure{ImportText::kMissing, {}} : *fault});
                reported[i].set(f);
            }
            putStandIn(probe, *field);
        }
        plan.rows[i].problems = found + plan.rows[i].problems;
    }

    // A Device EUI twice in the file; a session (address and network key) twice
    // among the devices the list will hold.
    using Session = std::pair<QString, QString>; // address, network session key; empty when either is
    QHash<QString, int> euiLine;
    QHash<Session, int> sessionLine;
    euiLine.reserve(plan.rows.size());
    sessionLine.reserve(plan.rows.size());
    QHash<Session, int> sessionDevice;
    // OTAA devices have none: the gateway makes theirs at the join.
    const auto sessionOf = [](const TDeviceLoRa& d) {
        if (!isABP(d))
            return Session();
        Session s{sameKey(d.FDevAdd), sameKey(d.FNetSessKey)};
        return s.first.isEmpty() || s.second.isEmpty() ? Session() : s;
    };
    if (mode != ImportMode::Replace) {
        QSet<int> updated;
        for (qsizetype i = 0; i < plan.rows.size(); ++i)
            if (plan.rows[i].updates)
                updated.insert(known[i]);
        for (int s = 0; s < current.size(); ++s)
            if (current[s].inUse() && !updated.contains(s))
                if (const Session session = sessionOf(current[s]);
                    !session.first.isEmpty() && !sessionDevice.contains(session))
                    sessionDevice.insert(session, s + 1);
    }
    for (qsizetype i = 0; i < plan.rows.size(); ++i) {
        ImportRow& row = plan.rows[i];
        if (!eui[i].isEmpty()) {
            if (const auto first = euiLine.constFind(eui[i]); first != euiLine.cend())
                row.problems.append(
                    {source(sources[i], DeviceField::DeviceEUI), {ImportText::kRepeatedInFile, {first.value()}}});
            else
                euiLine.insert(eui[i], row.line);
        }
        const Session session = sessionOf(plan.device(i));
        if (session.first.isEmpty())
            continue;
        const QString address = source(sources[i], DeviceField::DeviceAddress);
        if (sessionDevice.contains(session))
            row.problems.append({address, {ImportText::kSameSessionAsDevice, {sessionDevice.value(session)}}});
        else if (sessionLine.contains(session))
            row.problems.append({address, {ImportText::kSameSessionAsLine, {sessionLine.value(session)}}});
        else
            sessionLine.insert(session, row.line);
    }

    const int needed = request.skipBad ? assign(true) : assign(false);
    if (needed > free.size())
        plan.refusal = CheckFailure{ImportText::kTooMany, {needed, free.size()}};

    QSet<int> kept;
    for (qsizetype i = 0; i < plan.rows.size(); ++i) {
        const ImportRow& row = plan.rows[i];
        if (row.leftOut)
            ++plan.skipped;
        else if (!row.problems.isEmpty())
            continue; // it blocks the import: counted nowhere
        else if (row.updates)
            ++plan.updated, kept.insert(known[i]);
        else
            ++plan.imported;
    }
    if (mode == ImportMode::Replace)
        for (int s = 0; s < current.size(); ++s)
            plan.removed += current[s].inUse() && !kept.contains(s);

    // The list stays as it was: every row's device goes aside.
    const auto setAside = [&plan] {
        for (int& home : plan.m_home)
            if (home >= 0) {
                plan.m_held << std::move(plan.result[home]);
                home = ~static_cast<int>(plan.m_held.size() - 1);
            }
    };
    if (!plan.canApply()) {
        setAside();
        plan.result = current;
        return plan;
    }
    // Rows left out move the others up: the devices are placed again.
    bool placed = true;
    for (qsizetype i = 0; i < plan.rows.size() && placed; ++i) {
        const ImportRow& row = plan.rows[i];
        placed = !row.leftOut && row.slot >= 0 ? plan.m_home[i] == row.slot : plan.m_home[i] < 0;
    }
    if (!placed) {
        setAside();
        plan.result = mode == ImportMode::Replace ? LoRaDeviceList() : current;
        for (qsizetype i = 0; i < plan.rows.size(); ++i)
            if (!plan.rows[i].leftOut && plan.rows[i].slot >= 0)
                plan.result[plan.rows[i].slot] = plan.device(i);
    }
    return plan;
}
