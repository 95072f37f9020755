#include "core/lorawan/rules/RuleLayout.h"

#include <QTest>

namespace {
TRuleLoRa rule(int position, int bytes, const QString& port = QStringLiteral("1"))
{
    TRuleLoRa r;
    r.FPort = port;
    r.FStartBit = QStringLiteral("0");
    r.FNumBits = QString::number(bytes);
    r.FPosBit = QString::number(position);
    r.FMnemonic = QStringLiteral("m%1").arg(position);
    return r;
}

// Devices 1..n in use; device 1 carries uplinks at 10 (2 bytes) and 13 (1 byte)
// and a downlink at 0 (4 bytes): an uplink span of 4, a downlink span of 4.
LoRaDeviceList site(int n)
{
    LoRaDeviceList list;
    for (int slot = 0; slot < n; ++slot)
        list[slot].FDeviceEUI = QStringLiteral("70B3D57ED00000%1").arg(slot, 2, 16, QLatin1Char('0'));
    list[0].UpLinkRules = {rule(10, 2), rule(13, 1)};
    list[0].DownLinkRules = {rule(0, 4)};
    return list;
}

QList<int> positions(const QList<TRuleLoRa>& rules)
{
    QList<int> p;
    for (const TRuleLoRa& r : rules)
        p << r.FPosBit.toInt();
    return p;
}

RuleLayoutRequest request(QList<int> targets)
{
    RuleLayoutRequest r;
    r.templateSlot = 0;
    r.targets = std::move(targets);
    return r;
}
} // namespace

Q_DECLARE_METATYPE(RulesMode)
Q_DECLARE_METATYPE(LoRaDeviceList)
Q_DECLARE_METATYPE(std::optional<int>)

class TestRuleLayout : public QObject {
    Q_OBJECT

private slots:
    void layout_data()
    {
        QTest::addColumn<std::optional<int>>("first");
        QTest::addColumn<std::optional<int>>("stride");
        QTest::addColumn<QList<int>>("secondUp");   // uplink positions of the second target
        QTest::addColumn<QList<int>>("secondDown"); // downlink positions of the second target
        // Uplinks in use end at 14, downlinks at 4; spans 4 and 4.
        QTest::newRow("defaults") << std::optional<int>() << std::optional<int>() << QList<int>{18, 21}
                                  << QList<int>{8};
        QTest::newRow("given stride") << std::optional<int>() << std::optional<int>(10) << QList<int>{24, 27}
                                      << QList<int>{14};
        QTest::newRow("given first position, both areas")
            << std::optional<int>(100) << std::optional<int>() << QList<int>{104, 107} << QList<int>{104};
    }
    // Each target gets the template's rules moved by first position + k × stride,
    // uplink and downlink areas laid out each on their own.
    void layout()
    {
        QFETCH(std::optional<int>, first);
        QFETCH(std::optional<int>, stride);
        QFETCH(QList<int>, secondUp);
        QFETCH(QList<int>, secondDown);
        RuleLayoutRequest r = request({2, 1}); // given out of order: laid out in table order
        r.firstPosition = first;
        r.stride = stride;
        const RuleLayoutPlan plan = planRuleLayout(site(3), r, 0, 0);
        QVERIFY(!plan.refusal);
        QCOMPARE(plan.targets, (QList<int>{1, 2}));
        QCOMPARE(positions(plan.result[2].UpLinkRules), secondUp);
        QCOMPARE(positions(plan.result[2].DownLinkRules), secondDown);
        QCOMPARE(plan.result[2].UpLinkRules[0].FMnemonic, QStringLiteral("m10"));
        QCOMPARE(plan.result[0], site(3)[0]); // the template is left as it was
        QVERIFY(plan.overlaps.isEmpty());
    }

    void oddSpanRoundedUpToEvenStride()
    {
        LoRaDeviceList list = site(3);
        list[0].UpLinkRules = {rule(20, 3)};
        list[0].DownLinkRules.clear();
        const RuleLayoutPlan plan = planRuleLayout(list, request({1, 2}), 0, 0);
        QCOMPARE(positions(plan.result[1].UpLinkRules), QList<int>{23});
        QCOMPARE(positions(plan.result[2].UpLinkRules), QList<int>{27});
        QCOMPARE(plan.blocks.size(), 2);
        QCOMPARE(plan.blocks[1].first, 27);
        QCOMPARE(plan.blocks[1].last, 29);
    }

    void appendKeepsAndReplaceDrops_data()
    {
        QTest::addColumn<RulesMode>("mode");
        QTest::addColumn<QList<int>>("up");
        QTest::addColumn<int>("downlinks");
        // The target's own uplink at 40 counts as in use only while it stays.
        QTest::newRow("append") << RulesMode::Append << QList<int>{40, 42, 45} << 2;
        QTest::newRow("replace") << RulesMode::Replace << QList<int>{14, 17} << 1;
    }
    void appendKeepsAndReplaceDrops()
    {
        QFETCH(RulesMode, mode);
        QFETCH(QList<int>, up);
        QFETCH(int, downlinks);
        LoRaDeviceList list = site(2);
        list[1].UpLinkRules = {rule(40, 2)};
        list[1].DownLinkRules = {rule(50, 1)};
        RuleLayoutRequest r = request({1});
        r.mode = mode;
        const RuleLayoutPlan plan = planRuleLayout(list, r, 0, 0);
        QVERIFY(!plan.refusal);
        QCOMPARE(positions(plan.result[1].UpLinkRules), up);
        QCOMPARE(plan.result[1].DownLinkRules.size(), downlinks);
    }

    // A full area is refused whole, naming how many targets would fit.
    void fullAreaRefused()
    {
        LoRaDeviceList list = site(5);
        RuleLayoutRequest r = request({1, 2, 3, 4});
        r.firstPosition = 1520; // spans of 4 at 1520, 1524, 1528, 1532: all four fit
        QVERIFY(!planRuleLayout(list, r, 0, 0).refusal);
        r.firstPosition = 1522; // 1522, 1526, 1530 fit; 1534 would end past the area
        const RuleLayoutPlan plan = planRuleLayout(list, r, 0, 0);
        QVERIFY(plan.refusal);
        QCOMPARE(plan.refusal->entry, RulesText::kAreaTooSmall);
        QCOMPARE(plan.refusal->args, (QList<qint64>{3, 4}));
    }

    void overlapsNamed()
    {
        LoRaDeviceList list = site(4);
        list[3].UpLinkRules = {rule(30, 2)}; // in the way of a stride given too small
        RuleLayoutRequest r = request({1, 2});
        r.firstPosition = 28;
        r.stride = 2; // the copies (span 4) also meet each other
        const RuleLayoutPlan plan = planRuleLayout(list, r, 29, 1);
        QList<RuleOverlap> expected{
            // device 2's rule 1 at 28-29 meets the diagnostic byte 29
            {1, true, 1, -1, 0, 29, 29},
            // device 2's rule 2 at 31: device 3's rule 1 at 30-31 and device 4's rule at 30-31
            {1, true, 2, 2, 1, 31, 31},
            {1, true, 2, 3, 1, 31, 31},
            // device 3's rule 1 at 30-31 meets device 4's; its rule 2 at 33 meets nothing
            {2, true, 1, 3, 1, 30, 31},
            // the downlink copies (span 4 at 28 and 30) meet each other
            {1, false, 1, 2, 1, 30, 31},
        };
        QCOMPARE(plan.overlaps.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const RuleOverlap& o = plan.overlaps[i];
            QCOMPARE(std::tuple(o.slot, o.uplink, o.rule, o.otherSlot, o.otherRule, o.first, o.last),
                     std::tuple(expected[i].slot, expected[i].uplink, expected[i].rule, expected[i].otherSlot,
                                expected[i].otherRule, expected[i].first, expected[i].last));
        }
    }

    void refusals_data()
    {
        QTest::addColumn<LoRaDeviceList>("list");
        QTest::addColumn<int>("templateSlot");
        QTest::addColumn<QList<int>>("targets");
        QTest::addColumn<int>("entry");
        LoRaDeviceList noRules = site(2);
        noRules[0].UpLinkRules.clear();
        noRules[0].DownLinkRules.clear();
        LoRaDeviceList badPosition = site(2);
        badPosition[0].DownLinkRules[0].FPosBit = QStringLiteral("x");
        LoRaDeviceList full = site(2);
        full[1].UpLinkRules = QList<TRuleLoRa>(TDeviceLoRa::kMaxRules - 1, rule(1000, 1));
        QTest::newRow("template not in use") << site(2) << 5 << QList<int>{1} << RulesText::kTemplateUnused;
        QTest::newRow("template without rules") << noRules << 0 << QList<int>{1} << RulesText::kTemplateEmpty;
        QTest::newRow("only the template itself") << site(2) << 0 << QList<int>{0} << RulesText::kNoTargets;
        QTest::newRow("target not in use") << site(2) << 0 << QList<int>{7} << RulesText::kNoTargets;
        QTest::newRow("unusable position") << badPosition << 0 << QList<int>{1} << RulesText::kDownlinkUnplaced;
        QTest::newRow("more rules than a table holds") << full << 0 << QList<int>{1} << RulesText::kTooManyUplinks;
    }
    void refusals()
    {
        QFETCH(LoRaDeviceList, list);
        QFETCH(int, templateSlot);
        QFETCH(QList<int>, targets);
        QFETCH(int, entry);
        RuleLayoutRequest r = request(targets);
        r.templateSlot = templateSlot;
        const RuleLayoutPlan plan = planRuleLayout(list, r, 0, 0);
        QVERIFY(plan.refusal);
        QCOMPARE(plan.refusal->entry, entry);
    }
};

QTEST_GUILESS_MAIN(TestRuleLayout)
#include "tst_rule_layout.moc"
