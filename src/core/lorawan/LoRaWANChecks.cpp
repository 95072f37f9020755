#include "core/lorawan/LoRaWANChecks.h"

#include "core/common/IntConv.h"
#include "core/lorawan/table/DeviceTable.h"
#include "core/lorawan/table/GatewayEditor.h"

#include <climits>

namespace {
constexpr int kDataAreaSize = 1536;
constexpr int kMaxStartByte = 500;
constexpr int kMaxPort = 65535;
constexpr int kMaxTime = 100000000;
constexpr qint64 kMaxDiagTimeOut = 4294967295LL;

// Columns of the rule tables that a fault points at.
enum UplinkColumn { UpPort = 2, UpStartTest, UpLenTest, UpHexTest, UpValueTest, UpStartBit, UpNumBits, UpPosBit };
enum DownlinkColumn { DownPort = 2, DownStartBit, DownNumBits, DownTime = 8, DownPosBit };

// Non-numbers read as -1 so that they fail every range check.
int number(const QString& text) { return StrToIntDef(text, -1); }
bool between(qint64 v, qint64 lo, qint64 hi) { return v >= lo && v <= hi; }

// Entry for a hex result of 1 (length) or 2 (characters); -1 when it passed.
int hexFault(const QString& text, int n, int lengthEntry, int charEntry)
{
    switch (CheckStringHex(text, n)) {
    case 1: return lengthEntry;
    case 2: return charEntry;
    default: return -1;
    }
}

std::optional<CheckFailure> checkDevice(const TDeviceLoRa& d, qint64 dev)
{
    auto fail = [dev](int entry, int column) {
        return std::optional<CheckFailure>(
            CheckFailure{entry, {dev}, CheckPlace{{}, GatewayEditor::DeviceGrid, int(dev), int(dev), column}});
    };
    using T = DeviceTable;

    if (int e = hexFault(d.FDeviceEUI, 16, 5485, 5486); e >= 0)
        return fail(e, T::ColDeviceEUI);
    if (int e = hexFault(d.FJoinEUI, 16, 5487, 5488); e >= 0)
        return fail(e, T::ColJoinEUI);
    if (d.FActMethod.trimmed().isEmpty())
        return fail(5489, T::ColActMethod);
    if (d.FActMethod == QLatin1String(kActMethodABP)) {
        if (int e = hexFault(d.FNetSessKey, 32, 5490, 5491); e >= 0)
            return fail(e, T::ColNetSessKey);
        if (int e = hexFault(d.FAppSessKey, 32, 5492, 5493); e >= 0)
            return fail(e, T::ColAppSessKey);
    } else if (int e = hexFault(d.FAppKey, 32, 5494, 5495); e >= 0) {
        return fail(e, T::ColAppKey);
    }
    if (int e = hexFault(d.FDevAdd, 8, 5496, 5514); e >= 0)
        return fail(e, T::ColDevAdd);
    if (!between(StrToInt64Def(d.FDiagTimeOut, -1), 0, kMaxDiagTimeOut))
        return fail(5497, T::ColDiagTimeOut);
    return std::nullopt;
}

std::optional<CheckFailure> checkUplink(const TRuleLoRa& r, qint64 dev, qint64 rule)
{
    constexpr int table = GatewayEditor::UplinkGrid;
    auto fail = [dev, rule](int entry, int column, QList<qint64> more = {}) {
        return std::optional<CheckFailure>(
            CheckFailure{entry, QList<qint64>{dev, rule} + more, CheckPlace{{}, table, int(dev), int(rule), column}});
    };

    if (!between(number(r.FPort), 0, kMaxPort))
        return fail(5498, UpPort);
    if (!r.FStartTest.trimmed().isEmpty()) {
        if (number(r.FStartTest) < 0)
            return fail(5499, UpStartTest);
        const qint64 len = number(r.FLenTest);
        if (len < 0)
            return fail(5500, UpLenTest);
        if (r.FHexTest) {
            // 2 × L can exceed an int; no text is that long, so it is a length fault.
            const int hex = 2 * len > INT_MAX ? 1 : CheckStringHex(r.FValueTest, static_cast<int>(2 * len));
            if (hex == 1)
                return fail(5501, UpValueTest, {len, 2 * len});
            if (hex == 2)
                return fail(5502, UpValueTest);
        } else if (r.FValueTest.size() != len) {
            return fail(5503, UpValueTest, {len});
        }
    }
    if (!between(number(r.FStartBit), 0, kMaxStartByte))
        return fail(5504, UpStartBit);
    const qint64 n = number(r.FNumBits);
    if (!between(n, 1, kDataAreaSize))
        return fail(5505, UpNumBits, {kDataAreaSize});
    const qint64 p = number(r.FPosBit);
    if (!between(p, 0, kDataAreaSize - 1))
        return fail(5506, UpPosBit, {kDataAreaSize - 1});
    if (p + n > kDataAreaSize)
        return fail(5507, UpPosBit, {kDataAreaSize});
    return std::nullopt;
}

std::optional<CheckFailure> checkDownlink(const TRuleLoRa& r, qint64 dev, qint64 rule)
{
    constexpr int table = GatewayEditor::DownlinkGrid;
    auto fail = [dev, rule](int entry, int column, QList<qint64> more = {}) {
        return std::optional<CheckFailure>(
            CheckFailure{entry, QList<qint64>{dev, rule} + more, CheckPlace{{}, table, int(dev), int(rule), column}});
    };

    if (!between(number(r.FPort), 0, kMaxPort))
        return fail(5508, DownPort);
    if (!between(number(r.FStartBit), 0, kMaxStartByte))
        return fail(5509, DownStartBit);
    const qint64 n = number(r.FNumBits);
    if (!between(n, 1, kDataAreaSize))
        return fail(5510, DownNumBits, {kDataAreaSize});
    if (r.FOnTimer && !between(number(r.FTime), 0, kMaxTime))
        return fail(5511, DownTime);
    const qint64 p = number(r.FPosBit);
    if (!between(p, 0, kDataAreaSize - 1))
        return fail(5512, DownPosBit, {kDataAreaSize - 1});
    if (p + n > kDataAreaSize)
        return fail(5513, DownPosBit, {kDataAreaSize});
    return std::nullopt;
}
} // namespace

int CheckStringHex(const QString& text, int n)
{
    // Judged where it lies, without a copy; the length is counted in the
    // characters as typed.
    const QStringView view = QStringView(text).trimmed();
    bool hex = true;
    for (QChar c : view) {
        const char16_t u = c.unicode();
        // Only ASCII digits and letters count: upper-casing first let a
        // ligature such as U+FB00 pass as "FF" while the stored text kept it.
        hex = hex && u < 0x80 && ((u >= u'0' && u <= u'9') || ((u | 0x20) >= u'a' && (u | 0x20) <= u'f'));
    }
    if (view.size() != n)
        return 1;
    return hex ? 0 : 2;
}

std::optional<CheckFailure> Check_Device(const TDeviceLoRa& device, qint64 number)
{
    return checkDevice(device, number);
}

std::optional<CheckFailure> Check_Device_And_Rules(const TDeviceLoRa& d, qint64 dev, bool modeMaster)
{
    if (!d.inUse())
        return std::nullopt;
    if (modeMaster) {
        if (auto f = checkDevice(d, dev))
            return f;
    }
    for (qsizetype k = 0; k < d.UpLinkRules.size(); ++k) {
        const TRuleLoRa& r = d.UpLinkRules.at(k);
        if (!r.FEnable)
            continue;
        if (auto f = checkUplink(r, dev, k + 1))
            return f;
    }
    for (qsizetype k = 0; k < d.DownLinkRules.size(); ++k) {
        const TRuleLoRa& r = d.DownLinkRules.at(k);
        if (!r.FEnable)
            continue;
        if (auto f = checkDownlink(r, dev, k + 1))
            return f;
    }
    return std::nullopt;
}

std::optional<CheckFailure> Check_Data(const LoRaDeviceList& list, bool modeMaster)
{
    for (int slot = 0; slot < list.size(); ++slot)
        if (auto f = Check_Device_And_Rules(list[slot], slot + 1, modeMaster))
            return f;
    return std::nullopt;
}
