// Where an update's files land in the device: the firmware's room ends at the
// tables, and no two files may share a byte.
#include "core/update/MemoryFit.h"

#include <QTest>

// Registers the list type with the meta-type system so QTest::addColumn and QFETCH can carry it as
// a data column.
Q_DECLARE_METATYPE(QList<PlacedFile>)

class TestMemoryFit : public QObject {
    Q_OBJECT
private slots:
    void checksTheFiles_data();
    void checksTheFiles();
    void reasonNamesSizesAndAddresses();
};

// Each row gives the files in order, the expected fault kind as an int, and the indices of the
// files at fault in that list; -1 fills each index the fault does not use.
void TestMemoryFit::checksTheFiles_data()
{
    QTest::addColumn<QList<PlacedFile>>("files");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    // bank1 spans 0x07000 to 0x077FF, just below the firmware start at 0x08000, so it is never at
    // fault with the firmware.
    const PlacedFile bank1{QStringLiteral("bank1.bin"), 0x07000, 2048};
    const PlacedFile bank2{QStringLiteral("bank2.bin"), 0x80000, 9000};
    const auto firmware = [](qint64 size) { return PlacedFile{QStringLiteral("Duz48E21.sim"), 0x08000, size}; };
    // kFirmwareRoom bytes from 0x08000 end one byte short of 0x80000, where bank2 starts, so both
    // files fit with no shared byte; one byte more reaches the tables.
    QTest::newRow("firmware fills its room")
        << QList{firmware(kFirmwareRoom), bank1, bank2} << int(MemoryFitFault::None) << -1 << -1;
    QTest::newRow("firmware one byte too long")
        << QList{firmware(kFirmwareRoom + 1), bank1, bank2} << int(MemoryFitFault::ReachesTables) << 0 << -1;
    QTest::newRow("firmware alone, too long")
        << QList{firmware(600000)} << int(MemoryFitFault::ReachesTables) << 0 << -1;
    // Only the firmware is held below 0x80000: a file that starts at the tables passes here even
    // at 300000 bytes.
    QTest::newRow("tables may be large") << QList{bank1, PlacedFile{QStringLiteral("bank2.bin"), 0x80000, 300000}}
                                         << int(MemoryFitFault::None) << -1 << -1;
    QTest::newRow("files side by side") << QList{PlacedFile{QStringLiteral("a"), 0x80000, 16},
                                                 PlacedFile{QStringLiteral("b"), 0x80010, 16}}
                                        << int(MemoryFitFault::None) << -1 << -1;
    // With 17 bytes, a ends at 0x80010, which is b's first byte; the fault names a and b by their
    // list indices 1 and 2, the earlier one first.
    QTest::newRow("one byte shared") << QList{bank1, PlacedFile{QStringLiteral("a"), 0x80000, 17},
                                              PlacedFile{QStringLiteral("b"), 0x80010, 16}}
                                     << int(MemoryFitFault::Overlap) << 1 << 2;
    // A 40000-byte firmware from 0x08000 covers 0x08100, so bank2 starts inside it.
    QTest::newRow("later file inside an earlier one")
        << QList{firmware(40000), PlacedFile{QStringLiteral("bank2.bin"), 0x08100, 9000}}
        << int(MemoryFitFault::Overlap) << 0 << 1;
}

void TestMemoryFit::checksTheFiles()
{
    QFETCH(QList<PlacedFile>, files);
    QFETCH(int, kind);
    QFETCH(int, first);
    QFETCH(int, second);
    const MemoryFitFault fault = checkMemoryFit(files);
    QCOMPARE(int(fault.kind), kind);
    QCOMPARE(fault.first, first);
    QCOMPARE(fault.second, second);
    // The reason text is empty exactly when there is no fault, in every row.
    QCOMPARE(memoryFitReason(files, fault).isEmpty(), kind == MemoryFitFault::None);
}

void TestMemoryFit::reasonNamesSizesAndAddresses()
{
    // 491521 bytes is one byte over the room; the reason gives the range up to the last byte,
    // 0x08000 + 491521 - 1 = 0x80000, inclusive.
    const QList<PlacedFile> tooLong{{QStringLiteral("Duz48E21.sim"), 0x08000, 491521}};
    QCOMPARE(memoryFitReason(tooLong, checkMemoryFit(tooLong)),
             QStringLiteral("Duz48E21.sim: 491521 bytes at 0x08000-0x80000 would reach the LoRaWAN tables at "
                            "0x80000; at most 491520 bytes fit from 0x08000"));
    // x.bin's single byte is bank1's last one, 0x07000 + 2048 - 1 = 0x077FF, so the two ranges
    // share that byte.
    const QList<PlacedFile> overlap{{QStringLiteral("bank1.bin"), 0x07000, 2048},
                                    {QStringLiteral("x.bin"), 0x077FF, 1}};
    QCOMPARE(memoryFitReason(overlap, checkMemoryFit(overlap)),
             QStringLiteral("bank1.bin: 2048 bytes at 0x07000-0x077FF and x.bin: 1 bytes at 0x077FF-0x077FF overlap "
                            "in the device's memory"));
}

QTEST_GUILESS_MAIN(TestMemoryFit)
#include "tst_memory_fit.moc"
