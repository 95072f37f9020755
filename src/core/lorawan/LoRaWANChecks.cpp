/*
 * Validates device and rule fields as the editor's tables hold them. It returns the first fault
 * found, with its message entry, its arguments and the grid cell to point at. Check_Data walks the
 * slots in order. checkDeviceAndRules skips unused devices, checks the device fields only in
 * master mode, and then checks the enabled uplink rules and the enabled downlink rules. Fields are
 * read through CheckText, which treats a missing field as empty text. The order of the tests
 * inside each check decides which fault is reported when several apply.
 */
#include "core/lorawan/LoRaWANChecks.h"

#include "core/common/HexText.h"
#include "core/common/IntConv.h"
#include "core/lorawan/LoRaWANText.h"
#include "core/lorawan/table/DeviceTable.h"
#include "core/lorawan/table/GatewayEditor.h"

#include <array>
#include <climits>

namespace {
// A rule's byte position must lie in 0 to 1535, and position plus count must not pass 1536.
constexpr int kDataAreaSize = 1536;
constexpr int kMaxStartByte = 500;
constexpr int kMaxPort = 65535;
constexpr int kMaxTime = 100000000;
// This is the largest unsigned 32-bit value.
constexpr qint64 kMaxDiagTimeOut = 4294967295LL;

// Columns of the rule tables that a fault points at.
enum UplinkColumn { UpPort = 2, UpStartTest, UpLenTest, UpHexTest, UpValueTest, UpStartBit, UpNumBits, UpPosBit };
enum DownlinkColumn { DownPort = 2, DownStartBit, DownNumBits, DownTime = 8, DownPosBit };

bool between(qint64 v, qint64 lo, qint64 hi) { return v >= lo && v <= hi; }

// Entry for a hex result of 1 (length) or 2 (characters); -1 when it passed.
int hexFault(const CheckText& text, int n, int lengthEntry, int charEntry)
{
    // hex() gives 0 for a pass, 1 for a wrong length and 2 for a non-hex character.
    switch (text.hex(n)) {
    case 1: return lengthEntry;
    case 2: return charEntry;
    default: return -1;
    }
}

DeviceCheckFields fieldsOf(const TDeviceLoRa& d)
{
    return {d.FDeviceEUI, d.FJoinEUI, d.FActMethod,   d.FNetSessKey, d.FAppSessKey,
            d.FAppKey,    d.FDevAdd,  d.FDiagTimeOut, d.FDeviceName};
}

RuleCheckFields fieldsOf(const TRuleLoRa& r)
{
    return {r.FPort,    r.FStartTest, r.FLenTest, r.FValueTest, r.FStartBit,
            r.FNumBits, r.FTime,      r.FPosBit,  r.FHexTest,   r.FOnTimer};
}
} // namespace

const QString& CheckText::text() const
{
    // A field the caller did not give reads as the editor's empty field.
    static const QString empty;
    return m_text ? *m_text : empty;
}

// The default of -1 is passed for text that does not convert. Every range check below starts at 0
// or 1, so such text fails.
int32_t CheckText::number() const { return StrToIntDef(text(), -1); }

int64_t CheckText::number64() const { return StrToInt64Def(text(), -1); }

int CheckText::hex(int n) const { return CheckStringHex(text(), n); }

bool CheckText::isBlank() const { return QStringView(text()).trimmed().isEmpty(); }

qsizetype CheckText::length() const { return text().size(); }

// This returns the 1-based position of the first character above U+00FF, or 0 when there is none,
// so the result also serves as a truth test. "aé€" gives 3.
qsizetype CheckText::firstBeyondLatin1() const
{
    const QString& t = text();
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t.at(i).unicode() > 0xFF)
            return i + 1;
    return 0;
}

bool CheckText::is(const char* ascii) const { return text() == QLatin1String(ascii); }

std::optional<CheckFailure> checkDeviceFields(const DeviceCheckFields& d, qint64 dev)
{
    // Device faults point at the device grid, at row and cell `dev`, with `dev` as the only
    // argument.
    auto fail = [dev](int entry, int column) {
        return std::optional<CheckFailure>(
            CheckFailure{entry, {dev}, CheckPlace{{}, GatewayEditor::DeviceGrid, int(dev), int(dev), column}});
    };
    using T = DeviceTable;

    if (int e = hexFault(d.eui, 16, DeviceText::kEuiLength, DeviceText::kEuiNotHex); e >= 0)
        return fail(e, T::ColDeviceEUI);
    if (int e = hexFault(d.joinEui, 16, DeviceText::kJoinEuiLength, DeviceText::kJoinEuiNotHex); e >= 0)
        return fail(e, T::ColJoinEUI);
    // A longer name would be cut in the image, and two names could become one.
    if (d.name.length() > kMaxDeviceNameLength) {
        auto f = fail(DeviceText::kNameLength, T::ColDeviceName);
        f->args << kMaxDeviceNameLength;
        return f;
    }
    if (const qsizetype at = d.name.firstBeyondLatin1()) {
        auto f = fail(DeviceText::kNameCharacter, T::ColDeviceName);
        f->args << at;
        return f;
    }
    if (d.actMethod.isBlank())
        return fail(DeviceText::kNoActivationMethod, T::ColActMethod);
    // ABP needs both session keys. Any other method needs only the application key.
    if (d.actMethod.is(kActMethodABP)) {
        if (int e = hexFault(d.netSessKey, 32, DeviceText::kNetworkSessionKeyLength,
                             DeviceText::kNetworkSessionKeyNotHex);
            e >= 0)
            return fail(e, T::ColNetSessKey);
        if (int e = hexFault(d.appSessKey, 32, DeviceText::kApplicationSessionKeyLength,
                             DeviceText::kApplicationSessionKeyNotHex);
            e >= 0)
            return fail(e, T::ColAppSessKey);
    } else if (int e = hexFault(d.appKey, 32, DeviceText::kApplicationKeyLength, DeviceText::kApplicationKeyNotHex);
               e >= 0) {
        return fail(e, T::ColAppKey);
    }
    if (int e = hexFault(d.devAdd, 8, DeviceText::kAddressLength, DeviceText::kAddressNotHex); e >= 0)
        return fail(e, T::ColDevAdd);
    // Text that does not convert reads as -1, below the lower bound.
    if (!between(d.diagTimeOut.number64(), 0, kMaxDiagTimeOut))
        return fail(DeviceText::kDiagTimeOutRange, T::ColDiagTimeOut);
    return std::nullopt;
}

std::optional<CheckFailure> checkUplinkFields(const RuleCheckFields& r, qint64 dev, qint64 rule)
{
    constexpr int table = GatewayEditor::UplinkGrid;
    // The message arguments start with the device and the rule, followed by any extras.
    auto fail = [dev, rule](int entry, int column, const QList<qint64>& more = {}) {
        return std::optional<CheckFailure>(
            CheckFailure{entry, QList<qint64>{dev, rule} + more, CheckPlace{{}, table, int(dev), int(rule), column}});
    };

    if (!between(r.port.number(), 0, kMaxPort))
        return fail(UplinkText::kPortRange, UpPort);
    // The test fields are checked only when StartTest is not blank.
    if (!r.startTest.isBlank()) {
        if (r.startTest.number() < 0)
            return fail(UplinkText::kStartTestNotNumber, UpStartTest);
        const qint64 len = r.lenTest.number();
        if (len < 0)
            return fail(UplinkText::kLenTestNotNumber, UpLenTest);
        if (r.hexTest) {
            // 2 × L can exceed an int; no text is that long, so it is a length fault.
            const int hex = 2 * len > INT_MAX ? 1 : r.valueTest.hex(static_cast<int>(2 * len));
            if (hex == 1)
                return fail(UplinkText::kValueTestHexLength, UpValueTest, {len, 2 * len});
            if (hex == 2)
                return fail(UplinkText::kValueTestNotHex, UpValueTest);
        } else if (r.valueTest.length() != len) {
            return fail(UplinkText::kValueTestLength, UpValueTest, {len});
        }
    }
    if (!between(r.startBit.number(), 0, kMaxStartByte))
        return fail(UplinkText::kStartByteRange, UpStartBit);
    const qint64 n = r.numBits.number();
    if (!between(n, 1, kDataAreaSize))
        return fail(UplinkText::kNumberBytesRange, UpNumBits, {kDataAreaSize});
    const qint64 p = r.posBit.number();
    if (!between(p, 0, kDataAreaSize - 1))
        return fail(UplinkText::kPositionByteRange, UpPosBit, {kDataAreaSize - 1});
    // Position 1500 with 40 bytes gives 1540, which is past 1536, so the fault points at the
    // position.
    if (p + n > kDataAreaSize)
        return fail(UplinkText::kPastDataArea, UpPosBit, {kDataAreaSize});
    return std::nullopt;
}

std::optional<CheckFailure> checkDownlinkFields(const RuleCheckFields& r, qint64 dev, qint64 rule)
{
    constexpr int table = GatewayEditor::DownlinkGrid;
    auto fail = [dev, rule](int entry, int column, const QList<qint64>& more = {}) {
        return std::optional<CheckFailure>(
            CheckFailure{entry, QList<qint64>{dev, rule} + more, CheckPlace{{}, table, int(dev), int(rule), column}});
    };

    if (!between(r.port.number(), 0, kMaxPort))
        return fail(DownlinkText::kPortRange, DownPort);
    if (!between(r.startBit.number(), 0, kMaxStartByte))
        return fail(DownlinkText::kStartByteRange, DownStartBit);
    const qint64 n = r.numBits.number();
    if (!between(n, 1, kDataAreaSize))
        return fail(DownlinkText::kNumberBytesRange, DownNumBits, {kDataAreaSize});
    // Time is checked only when OnTimer is set.
    if (r.onTimer && !between(r.time.number(), 0, kMaxTime))
        return fail(DownlinkText::kTimeRange, DownTime);
    const qint64 p = r.posBit.number();
    if (!between(p, 0, kDataAreaSize - 1))
        return fail(DownlinkText::kPositionByteRange, DownPosBit, {kDataAreaSize - 1});
    if (p + n > kDataAreaSize)
        return fail(DownlinkText::kPastDataArea, DownPosBit, {kDataAreaSize});
    return std::nullopt;
}

int CheckStringHex(const QString& text, int n)
{
    // Judged where it lies, without a copy; the length is counted in the
    // characters as typed. Values are seldom padded: trimmed only when an end
    // is blank.
    QStringView view(text);
    // A view is trimmed only when an end is whitespace. The length is compared after any trimming.
    if (!view.isEmpty() && (view.front().isSpace() || view.back().isSpace()))
        view = view.trimmed();
    if (view.size() != n)
        return 1;
    // Only ASCII digits and letters count: upper-casing first let a ligature
    // such as U+FB00 pass as "FF" while the stored text kept it.
    return scanHexDigits(view).allHex ? 0 : 2;
}

std::optional<CheckFailure> checkRule(const TRuleLoRa& rule, bool uplink, qint64 device, qint64 number)
{
    return uplink ? checkUplinkFields(fieldsOf(rule), device, number)
                  : checkDownlinkFields(fieldsOf(rule), device, number);
}

std::optional<CheckFailure> Check_Device(const TDeviceLoRa& device, qint64 number)
{
    return checkDeviceFields(fieldsOf(device), number);
}

std::optional<CheckFailure> checkDeviceAndRules(const TDeviceLoRa& d, qint64 dev, bool modeMaster)
{
    if (!d.inUse())
        return std::nullopt;
    // In END NODE mode the device fields go unchecked, but its rules are still checked.
    if (modeMaster) {
        if (auto f = checkDeviceFields(fieldsOf(d), dev))
            return f;
    }
    for (qsizetype k = 0; k < d.UpLinkRules.size(); ++k) {
        const TRuleLoRa& r = d.UpLinkRules.at(k);
        // Disabled rules are never checked.
        if (!r.FEnable)
            continue;
        if (auto f = checkUplinkFields(fieldsOf(r), dev, k + 1))
            return f;
    }
    for (qsizetype k = 0; k < d.DownLinkRules.size(); ++k) {
        const TRuleLoRa& r = d.DownLinkRules.at(k);
        if (!r.FEnable)
            continue;
        if (auto f = checkDownlinkFields(fieldsOf(r), dev, k + 1))
            return f;
    }
    return std::nullopt;
}

std::optional<CheckFailure> Check_Data(const LoRaDeviceList& list, bool modeMaster)
{
    // Slot 0 is reported as device 1. A device's own fault comes before its rules' faults.
    for (int slot = 0; slot < list.size(); ++slot)
        if (auto f = checkDeviceAndRules(list[slot], slot + 1, modeMaster))
            return f;
    return std::nullopt;
}
