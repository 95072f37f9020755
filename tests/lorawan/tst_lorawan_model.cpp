/*
 * Checks the LoRaDeviceList model and the two ParGen readers. A list always has exactly 1000
 * device slots, and Clear_Rules_List brings it back to a fresh list. Copies of a list stay
 * independent of each other. Insert_Device and Delete_Device_From_List shift whole devices, rules
 * included, and push a device off or pull an empty one in at slot 999. Is_a_Master and RX2_Choices
 * read the LoRaWAN mode and RF band from a ParGen file written into a temporary directory shared
 * by every row of the data-driven test.
 */
#include "core/common/ProjectLayout.h"
#include "core/lorawan/LoRaDeviceList.h"
#include "core/lorawan/LoRaWANParGen.h"

#include "core/common/AtomicFile.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <iterator>

namespace {
// Builds a disabled device with the given EUI and `rules` up-link rules, whose ports are "0", "1",
// ... up to rules-1. Because FEnable is false, the device differs from a fresh slot even with no
// rules (a fresh slot is enabled, as defaults() checks).
TDeviceLoRa named(const QString& eui, int rules)
{
    TDeviceLoRa d;
    d.FDeviceEUI = eui;
    d.FEnable = false;
    for (int k = 0; k < rules; ++k) {
        TRuleLoRa r;
        r.FPort = QString::number(k);
        d.UpLinkRules << r;
    }
    return d;
}
} // namespace

// m_dir lives as long as the test object, so every row of parGenSettings writes into the same
// folder.
class TestLoRaWANModel : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // A fresh list has 1000 slots; its first slot is enabled but not in use. A fresh rule is
    // enabled with all four trigger and test flags off.
    void defaults()
    {
        const LoRaDeviceList list;
        QCOMPARE(list.size(), 1000);
        QVERIFY(list[0].FEnable);
        QVERIFY(!list[0].inUse());
        const TRuleLoRa r;
        QVERIFY(r.FEnable && !r.FHexTest && !r.FOnChange && !r.FOnCMD && !r.FOnTimer);
    }

    void clearEmptiesEveryDevice()
    {
        // Slot 0 gets up-link and down-link rules and slot 999 gets a device. After
        // Clear_Rules_List the whole list must equal a freshly built one, not just lose its rules.
        LoRaDeviceList list;
        list[0] = named(QStringLiteral("A"), 2);
        list[0].DownLinkRules << TRuleLoRa();
        list[999] = named(QStringLiteral("B"), 1);
        list.Clear_Rules_List();
        QCOMPARE(list, LoRaDeviceList());
    }

    // Copies of a list are lists of their own: writing to one of them must
    // leave the others empty.
    void unwrittenListsStayApart()
    {
        LoRaDeviceList a;
        // The copy is taken before any write and `later` is built after one. Neither may see
        // device "A" written into `a`.
        const LoRaDeviceList copy = a;
        a[3] = named(QStringLiteral("A"), 1);
        const LoRaDeviceList later = LoRaDeviceList();
        for (const LoRaDeviceList* empty : {&copy, &later}) {
            QCOMPARE(std::count_if(empty->begin(), empty->end(), [](const TDeviceLoRa& d) { return d.inUse(); }), 0);
            QCOMPARE(std::distance(empty->begin(), empty->end()), 1000);
            QVERIFY(*empty != a);
        }
        QCOMPARE(a[3].FDeviceEUI, QStringLiteral("A"));

        // On a list with no devices, inserting at 0 and deleting at 999 must give a list equal to
        // a fresh one. The shifted-in and dropped slots are all empty.
        LoRaDeviceList b = copy;
        b.Insert_Device(0);
        b.Delete_Device_From_List(999);
        QCOMPARE(b, later);
        b[0].FDeviceEUI = QStringLiteral("B");
        // Writing into `b`, itself a copy of `copy`, must not reach `copy`.
        QVERIFY(!copy[0].inUse());
    }

    // Devices move with their rules when a slot is inserted or deleted.
    void insertAndDelete()
    {
        // Slots 0..6 hold devices "1".."7" with 0..6 up-link rules, so each device's rule count
        // tells whether its rules moved with it.
        LoRaDeviceList list;
        for (int i = 0; i < 7; ++i)
            list[i] = named(QString::number(i + 1), i);
        list[999] = named(QStringLiteral("last"), 1);

        // Inserting at 1 opens an empty slot there. "2" moves to slot 2 with its 1 rule and "7"
        // moves from slot 6 to 7 with its 6 rules. "last" in slot 999 has nowhere to go and is
        // lost.
        list.Insert_Device(1);
        QCOMPARE(list[0].FDeviceEUI, QStringLiteral("1"));
        QCOMPARE(list[1], TDeviceLoRa());
        QCOMPARE(list[2].FDeviceEUI, QStringLiteral("2"));
        QCOMPARE(list[2].UpLinkRules.size(), 1);
        QCOMPARE(list[7].FDeviceEUI, QStringLiteral("7"));
        QCOMPARE(list[7].UpLinkRules.size(), 6);
        QVERIFY(!list[999].inUse()); // the last device fell off

        // Deleting slot 1 removes the empty slot again. Deleting slot 5 then removes "6", so "7"
        // moves up to 5 and "5" stays in slot 4 with 4 rules. Each delete lets a fresh slot in at
        // 999.
        list.Delete_Device_From_List(1);
        list.Delete_Device_From_List(5); // device "6"
        QCOMPARE(list[5].FDeviceEUI, QStringLiteral("7"));
        QCOMPARE(list[5].UpLinkRules.size(), 6);
        QCOMPARE(list[4].UpLinkRules.size(), 4);
        QCOMPARE(list[999], TDeviceLoRa());

        // Deleting and inserting at the last slot, and calls with -1 and 1000, must all leave slot
        // 999 as a fresh device.
        list.Delete_Device_From_List(999);
        list.Insert_Device(999);
        list.Insert_Device(-1);
        list.Delete_Device_From_List(1000);
        QCOMPARE(list[999], TDeviceLoRa());
    }

    void parGenSettings_data()
    {
        QTest::addColumn<QByteArray>("parGen"); // empty: no file
        QTest::addColumn<bool>("master");
        QTest::addColumn<bool>("us915");

        // With no file, the project counts as a master and the band is not US915.
        QTest::newRow("no file") << QByteArray() << true << false;
        QTest::newRow("gateway") << QByteArray("<ParGen><LoRaWAN_Mode>Gateway</LoRaWAN_Mode></ParGen>") << true
                                 << false;
        // The mode is matched without regard to case, and the root element's name is not checked.
        QTest::newRow("end node, any case, any root name")
            << QByteArray("<?xml version=\"1.0\"?><X><LoRaWAN_Mode>End node</LoRaWAN_Mode>"
                          "<LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band></X>")
            << false << true;
        // The leading blank is not trimmed, so the mode does not match and the project stays a
        // master.
        QTest::newRow("padded mode is not end node")
            << QByteArray("<ParGen><LoRaWAN_Mode> END NODE</LoRaWAN_Mode></ParGen>") << true << false;
        QTest::newRow("band compared exactly")
            << QByteArray("<ParGen><LoRaWAN_RF_Band>us915</LoRaWAN_RF_Band></ParGen>") << true << false;
        // The XML is unterminated; the test expects the same results as with no file at all.
        QTest::newRow("malformed") << QByteArray("<ParGen><LoRaWAN_Mode>END NODE</LoRaWAN_Mode>") << true << false;
        // Only a LoRaWAN_Mode element directly under the root is read.
        QTest::newRow("element elsewhere")
            << QByteArray("<ParGen><Sub><LoRaWAN_Mode>END NODE</LoRaWAN_Mode></Sub></ParGen>") << true << false;
    }
    void parGenSettings()
    {
        QFETCH(QByteArray, parGen);
        QFETCH(bool, master);
        QFETCH(bool, us915);
        const QString path = m_dir.filePath(ProjectLayout::parGenFileName());
        // Removes the previous row's file first, because m_dir is shared across rows.
        QFile::remove(path);
        if (!parGen.isEmpty())
            QVERIFY(writeFileAtomically(path, parGen));

        QCOMPARE(Is_a_Master(path), master);
        const QStringList rx2 = RX2_Choices(path);
        // Every band's choice list ends with an empty entry. US915 lists six BW500 rates; the
        // other bands list six BW125 rates plus SF7BW250.
        QCOMPARE(rx2.last(), QString());
        if (us915)
            QCOMPARE(rx2, QStringList({"SF12BW500", "SF11BW500", "SF10BW500", "SF9BW500", "SF8BW500", "SF7BW500", ""}));
        else
            QCOMPARE(rx2, QStringList({"SF12BW125", "SF11BW125", "SF10BW125", "SF9BW125", "SF8BW125", "SF7BW125",
                                       "SF7BW250", ""}));
    }
};

QTEST_GUILESS_MAIN(TestLoRaWANModel)
#include "tst_lorawan_model.moc"
