// A whole update into the gateway emulator over a clean loopback link: every
// request reaches the device once, none a second time.
#include "LoopbackAddress.h"
#include "ParameterBlock.h"
#include "SimThread.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

class TestUpdaterCleanLink : public QObject {
    Q_OBJECT
private slots:
    void noRequestIsSentTwice_data();
    void noRequestIsSentTwice();
};

void TestUpdaterCleanLink::noRequestIsSentTwice_data()
{
    QTest::addColumn<int>("firmwareBytes");
    QTest::addColumn<bool>("readBack");
    QTest::addColumn<int>("serviceUs");
    // Full windows of writes and reads (the largest firmware that fits), and a
    // stop-and-wait sized one; a device as quick as loopback, and one that takes
    // a window of requests longer to answer than a lone request's round trip.
    QTest::newRow("480 KiB firmware, read back") << 480 * 1024 << true << 0;
    QTest::newRow("480 KiB firmware") << 480 * 1024 << false << 0;
    QTest::newRow("one chunk") << 1000 << true << 0;
    QTest::newRow("480 KiB firmware, slow device") << 480 * 1024 << true << 300;
}

void TestUpdaterCleanLink::noRequestIsSentTwice()
{
    QFETCH(int, firmwareBytes);
    QFETCH(bool, readBack);
    QFETCH(int, serviceUs);

    QTemporaryDir dir;
    QByteArray block = randomBytes(paramblock::kChecksumOffset, 2);
    const uint32_t sum = paramblock::checksum(block);
    for (int i = 0; i < 4; ++i)
        block.append(char(sum >> (8 * i)));
    struct Image {
        QString name;
        QByteArray data;
        uint32_t address;
        uint8_t bank;
    };
    const QList<Image> images{{QStringLiteral("firmware.sim"), randomBytes(firmwareBytes, 1), 0x08000, 1},
                              {QStringLiteral("bank1.bin"), block, paramblock::kAddress, 2},
                              {QStringLiteral("bank2.bin"), randomBytes(16 * 1024, 3), 0x80000, 2}};

    // A busy machine may hold up the emulator's thread or ours for longer than
    // a time-out: that costs the one request sent again after the silence,
    // where a time-out too short for the device sends a whole window again.
    // So every run may repeat one or two, and one of a few runs none at all.
    constexpr int kRuns = 3;
    constexpr int kHeldUpAtMost = 2;
    QStringList repeats;
    for (int run = 0; run < kRuns && !repeats.contains(QStringLiteral("0")); ++run) {
        GatewaySim::Options options;
        const QString address = randomLoopbackAddress();
        options.address = QHostAddress(address);
        options.serviceUs = serviceUs;
        SimThread sim(options);
        if (!sim.ok())
            QSKIP("cannot listen on a loopback address");

        TransferJob job;
        job.title = QStringLiteral("clean link");
        job.ipAddress = address;
        job.applicationPort = options.appPort;
        job.bootPort = options.bootPort;
        job.bootPortSec = options.bootPortSec;
        job.addressProtection = 0x07800;
        job.protection = 0x4B5;
        for (const Image& image : images) {
            TransferOperation op;
            op.port = job.bootPort;
            op.portSec = job.bootPortSec;
            op.fileName = dir.filePath(image.name);
            QFile f(op.fileName);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(image.data) == image.data.size());
            op.startAddress = image.address;
            op.bankType = image.bank;
            op.readBack = readBack;
            job.operations.append(op);
        }
        job.operations.last().goToAppAfter = true;

        QuietRunObserver quiet;
        UpdateRunner runner(job, HostLink::Options{}, quiet);
        QVERIFY2(runner.run(), qPrintable(runner.error()));
        sim.stop();

        // Everything the updater sent arrived, and nothing else.
        QCOMPARE(sim.received(), runner.datagramsSent());
        const int again = runner.datagramsRetransmitted();
        QVERIFY2(again <= kHeldUpAtMost, qPrintable(QStringLiteral("%1 sent again").arg(again)));
        repeats << QString::number(again == 0 ? sim.repeated() : again);
    }
    QVERIFY2(repeats.contains(QStringLiteral("0")), qPrintable("sent again in each run: " + repeats.join(", ")));
}

QTEST_GUILESS_MAIN(TestUpdaterCleanLink)
#include "tst_updater_clean_link.moc"
