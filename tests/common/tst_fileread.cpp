/*
 * Exercises readRegularFile and fileKind against real filesystem objects made in temporary
 * folders: regular files, missing paths, dangling links, folders, FIFOs, a link to /dev/zero and
 * bound Unix sockets. The helper make creates each kind and hands back any socket descriptor, so
 * the test closes it only after the read. Data-driven rows pair each kind with the expected
 * FileKind and the exact error text. Other tests pin the caller's inclusive size bound, the
 * general bound kMaxReadBytes, how fast a huge sparse file is refused, and the reading of a file
 * that reports zero size into a buffer the caller grows.
 */
#include "core/common/FileRead.h"
#include "core/common/ProjectLayout.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

class TestFileRead : public QObject {
    Q_OBJECT

    // Makes `kind` at `path`; the socket stays open in `sock` while needed.
    static bool make(const QString& kind, const QString& path, int& sock)
    {
        // The system calls mkfifo and bind take a byte path, so the QString is encoded once here
        // for both.
        const QByteArray name = QFile::encodeName(path);
        // Every branch except the socket one leaves sock at -1, so the caller knows there is no
        // descriptor to close.
        sock = -1;
        if (kind == QLatin1String("file")) {
            QFile f(path);
            // The write must return exactly 4, the length of "<a/>", because the "file" row
            // compares the read bytes with that text.
            return f.open(QIODevice::WriteOnly) && f.write("<a/>") == 4;
        }
        if (kind == QLatin1String("folder"))
            return QDir().mkdir(path);
        if (kind == QLatin1String("fifo"))
            return ::mkfifo(name.constData(), 0600) == 0;
        if (kind == QLatin1String("zero"))
            return QFile::link(QStringLiteral("/dev/zero"), path);
        if (kind == QLatin1String("socket")) {
            sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            // addr is zero-initialised and the copy stops one byte short of sun_path's size, so
            // the path stays NUL-terminated even if it is cut.
            std::strncpy(addr.sun_path, name.constData(), sizeof addr.sun_path - 1);
            return ::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        }
        if (kind == QLatin1String("dangling"))
            return QFile::link(path + QStringLiteral(".gone"), path);
        // "missing" creates nothing and succeeds; any unknown kind returns false, which fails the
        // QVERIFY on make.
        return kind == QLatin1String("missing");
    }

private slots:
    void refusesWhatIsNotAFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("expectedKind");
        QTest::addColumn<QString>("error"); // empty: read
        QTest::newRow("file") << "file" << int(FileKind::Regular) << "";
        QTest::newRow("missing") << "missing" << int(FileKind::Missing) << "No such file or directory";
        // A dangling link reports the same "No such file or directory" text as a missing path,
        // since its target does not exist.
        QTest::newRow("dangling link") << "dangling" << int(FileKind::Missing) << "No such file or directory";
        QTest::newRow("folder") << "folder" << int(FileKind::Other) << "it is a folder, not a file";
        QTest::newRow("fifo") << "fifo" << int(FileKind::Other) << "it is a FIFO, not a file";
        QTest::newRow("link to /dev/zero") << "zero" << int(FileKind::Other) << "it is a device, not a file";
        QTest::newRow("socket") << "socket" << int(FileKind::Other) << "it is a socket, not a file";
    }
    void refusesWhatIsNotAFile()
    {
        QFETCH(QString, kind);
        QFETCH(int, expectedKind);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = dir.filePath(ProjectLayout::loRaWANGatewayFileName());
        int sock = -1;
        QVERIFY(make(kind, path, sock));
        QCOMPARE(int(fileKind(path)), expectedKind);
        QByteArray bytes;
        const Status st = readRegularFile(path, bytes);
        // The socket is closed only after readRegularFile, so it stays bound while the path is
        // inspected.
        if (sock >= 0)
            ::close(sock);
        if (error.isEmpty()) {
            QVERIFY2(st, qPrintable(st.error));
            QCOMPARE(bytes, QByteArray("<a/>"));
        } else {
            // On a refusal the output must stay empty, and the error reads "Cannot read <path>:
            // <reason>".
            QVERIFY(!st);
            QVERIFY(bytes.isEmpty());
            QCOMPARE(st.error, QStringLiteral("Cannot read %1: %2").arg(path, error));
        }
    }

    void boundIsCheckedBeforeReading_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("bound");
        QTest::addColumn<bool>("ok");
        QTest::newRow("empty") << qint64(0) << qint64(10) << true;
        // The bound is inclusive: 10 bytes pass a bound of 10 and 11 bytes fail. A bound of -1
        // means the caller gave none, so 100000 bytes are read.
        QTest::newRow("at the bound") << qint64(10) << qint64(10) << true;
        QTest::newRow("one over") << qint64(11) << qint64(10) << false;
        QTest::newRow("no bound given") << qint64(100000) << qint64(-1) << true;
    }
    void boundIsCheckedBeforeReading()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, bound);
        QFETCH(bool, ok);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.lng"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(QByteArray(size, 'a')) == size);
        f.close();
        QByteArray bytes;
        const Status st = readRegularFile(path, bytes, bound);
        QCOMPARE(bool(st), ok);
        if (ok)
            QCOMPARE(bytes.size(), size);
        else
            QCOMPARE(st.error, QStringLiteral("Cannot read %1: it has %2 bytes, more than the %3 allowed")
                                   .arg(path)
                                   .arg(size)
                                   .arg(bound));
    }

    // A sparse file of a gigabyte is refused at once, not read.
    void hugeFileIsNotRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.lng"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Resizing to 1 << 30 = 1073741824 bytes makes a sparse file without writing any data, so
        // creating it is quick.
        QVERIFY(f.resize(qint64(1) << 30));
        f.close();
        QElapsedTimer clock;
        clock.start();
        QByteArray bytes;
        // The bound of 4 MiB (4194304 bytes) is far below the file size, so the size check has to
        // refuse the file before any read.
        QVERIFY(!readRegularFile(path, bytes, 4 * 1024 * 1024));
        // Finishing within a second with under 1 MiB of capacity shows that no memory was reserved
        // for the contents.
        QVERIFY(clock.elapsed() < 1000);
        QVERIFY(bytes.capacity() < 1024 * 1024);
    }

    // No read is unbounded: without a bound, or with one above it, the
    // general bound refuses a file larger than any the program reads.
    void generalBoundHolds_data()
    {
        QTest::addColumn<qint64>("bound");
        // 0 selects the two-argument call at the ternary below, -1 passes "no bound" explicitly,
        // and 64 << 30 = 68719476736 asks for more than the general bound.
        QTest::newRow("default") << qint64(0);
        QTest::newRow("none given") << qint64(-1);
        QTest::newRow("above the general one") << (qint64(64) << 30);
    }
    void generalBoundHolds()
    {
        QFETCH(qint64, bound);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("huge.bin"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // kMaxReadBytes + 1 is the smallest size the general bound refuses.
        QVERIFY(f.resize(kMaxReadBytes + 1));
        f.close();
        QByteArray bytes;
        const Status st = bound == 0 ? readRegularFile(path, bytes) : readRegularFile(path, bytes, bound);
        // All three rows must report kMaxReadBytes as the amount allowed, so a larger caller bound
        // is capped at the general one.
        QCOMPARE(st.error, QStringLiteral("Cannot read %1: it has %2 bytes, more than the %3 allowed")
                               .arg(path)
                               .arg(kMaxReadBytes + 1)
                               .arg(kMaxReadBytes));
        QVERIFY(bytes.capacity() < 1024 * 1024);
    }

    // A file whose size is not known beforehand (the system's own, given as 0
    // bytes) is read to its end into the caller's memory, which grows keeping
    // what was read.
    void unknownSizeGrowsTheCallersMemory()
    {
        // The system reports /proc/self/cmdline as 0 bytes, yet it holds this process's command
        // line.
        const QString path = QStringLiteral("/proc/self/cmdline");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // QFile::readAll reads to the end whatever size is reported, which gives the reference
        // contents.
        const QByteArray expected = f.readAll();
        QVERIFY(!expected.isEmpty());
        std::vector<char> memory;
        int resizes = 0;
        qsizetype size = -1;
        // The callback gets a byte count n and must return memory for at least n bytes.
        // std::vector::resize keeps the earlier bytes, and the final compare relies on that. size
        // receives the number of bytes read.
        const Status st = readRegularFile(
            path,
            [&](qsizetype n) {
                ++resizes;
                memory.resize(static_cast<size_t>(n));
                return memory.data();
            },
            size);
        QVERIFY2(st, qPrintable(st.error));
        // More than one resize shows that the buffer grew during the read instead of being sized
        // once from the reported 0.
        QVERIFY(resizes > 1);
        QCOMPARE(QByteArray(memory.data(), size), expected);
    }
};

QTEST_GUILESS_MAIN(TestFileRead)
#include "tst_fileread.moc"
