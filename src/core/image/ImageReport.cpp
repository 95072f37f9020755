/*
 * Turns inspected image data into records of named fields with readable values. The parameter
 * block becomes one NamedRecord directly. The tables (header, each device, each rule) are streamed
 * to a RecordSink one record at a time. Adapters collect those records into NamedRecords, either
 * through a callback or into a list. Field values are built in one reused std::string, so each
 * string_view given to a sink holds only until the next value is made, and a sink must copy what
 * it keeps during field(). The text and JSON forms replay NamedRecords through writer sinks and
 * gather the output pieces into one QByteArray.
 */
#include "core/image/ImageReport.h"

#include "core/common/JsonText.h"
#include "core/common/TextPieces.h"
#include "core/image/ImageConversions.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Writes two uppercase digits, high nibble first, and returns the position after them; the caller
// provides room for both.
char* putHexByte(char* p, uint8_t byte)
{
    *p++ = kHexDigits[byte >> 4];
    *p++ = kHexDigits[byte & 15];
    return p;
}

// "0x" and the digits without leading zeros, as QString::number(v, 16).toUpper().
char* putHexNumber(char* p, uint32_t v)
{
    *p++ = '0';
    *p++ = 'x';
    // Starts at the top nibble of the 32-bit value and steps down past the leading zero nibbles,
    // stopping at shift 0 so that zero still prints "0x0". For example, 0x1A0 stops at shift 8 and
    // gives "0x1A0". The longest result is 10 characters.
    int shift = 28;
    while (shift > 0 && !(v >> shift))
        shift -= 4;
    for (; shift >= 0; shift -= 4)
        *p++ = kHexDigits[(v >> shift) & 15];
    return p;
}

// One Latin-1 character as UTF-8.
char* putLatin1(char* p, uint8_t c)
{
    // Bytes 0x80 to 0xFF take two bytes: 0xE9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
    if (c < 0x80) {
        *p++ = static_cast<char>(c);
    } else {
        *p++ = static_cast<char>(0xC0 | (c >> 6));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return p;
}

void appendHex(QString& s, uint8_t byte)
{
    s += QLatin1Char(kHexDigits[byte >> 4]);
    s += QLatin1Char(kHexDigits[byte & 15]);
}

QString hexNumber(uint32_t v) { return QStringLiteral("0x") + QString::number(v, 16).toUpper(); }

bool allZero(const uint8_t* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i])
            return false;
    return true;
}

// The four bytes are printed as decimal numbers in stored order.
QString dotted(const uint8_t* p) { return QStringLiteral("%1.%2.%3.%4").arg(p[0]).arg(p[1]).arg(p[2]).arg(p[3]); }

// Hex digits, then the bytes themselves in quotes when all are printable ASCII.
std::string_view testBytesText(const QByteArray& bytes, std::string& out)
{
    // The room needed is 2 digits per byte, plus a space, two quotes and the bytes themselves,
    // which is at most 3n+3. An empty array is not printable and yields an empty view.
    out.resize(static_cast<std::size_t>(3 * bytes.size() + 3));
    char* p = out.data();
    bool printable = !bytes.isEmpty();
    for (char c : bytes) {
        p = putHexByte(p, static_cast<uint8_t>(c));
        // The test excludes high bytes whether char is signed (they are negative) or unsigned
        // (they are at least 0x7F).
        printable = printable && c >= 0x20 && c < 0x7F;
    }
    if (printable) {
        *p++ = ' ';
        *p++ = '"';
        p = std::copy(bytes.begin(), bytes.end(), p);
        *p++ = '"';
    }
    return {out.data(), static_cast<std::size_t>(p - out.data())};
}

// Only the exact option word 0x1111 counts as gateway; it also decides how device classes are read
// below.
bool gatewayMode(const TLoRaWAN_Infos& infos) { return infos.opzioni_funzionamento == 0x1111; }
} // namespace

QString hexText(const uint8_t* bytes, int count)
{
    QString s;
    s.reserve(2 * count);
    for (int i = 0; i < count; ++i)
        appendHex(s, bytes[i]);
    return s;
}

QString reversedHexText(const uint8_t* bytes, int count)
{
    QString s;
    s.reserve(2 * count);
    for (int i = count - 1; i >= 0; --i)
        appendHex(s, bytes[i]);
    return s;
}

QString zeroTerminatedText(const uint8_t* bytes, int count)
{
    int n = 0;
    // The text stops at the first zero byte, or after `count` bytes when there is none.
    while (n < count && bytes[n])
        ++n;
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes), n);
}

NamedRecord describeParamBlock(const ParamBlock& block)
{
    NamedRecord rec{QStringLiteral("parameter block"), 0, {}};
    const uint8_t* p = block.data();
    for (const LayoutField& f : kParamBlockLayout) {
        const uint8_t* at = p + f.offset;
        QString value;
        switch (f.key) {
        case PF_DeviceIp:
        case PF_SubnetMask:
        case PF_GatewayIp:
        case PF_SecondaryDns:
        case PF_PrimaryDns: value = dotted(at); break;
        case PF_HostName:
        case PF_FormatVersion: value = zeroTerminatedText(at, f.width); break;
        case PF_TablesBase: value = hexNumber(getNumber(p, f)); break;
        case PF_Checksum: value = QStringLiteral("%1, matches").arg(hexNumber(getNumber(p, f))); break;
        default:
            // Reserved ranges that are all zero are skipped. Other reserved ranges, and any field
            // wider than 4 bytes, are shown as hex; narrower fields are shown as decimal numbers.
            if (QLatin1String(f.name).startsWith(QLatin1String("reserved"))) {
                if (allZero(at, f.width))
                    continue;
                value = hexText(at, f.width);
            } else if (f.width > 4) {
                value = hexText(at, f.width);
            } else {
                value = QString::number(getNumber(p, f));
            }
        }
        rec.fields.append({QString::fromLatin1(f.name), f.offset, value});
    }
    return rec;
}

namespace {
// A value's text in `v`, made anew for each field; the views last until `v` changes.
std::string_view number(std::string& v, qint64 n)
{
    v.clear();
    appendNumber(v, n);
    return v;
}

std::string_view hexNumber(std::string& v, uint32_t n)
{
    // This holds "0x" plus up to 8 digits, the longest that putHexNumber writes.
    char digits[10];
    v.assign(digits, static_cast<std::size_t>(putHexNumber(digits, n) - digits));
    return v;
}

std::string_view hex(std::string& v, const uint8_t* p, int n, bool reversed)
{
    v.clear();
    for (int i = 0; i < n; ++i) {
        // With `reversed`, the last stored byte is printed first, so the stored bytes 01 02 give
        // "0201".
        const uint8_t byte = p[reversed ? n - 1 - i : i];
        v += kHexDigits[byte >> 4];
        v += kHexDigits[byte & 15];
    }
    return v;
}

std::string_view zeroTerminatedLatin1(std::string& v, const uint8_t* p, int n)
{
    v.clear();
    for (int i = 0; i < n && p[i]; ++i) {
        char utf8[2];
        v.append(utf8, static_cast<std::size_t>(putLatin1(utf8, p[i]) - utf8));
    }
    return v;
}

std::string_view withMeaning(std::string& v, qint64 n, std::string_view meaning)
{
    number(v, n);
    // An empty meaning leaves only the number; otherwise it is appended in brackets, so band 1
    // gives "1 (US915)".
    if (!meaning.empty()) {
        v += " (";
        v += meaning;
        v += ')';
    }
    return v;
}

std::string_view bandText(int band)
{
    static const char* const names[] = {"EU868", "US915", "KR920", "AS923"};
    // Negative and out-of-range band numbers both give "unknown".
    return band >= 0 && band < 4 ? names[band] : "unknown";
}

// Fields of one layout go to the sink under their short names and file offsets.
template <std::size_t N>
class LayoutRecords {
public:
    LayoutRecords(RecordSink& sink, const LayoutField (&layout)[N])
        : m_sink(sink)
        , m_layout(layout)
    {
        // Each name is cut at its first comma, so "X, more" becomes "X", while a name without a
        // comma is kept whole. The views point into the layout's own strings.
        for (std::size_t i = 0; i < N; ++i) {
            const std::string_view name = layout[i].name;
            m_names[i] = name.substr(0, name.find(','));
        }
    }
    void begin(std::string_view title, int offset)
    {
        m_offset = offset;
        m_sink.begin(title, offset);
    }
    // `key` indexes the layout array directly, so each key must equal its field's position in the
    // layout. The offset reported is the record's offset plus the field's offset.
    void add(int key, std::string_view value) { m_sink.field(m_names[key], m_offset + m_layout[key].offset, value); }
    // A meaning read from other fields: it has no bytes of its own.
    void extra(std::string_view name, std::string_view value) { m_sink.field(name, -1, value); }
    void end() { m_sink.end(); }

private:
    RecordSink& m_sink;
    // Only a reference is held, so the layout must outlive this object.
    const LayoutField (&m_layout)[N];
    std::array<std::string_view, N> m_names;
    int m_offset = 0;
};

// Collects a record as named fields for describeTables' callback form.
class NamedRecordSink final : public RecordSink {
public:
    explicit NamedRecordSink(const std::function<void(const NamedRecord&)>& out)
        : m_out(out)
    {
    }
    void begin(std::string_view title, int offset) override
    {
        // One NamedRecord is reused, so begin() clears the fields left by the previous record.
        m_record.title = utf8(title);
        m_record.offset = offset;
        m_record.fields.clear();
    }
    void field(std::string_view name, int offset, std::string_view value) override
    {
        m_record.fields.append({utf8(name), offset, utf8(value)});
    }
    // The callback receives the same object each time, and the next begin() clears it, so a
    // callback that keeps the record must copy it.
    void end() override { m_out(m_record); }

private:
    static QString utf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
    // Only a reference to the callback is held; it is valid here because the sink lives only
    // inside the describeTables call that receives the callback.
    const std::function<void(const NamedRecord&)>& m_out;
    NamedRecord m_record;
};
} // namespace

QList<NamedRecord> describeTables(const InspectedTables& tables, bool withKeys)
{
    QList<NamedRecord> out;
    describeTables(tables, withKeys, [&out](const NamedRecord& r) { out.append(r); });
    return out;
}

void describeTables(const InspectedTables& tables, bool withKeys, const std::function<void(const NamedRecord&)>& sink)
{
    NamedRecordSink named(sink);
    describeTables(tables, withKeys, named);
}

void describeTables(const InspectedTables& tables, bool withKeys, RecordSink& sink)
{
    const TLoRaWAN_Infos& in = tables.infos;
    const bool gateway = gatewayMode(in);
    std::string v;
    std::string title;

    LayoutRecords h(sink, kHeaderLayout);
    h.begin("LoRaWAN header", 0);
    h.add(HF_Num_Devices, number(v, in.Num_Devices));
    h.add(HF_Num_Rules, number(v, in.Num_Rules));
    h.add(HF_Address_DevList, hexNumber(v, in.Address_DevList));
    h.add(HF_Address_RuleList, hexNumber(v, in.Address_RuleList));
    h.add(HF_Address_ConfFile, hexNumber(v, in.Address_ConfFile));
    // The mode text is "gateway" for 0x1111, "end node" for 0x2100 and "unknown" for anything
    // else.
    hexNumber(v, in.opzioni_funzionamento);
    v += " (";
    v += gateway ? "gateway" : in.opzioni_funzionamento == 0x2100 ? "end node" : "unknown";
    v += ')';
    h.add(HF_opzioni_funzionamento, v);
    h.add(HF_RF_Band, withMeaning(v, in.RF_Band, bandText(in.RF_Band)));
    h.add(HF_DataRate, withMeaning(v, in.DataRate, dataRateText(in.DataRate, in.RF_Band)));
    h.add(HF_Adaptive_DataRate, number(v, in.Adaptive_DataRate));
    h.add(HF_Transmission_Type, number(v, in.Transmission_Type));
    h.add(HF_position_diagnostic, number(v, in.position_diagnostic));
    h.add(HF_Freq_SubBand, number(v, in.Freq_SubBand));
    h.end();

    // 1-based first and last rule of each device (rules are grouped by device).
    std::vector<std::pair<int, int>> ruleRanges(in.Devices_List.size(), {0, 0});
    // A rule whose device index lies past the device list is skipped. The first rule seen for a
    // device sets its start (0 means none yet), and each later rule moves its end. For example,
    // rules for devices 0, 0 and 1 give device 1 the range 1..2 and device 2 the range 3..3.
    for (size_t k = 0; k < in.Rules_List.size(); ++k) {
        const size_t dev = in.Rules_List[k].num_device;
        if (dev >= ruleRanges.size())
            continue;
        if (!ruleRanges[dev].first)
            ruleRanges[dev].first = static_cast<int>(k) + 1;
        ruleRanges[dev].second = static_cast<int>(k) + 1;
    }
    LayoutRecords r(sink, kDeviceLayout);
    for (size_t i = 0; i < in.Devices_List.size(); ++i) {
        const TLoRaWAN_Device& d = in.Devices_List[i];
        title = "device ";
        appendNumber(title, qint64(i) + 1);
        // Device records follow the header directly, one fixed-size record each.
        r.begin(title, kHeaderSize + static_cast<int>(i) * kDeviceRecordSize);
        r.add(DF_DevEUI, hex(v, d.DevEUI.data(), 8, true));
        r.add(DF_JoinEUI, hex(v, d.JoinEUI.data(), 8, true));
        r.add(DF_DevNAME, zeroTerminatedLatin1(v, d.DevNAME.data(), 16));
        for (const auto& [key, bytes] :
             {std::pair{DF_NwkSKey, d.NwkSKey.data()}, std::pair{DF_AppSKey, d.AppSKey.data()},
              std::pair{DF_AppKey, d.AppKey.data()}}) {
            // Without `withKeys`, a key that is set shows as 32 asterisks and an all-zero key
            // shows as empty, so whether a key exists stays visible.
            if (withKeys)
                r.add(key, hex(v, bytes, 16, false));
            else
                r.add(key,
                      allZero(bytes, 16) ? std::string_view() : std::string_view("********************************"));
        }
        r.add(DF_DevADDR, hex(v, d.DevADDR.data(), 4, true));
        r.add(DF_options, hexNumber(v, d.options));
        r.add(DF_timeout, number(v, d.timeout));
        r.add(DF_DL_settings, withMeaning(v, d.DL_settings, dataRateText(d.DL_settings, in.RF_Band)));
        // In end-node mode the two low bits hold a class code instead of the class C flag.
        static const char* const codes[] = {"A", "B", "C", "?"};
        // In gateway mode a single flag bit chooses between class C and class A; otherwise the two
        // low bits index A, B, C or "?".
        r.extra("class", gateway ? (d.options & kDeviceClassC ? "C" : "A") : codes[d.options & 3]);
        r.extra("activation", d.options & kDeviceOtaa ? "OTAA" : "ABP");
        const auto [first, last] = i < ruleRanges.size() ? ruleRanges[i] : std::pair{0, 0};
        v.clear();
        // A device with no rules gets an empty "rules" value.
        if (first) {
            appendNumber(v, first);
            v += "..";
            appendNumber(v, last);
        }
        r.extra("rules", v);
        r.end();
    }

    // The rule table's file offset is the header size plus the distance from the device list
    // address to the rule list address.
    const int ruleTable = static_cast<int>(in.Address_RuleList - in.Address_DevList) + kHeaderSize;
    LayoutRecords u(sink, kRuleLayout);
    std::string testBytes;
    for (size_t k = 0; k < in.Rules_List.size(); ++k) {
        const TLoRaWAN_Rule& x = in.Rules_List[k];
        title = "rule ";
        appendNumber(title, qint64(k) + 1);
        u.begin(title, ruleTable + static_cast<int>(k) * kRuleRecordSize);
        // The stored index is shown together with the 1-based device title, so 0 gives "0 (device
        // 1)".
        number(v, x.num_device);
        v += " (device ";
        appendNumber(v, x.num_device + 1);
        v += ')';
        u.add(RF_num_device, v);
        u.add(RF_port, number(v, x.port));
        // number() runs only in the else branch, so `v` is untouched when the value is kNoTest.
        u.add(RF_start_test, x.start_test == kNoTest ? std::string_view("none") : number(v, x.start_test));
        u.add(RF_len_test, x.len_test == kNoTest ? std::string_view("none") : number(v, x.len_test));
        u.add(RF_data_test_add, hexNumber(v, x.data_test_add));
        u.add(RF_time_poll, number(v, x.time_poll));
        u.add(RF_byte_offset_frame, number(v, x.byte_offset_frame));
        u.add(RF_byte_offset_memory, number(v, x.byte_offset_memory));
        u.add(RF_num_bytes, number(v, x.num_bytes));
        hexNumber(v, x.options);
        // The text gives the direction first, then each trigger flag that is set, such as "0x5
        // (uplink, on timer)".
        v += x.options & kRuleDownlink ? " (downlink" : " (uplink";
        if (x.options & kRuleOnChange)
            v += ", on change";
        if (x.options & kRuleOnCommand)
            v += ", on command";
        if (x.options & kRuleOnTimer)
            v += ", on timer";
        v += ')';
        u.add(RF_options, v);
        // The test bytes use their own buffer, reused from rule to rule.
        u.extra("test bytes", testBytesText(x.data_test, testBytes));
        u.end();
    }
}

namespace {
std::string_view view(const QByteArray& b) { return {b.constData(), static_cast<std::size_t>(b.size())}; }

void writeRecord(const NamedRecord& rec, RecordSink& sink)
{
    // The title and the values are converted into temporaries that last only for their own call,
    // so a sink must copy them there. The names are kept in this list until the record ends.
    QList<QByteArray> names; // they must last until end()
    names.reserve(rec.fields.size());
    for (const NamedField& f : rec.fields)
        names.append(f.name.toUtf8());
    sink.begin(view(rec.title.toUtf8()), rec.offset);
    for (qsizetype i = 0; i < rec.fields.size(); ++i)
        sink.field(view(names[i]), rec.fields[i].offset, view(rec.fields[i].value.toUtf8()));
    sink.end();
}
} // namespace

namespace {
// The records as one text: for a few records, where nothing is written in pieces.
template <typename Writer, typename Records>
QByteArray collected(const Records& records)
{
    QByteArray out;
    {
        // The inner scope destroys the writer and the pieces before `out` is returned, so any
        // output they produce when destroyed is included.
        TextPieces pieces([&out](QByteArrayView piece) { out += piece; });
        Writer writer(pieces);
        for (const NamedRecord& rec : records)
            writeRecord(rec, writer);
    }
    return out;
}
} // namespace

QString recordText(const NamedRecord& rec)
{
    // A single record is passed as a span of one element.
    return QString::fromUtf8(collected<RecordTextWriter>(std::span<const NamedRecord>(&rec, 1)));
}

QString recordsText(const QList<NamedRecord>& records)
{
    return QString::fromUtf8(collected<RecordTextWriter>(records));
}

QByteArray recordJson(const NamedRecord& rec)
{
    return collected<RecordJsonWriter>(std::span<const NamedRecord>(&rec, 1));
}
