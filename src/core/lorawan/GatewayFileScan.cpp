/*
 * Hands a GatewayVisitor the attribute values of each device and then each of its rules, as UTF-8
 * pointers. It has two passes. A fast scanner works over the raw text, but only when the text is
 * in the editor's exact form. A walk works over a parsed pugixml document in any form. The scanner
 * matches fixed literals and attribute leads in a fixed order and cuts each value out in place
 * with a NUL. Any byte that is out of place ends the scan as Unsure, so the caller can fall back
 * to the parsed walk. In both passes, a visitor that returns false ends the pass as Stopped.
 * LoadableGatewayVisitor filters devices by mode and by the editor's limits before it calls
 * loadDevice and loadRule.
 */
#include "core/lorawan/GatewayFileScan.h"

#include "core/common/XmlFastPaths.h"
#include "core/lorawan/LoRaDeviceList.h"

#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {
using V = GatewayValues;

// ` name="` for each name, as the editor writes it.
template <size_t N>
std::array<std::string, N> leads(const char* const (&names)[N])
{
    // For a name "Port" the lead is ` Port="`. It holds the blank, the name, the equals sign and
    // the opening quote, so one skip checks all four.
    std::array<std::string, N> out;
    for (size_t k = 0; k < N; ++k)
        out[k] = std::string(" ") + names[k] + "=\"";
    return out;
}
// These are built once at static initialisation, in the same order as the GatewayValues indexes,
// so lead k fills value k.
const auto kDeviceLeads = leads(V::kDeviceNames);
const auto kUplinkLeads = leads(V::kUplinkNames);
const auto kDownlinkLeads = leads(V::kDownlinkNames);

// Reads the editor's own form and nothing else: what it accepts, a parser
// reads as the same elements and values.
class Scanner {
public:
    // `text` must be writable, because values() overwrites each closing quote with a NUL. `m_end`
    // is one past the last byte, so the buffer needs no terminator of its own.
    Scanner(char* text, qsizetype size, GatewayVisitor& visit)
        : m_p(text)
        , m_end(text + size)
        , m_visit(visit)
    {
    }

    GatewayPassEnd run()
    {
        // The root must open at the very first byte, and the device list must follow it with no
        // byte in between. Any declaration, blank or reordering before that is Unsure.
        if (!skip("<") || !skip(gw::Root) || !skip("><") || !skip(gw::Devices_List))
            return GatewayPassEnd::Unsure;
        if (!skip("/>")) {
            if (!skip(">"))
                return GatewayPassEnd::Unsure;
            // device() returns false both on a form mismatch and on a visitor stop. `m_end_`
            // records which one happened, so the pass returns that reason.
            for (int number = 1; !closes(gw::Devices_List); ++number)
                if (!device(number))
                    return m_end_;
        }
        if (!closes(gw::Root))
            return GatewayPassEnd::Unsure;
        // The version comment, and nothing else, may follow.
        while (m_p < m_end)
            if (!comment())
                return GatewayPassEnd::Unsure;
        // Done is returned only when the text ends right after the root's closing tag and zero or
        // more comments.
        return GatewayPassEnd::Done;
    }

private:
    // unsure() and stopped() set the reason and return false, so a caller can write `return
    // unsure();` inside a chain of tests.
    bool unsure()
    {
        m_end_ = GatewayPassEnd::Unsure;
        return false;
    }
    bool stopped()
    {
        m_end_ = GatewayPassEnd::Stopped;
        return false;
    }

    // Steps over `literal` when the text goes on with it. Names are short:
    // a few overlapping words beat a call.
    bool skip(std::string_view literal)
    {
        const size_t n = literal.size();
        // With fewer bytes left than the literal, nothing matches and nothing past `m_end` is
        // read.
        if (size_t(m_end - m_p) < n)
            return false;
        const char* l = literal.data();
        bool same = true;
        // Eight-byte words are compared at 0, 8, and so on while more than eight bytes remain, and
        // then one last word that ends at n overlaps the others. For n = 12 the words at 0 and 4
        // cover bytes 0 to 11. For n = 8 only the last word is compared.
        if (n >= 8) {
            for (size_t i = 0; i + 8 < n; i += 8)
                same = same && load<uint64_t>(m_p + i) == load<uint64_t>(l + i);
            same = same && load<uint64_t>(m_p + n - 8) == load<uint64_t>(l + n - 8);
        } else if (n >= 4) {
            // Two four-byte words are compared, at 0 and at n − 4. For n = 5 these cover bytes 0
            // to 3 and 1 to 4.
            same = load<uint32_t>(m_p) == load<uint32_t>(l) && load<uint32_t>(m_p + n - 4) == load<uint32_t>(l + n - 4);
        } else {
            for (size_t i = 0; i < n; ++i)
                same = same && m_p[i] == l[i];
        }
        // The position moves only on a full match. A failed skip leaves `m_p` where it was, so the
        // caller can try another literal next, as with "/>" and then ">".
        if (same)
            m_p += n;
        return same;
    }
    template <typename Word>
    static Word load(const char* p)
    {
        Word w;
        // memcpy reads a word at any alignment without breaking the aliasing rules.
        std::memcpy(&w, p, sizeof w);
        return w;
    }

    // The first byte from `p` that ends a value or needs a closer look (a
    // quote, a reference, markup, a control or non-ASCII byte). Most values
    // are a few bytes long: a byte at a time through a table beats words.
    char* nextNotable(char* p) const
    {
        static constexpr auto notable = [] {
            std::array<bool, 256> t{};
            for (int c = 0; c < 256; ++c)
                t[size_t(c)] = c < 0x20 || c == '"' || c == '&' || c == '<' || c >= 0x80;
            return t;
        }();
        // When no notable byte follows, this stops at `m_end`.
        while (p < m_end && !notable[static_cast<unsigned char>(*p)])
            ++p;
        return p;
    }
    bool closes(std::string_view element) { return skip("</") && skip(element) && skip(">"); }

    // One `<!--...-->` without "--" inside.
    bool comment()
    {
        if (!skip("<!--"))
            return false;
        const char* text = m_p;
        // The comment's text runs to its first '-', which must begin "-->". A single '-' inside
        // the comment therefore makes the whole text Unsure.
        while (m_p < m_end && *m_p != '-')
            ++m_p;
        if (!plainBytes(text, m_p))
            return false;
        return skip("-->");
    }

    // Bytes a parser keeps as they are in a value (no reference, no line
    // break or tab it would turn into a blank), and valid UTF-8.
    static bool plainBytes(const char* from, const char* to)
    {
        bool ascii = true;
        for (const char* c = from; c < to; ++c) {
            const auto u = static_cast<unsigned char>(*c);
            // Tab, CR and LF are refused along with the other controls, because a parser would
            // turn them into blanks.
            if (u < 0x20 || u == '&' || u == '<')
                return false;
            ascii = ascii && u < 0x80;
        }
        // UTF-8 is validated only when a byte at or above 0x80 was seen.
        return ascii || QByteArrayView(from, to - from).isValidUtf8();
    }

    // ` name="value"` for each of `lead` in turn (` name="` each); each value
    // is cut out where it lies.
    bool values(const std::string* lead, int count, const char** out)
    {
        for (int k = 0; k < count; ++k) {
            // Each lead must come next, with its exact blank and quote. An attribute that is
            // missing, reordered, extra or differently spaced therefore fails.
            if (!skip(lead[k]))
                return false;
            // nextNotable() jumps over the plain run. The loop then allows non-ASCII bytes,
            // refuses controls, '&' and '<', and stops at the closing quote.
            char* close = nextNotable(m_p);
            bool ascii = true;
            for (; close < m_end && *close != '"'; ++close) {
                const auto u = static_cast<unsigned char>(*close);
                if (u < 0x20 || u == '&' || u == '<')
                    return false;
                ascii = ascii && u < 0x80;
            }
            if (close == m_end || (!ascii && !QByteArrayView(m_p, close - m_p).isValidUtf8()))
                return false;
            *close = '\0';
            out[k] = m_p;
            m_p = close + 1;
        }
        return true;
    }

    bool device(int number)
    {
        // The scanner fills every entry, because values() fails unless every lead matched. So this
        // pass never hands on a null value.
        const char* v[V::kDevice];
        if (!skip("<") || !skip(gw::Device) || !values(kDeviceLeads.data(), V::kDevice, v) || !skip("><")
            || !skip(gw::Rules) || !skip(">"))
            return unsure();
        if (!m_visit.device(number, v))
            return stopped();
        // Both rule lists must be present, uplink first. ruleList() sets its own reason on
        // failure. The ternary sets Unsure only when the closing `</Rules></Device>` does not
        // match.
        return ruleList(gw::UpLink_Rules, false) && ruleList(gw::DownLink_Rules, true)
               && (closes(gw::Rules) && closes(gw::Device) ? true : unsure());
    }

    bool ruleList(std::string_view element, bool downlink)
    {
        if (!skip("<") || !skip(element))
            return unsure();
        // An empty list is written as a self-closing element, and it visits no rule.
        if (skip("/>"))
            return true;
        if (!skip(">"))
            return unsure();
        const std::string* leads = downlink ? kDownlinkLeads.data() : kUplinkLeads.data();
        const int count = downlink ? int(V::kDownlink) : int(V::kUplink);
        // `v` has room for the larger kind of rule, and only the first `count` entries are filled.
        const char* v[V::kRule];
        for (int number = 1; !closes(element); ++number) {
            if (!skip("<") || !skip(gw::Rule) || !values(leads, count, v) || !skip("/>"))
                return unsure();
            if (!m_visit.rule(downlink, number, v))
                return stopped();
        }
        return true;
    }

    char* m_p;
    char* const m_end;
    GatewayVisitor& m_visit;
    // `m_end_` stays Done unless unsure() or stopped() set it.
    GatewayPassEnd m_end_ = GatewayPassEnd::Done;
};

} // namespace

// Enable, Class, DiagTimeOut and RX2_Datarate are not required, so those values may be null.
bool GatewayValues::deviceComplete(const char* const* v)
{
    for (const int required : {DeviceEUI, JoinEUI, DeviceName, ActivationMethod, NetworkSessionKey,
                               ApplicationSessionKey, ApplicationKey, DeviceAddress, Mnemonic})
        if (!v[required])
            return false;
    return true;
}

bool GatewayValues::ruleComplete(bool downlink, const char* const* v)
{
    if (downlink) {
        for (const int required : {DownEnable, DownPort, DownStartBit, DownNumberBits, DownOnChange, DownOnCommand,
                                   DownOnTimer, DownTime, DownPositionBit, DownMnemonic})
            if (!v[required])
                return false;
        return true;
    }
    // StartTest, LenTest, HexTest and ValueTest are not required of an uplink rule.
    for (const int required : {UpEnable, UpPort, UpStartBit, UpNumberBits, UpPositionBit, UpMnemonic})
        if (!v[required])
            return false;
    return true;
}

bool LoadableGatewayVisitor::device(int number, const char* const* v)
{
    // This test comes before the mode skip, so device 1001 stops the pass even in END NODE mode.
    if (number > LoRaDeviceList::kSlots)
        return false;
    // In END NODE mode, device 2 and later set `m_skip`. This also makes rule() accept their rules
    // unread, until the next device() call clears it.
    m_skip = !m_modeMaster && number > 1;
    if (m_skip)
        return true;
    // The pass stops at the first device that lacks a required value or that loadDevice() refuses.
    return V::deviceComplete(v) && loadDevice(number, v);
}

bool LoadableGatewayVisitor::rule(bool downlink, int number, const char* const* v)
{
    if (m_skip)
        return true;
    return number <= TDeviceLoRa::kMaxRules && V::ruleComplete(downlink, v) && loadRule(downlink, number, v);
}

void GatewayValues::lookUp(AttributeCursor& cursor, pugi::xml_node e, const char* const* names, int count,
                           const char** out)
{
    // The names are looked up in turn through one cursor started on `e`. An absent attribute gives
    // a null value.
    cursor.start(e);
    for (int k = 0; k < count; ++k) {
        const pugi::xml_attribute a = cursor.find(e, names[k]);
        out[k] = a ? a.value() : nullptr;
    }
}

GatewayPassEnd scanGatewayText(char* text, qsizetype size, GatewayVisitor& visit)
{
    return Scanner(text, size, visit).run();
}

GatewayPassEnd walkGatewayDocument(const pugi::xml_document& doc, GatewayVisitor& visit)
{
    // pugixml's child() on a null node returns a null node, so a missing root also ends up here as
    // Unsure.
    const pugi::xml_node devices = doc.child(gw::Root).child(gw::Devices_List);
    if (!devices)
        return GatewayPassEnd::Unsure;
    AttributeCursor cursor;
    int number = 0;
    // Comments and text between devices are skipped. Any element under the list counts as a
    // device, whatever its name.
    for (pugi::xml_node e = devices.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element)
            continue;
        const pugi::xml_node rules = e.child(gw::Rules);
        const pugi::xml_node lists[2] = {rules.child(gw::UpLink_Rules), rules.child(gw::DownLink_Rules)};
        // A device that lacks either rule list ends the pass before that device is visited.
        if (!lists[0] || !lists[1])
            return GatewayPassEnd::Unsure;
        const char* v[V::kDevice];
        V::lookUp(cursor, e, V::kDeviceNames, V::kDevice, v);
        if (!visit.device(++number, v))
            return GatewayPassEnd::Stopped;
        for (const bool downlink : {false, true}) {
            const char* const* names = downlink ? V::kDownlinkNames : V::kUplinkNames;
            const int count = downlink ? int(V::kDownlink) : int(V::kUplink);
            const char* r[V::kRule];
            int rule = 0;
            // `lists[downlink]` is the uplink list at index 0 and the downlink list at index 1.
            // Any element in a list counts as a rule.
            for (pugi::xml_node x = lists[downlink].first_child(); x; x = x.next_sibling()) {
                if (x.type() != pugi::node_element)
                    continue;
                V::lookUp(cursor, x, names, count, r);
                if (!visit.rule(downlink, ++rule, r))
                    return GatewayPassEnd::Stopped;
            }
        }
    }
    return GatewayPassEnd::Done;
}
