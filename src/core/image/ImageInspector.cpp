/*
 * Decodes the two built images back into their structures and refuses any whose numbers contradict
 * each other. Inspect_Bank1 loads the fixed-size block and compares its stored checksum with a
 * freshly computed sum. Inspect_Bank2 reads the header, then checks in 64 bits that the tables fit
 * and that the stored addresses match the layout at `base`. It also checks that the forwarder text
 * ends in a zero byte, all before reading any record. It then splits the test-byte area among the
 * rules in their stored order.
 */
#include "core/image/ImageInspector.h"

#include <algorithm>

namespace {
QString hex(qint64 v) { return QStringLiteral("0x") + QString::number(v, 16).toUpper(); }

Status bank2Fail(const QString& what) { return Status::Fail(QStringLiteral("bank2.bin: ") + what); }
} // namespace

Status Inspect_Bank1(const QByteArray& image, ParamBlock& block)
{
    if (!block.load(image))
        return Status::Fail(
            QStringLiteral("bank1.bin: %1 bytes, a parameter block has %2").arg(image.size()).arg(ParamBlock::kSize));
    const uint32_t stored = block.number(PF_Checksum);
    const uint32_t sum = block.checksum();
    if (stored != sum)
        return Status::Fail(QStringLiteral("bank1.bin: the checksum %1 is not the sum of the bytes before it, %2")
                                .arg(hex(stored), hex(sum)));
    return Status::Ok();
}

Status Inspect_Bank2(const QByteArray& image, uint32_t base, InspectedTables& out)
{
    // `out` starts empty; on a failure it keeps whatever was decoded before the check that failed.
    out = InspectedTables();
    TLoRaWAN_Infos& infos = out.infos;
    const qint64 size = image.size();
    if (size < kHeaderSize)
        return bank2Fail(QStringLiteral("%1 bytes, shorter than the %2-byte header").arg(size).arg(kHeaderSize));
    const auto* p = reinterpret_cast<const uint8_t*>(image.constData());
    infos.loadHeader(p);

    // Sizes first, in 64 bits: the counts come from the image and may be anything.
    const qint64 slotCount = std::max<qint64>(infos.Num_Devices, kMinDeviceSlots);
    // With counts read from the image, a rule count near 2^32 times the record size would overflow
    // 32 bits; in 64 bits the product is exact and fails the size check.
    const qint64 tables = kHeaderSize + slotCount * kDeviceRecordSize + qint64(infos.Num_Rules) * kRuleRecordSize;
    if (tables > size)
        return bank2Fail(QStringLiteral("%1 devices and %2 rules need %3 bytes, the image has %4")
                             .arg(infos.Num_Devices)
                             .arg(infos.Num_Rules)
                             .arg(tables)
                             .arg(size));
    // Signed, so an address below `base` gives a negative offset that can never equal an expected
    // one.
    const auto offsetOf = [base](uint32_t address) { return qint64(address) - qint64(base); };
    if (offsetOf(infos.Address_DevList) != kHeaderSize)
        return bank2Fail(QStringLiteral("the device table address %1 is not %2")
                             .arg(hex(infos.Address_DevList), hex(qint64(base) + kHeaderSize)));
    const qint64 ruleTable = kHeaderSize + slotCount * kDeviceRecordSize;
    if (offsetOf(infos.Address_RuleList) != ruleTable)
        return bank2Fail(QStringLiteral("the rule table address %1 is not %2 for %3 device slots")
                             .arg(hex(infos.Address_RuleList), hex(base + ruleTable))
                             .arg(slotCount));
    const qint64 conf = offsetOf(infos.Address_ConfFile);
    // The configuration text ends with a zero byte, so it takes at least one.
    if (conf < tables || conf >= size)
        return bank2Fail(QStringLiteral("the configuration text address %1 lies outside %2..%3")
                             .arg(hex(infos.Address_ConfFile), hex(base + tables), hex(base + size - 1)));
    if (p[size - 1] != 0)
        return bank2Fail(QStringLiteral("the configuration text does not end with a zero byte"));

    // Records are read only after every size check, so each one lies inside the image.
    infos.Devices_List.reserve(infos.Num_Devices);
    for (uint32_t i = 0; i < infos.Num_Devices; ++i)
        infos.Devices_List.push_back(TLoRaWAN_Device::load(p + kHeaderSize + qint64(i) * kDeviceRecordSize));

    // Test bytes follow the rule table without gaps, in rule order: each rule's
    // run ends where the next one starts, the last one at the configuration text.
    // One copy of them all, which the rules refer to: thousands of rules, a few bytes each.
    infos.Test_Bytes = image.mid(tables, conf - tables);
    const auto testBytes = [&infos, tables](qint64 from, qint64 to) {
        // An empty run gives a null array instead of a view.
        return from == to ? QByteArray()
                          : QByteArray::fromRawData(infos.Test_Bytes.constData() + (from - tables), to - from);
    };
    qint64 next = tables;
    infos.Rules_List.reserve(infos.Num_Rules);
    for (uint32_t i = 0; i < infos.Num_Rules; ++i) {
        TLoRaWAN_Rule r = TLoRaWAN_Rule::load(p + ruleTable + qint64(i) * kRuleRecordSize);
        if (r.num_device >= infos.Num_Devices)
            return bank2Fail(
                QStringLiteral("rule %1 names device %2 of %3").arg(i + 1).arg(r.num_device).arg(infos.Num_Devices));
        const qint64 at = offsetOf(r.data_test_add);
        // The first rule must start exactly where the tables end. Later ones may start where the
        // previous one did (an empty run) but never go back or past the configuration text.
        const bool follows = i == 0 ? at == tables : at >= next && at <= conf;
        if (!follows)
            return bank2Fail(QStringLiteral("the test bytes of rule %1 at %2 do not follow on from %3")
                                 .arg(i + 1)
                                 .arg(hex(r.data_test_add), hex(base + next)));
        // A rule's length is known only once the next rule's start is read, so the previous rule
        // gets its bytes here.
        if (i > 0) {
            TLoRaWAN_Rule& prev = infos.Rules_List.back();
            prev.data_test = testBytes(offsetOf(prev.data_test_add), at);
        }
        next = at;
        infos.Rules_List.push_back(std::move(r));
    }
    if (!infos.Rules_List.empty()) {
        TLoRaWAN_Rule& last = infos.Rules_List.back();
        // The last rule's run reaches up to the configuration text.
        last.data_test = testBytes(offsetOf(last.data_test_add), conf);
    } else if (conf != tables) {
        return bank2Fail(QStringLiteral("test bytes without rules before the configuration text"));
    }
    // The text without its closing zero: the bytes from conf up to size - 2.
    out.conf = image.mid(conf, size - 1 - conf);
    return Status::Ok();
}
