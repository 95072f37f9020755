/*
 * Tests the atomic writer, the piece writer, the appender and the leftover sweeper from
 * AtomicFile, each inside a fresh temporary folder. Each test seeds files with put, calls one of
 * those functions, then checks the returned Status (its truth value and its error text) and what
 * the folder holds, read back through contentOf. Failures are injected through FileFaults, either
 * at the nth counted step or at every call of a named step. cleanup clears any armed fault after
 * each test. One test mounts a tiny file system through SmallTmpfs and is skipped when that cannot
 * be done.
 */
#include "ProcessRun.h"
#include "SmallTmpfs.h"
#include "core/common/AtomicFile.h"
#include "core/common/FileFaults.h"
#include "core/common/ProjectLayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <new>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// Reads the whole file. A file that cannot be opened yields a marker text, so a content comparison
// fails visibly instead of matching empty bytes.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Overwrites the file with bytes. A failing QVERIFY here returns only from this helper, so the
// failure is recorded but the calling test carries on.
void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Gives the system's message for an errno value, decoded in the locale encoding. The tests expect
// the writer's error texts to end with this message.
QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
} // namespace

class TestAtomicFile : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function and every data row, so a fault left armed by a failed check
    // cannot spill into the next case.
    void cleanup() { FileFaults::clear(); }

    void writesNewAndReplacesOld()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(ProjectLayout::parGenFileName());
        QVERIFY(writeFileAtomically(path, "first"));
        QCOMPARE(contentOf(path), QByteArray("first"));
        ::chmod(QFile::encodeName(path).constData(), 0640);
        QVERIFY(writeFileAtomically(path, "second"));
        QCOMPARE(contentOf(path), QByteArray("second"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0640));
        // Hidden is included so that a leftover temporary file with a dot name would also be
        // listed and fail the comparison.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{ProjectLayout::parGenFileName()});
    }

    // Writing through a symlink must keep the link as a link and put the new bytes in the file it
    // points to.
    void replacesTheFileALinkLeadsTo()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("real.xml"));
        const QString link = dir.filePath(QStringLiteral("link.xml"));
        put(target, "old");
        QVERIFY(QFile::link(target, link));
        QVERIFY(writeFileAtomically(link, "new"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(contentOf(target), QByteArray("new"));
    }

    void refusesWhatIsNotAFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("folder") << "folder"
                                << "it is a folder, not a file";
        QTest::newRow("fifo") << "fifo"
                              << "it is a FIFO, not a file";
        QTest::newRow("device") << "device"
                                << "it is a device, not a file";
        QTest::newRow("socket") << "socket"
                                << "it is a socket, not a file";
    }
    // Each row makes one kind of non-regular entry at the target path and names the phrase the
    // error must contain. The device row is a symlink to /dev/null, so the writer has to look
    // through the link before it refuses.
    void refusesWhatIsNotAFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(ProjectLayout::parGenFileName());
        const QByteArray name = QFile::encodeName(path);
        int sock = -1;
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (kind == QLatin1String("device")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
        } else {
            sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            // sun_path is a fixed-size, null-terminated buffer. A temporary path that is too long
            // stops the test here instead of overrunning it in strcpy.
            QVERIFY(size_t(name.size()) < sizeof addr.sun_path);
            std::strcpy(addr.sun_path, name.constData());
            QCOMPARE(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        }
        const Status st = writeFileAtomically(path, "data");
        // The socket is closed whatever the write returned, before any check can leave the
        // function early.
        if (sock >= 0)
            ::close(sock);
        QVERIFY(!st);
        QVERIFY2(st.error.contains(path) && st.error.contains(text), qPrintable(st.error));
        // The refused entry must still be there and must not have been turned into a regular file.
        QVERIFY(QFileInfo(path).exists());
        QVERIFY(!QFileInfo(path).isFile() || QFileInfo(path).isSymLink());
    }

    // Every step of the writer, in turn, fails: the error says why, the old
    // file keeps its content and no temporary file stays behind.
    void failureAtAnyStepKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("error");
        QTest::newRow("disk full") << ENOSPC;
        QTest::newRow("i/o error") << EIO;
        QTest::newRow("quota") << EDQUOT;
    }
    void failureAtAnyStepKeepsTheOldFile()
    {
        QFETCH(int, error);
        QTemporaryDir dir;
        const QString path = dir.filePath(ProjectLayout::settingsFileName());
        put(path, "old content");
        int step = 1;
        // Arms a fault at step 1, then 2, and so on, running one full write per pass. Once the
        // write no longer reaches the armed step, every step has been failed once and the
        // unfaulted write must succeed. With six steps, step 7 is never seen (stepsSeen is 6), so
        // the loop exits with step 7.
        for (;; ++step) {
            FileFaults::failStep(step, error);
            const Status st = writeFileAtomically(path, "new content");
            const bool reached = FileFaults::stepsSeen() >= step;
            // Clearing here also resets the step count before the next pass.
            FileFaults::clear();
            if (!reached) {
                QVERIFY(st);
                break;
            }
            QVERIFY2(!st, qPrintable(QStringLiteral("step %1").arg(step)));
            QVERIFY2(st.error.contains(path) && st.error.endsWith(systemText(error)), qPrintable(st.error));
            const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            QCOMPARE(left, QStringList{ProjectLayout::settingsFileName()});
            // Only the folder's sync (step 6) comes after the rename: the new content is then in place.
            QCOMPARE(contentOf(path), QByteArray(step < 6 ? "old content" : "new content"));
            // Restores the old content, because a failure at step 6 has already left the new
            // content in place.
            put(path, "old content");
        }
        // create, write, sync, close, rename, sync-folder
        QCOMPARE(step, 7);
    }

    // A file made piece by piece: every piece lands in order; once one fails,
    // the maker is told so for the rest, and the old file stays.
    void piecesInOrderAndStopAtTheFirstFailure()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(ProjectLayout::settingsFileName());
        put(path, "old content");
        QList<bool> taken;
        // Records each piece write's result, so the test can see which pieces were accepted.
        const auto threePieces = [&taken](const FilePieceWriter& write) {
            for (const char* piece : {"one ", "two ", "three"})
                taken << write(QByteArrayView(piece));
        };
        FileFaults::failStep(3, ENOSPC); // create, the first piece, the second piece
        const Status failed = writeFileAtomicallyInPieces(path, threePieces);
        FileFaults::clear();
        QVERIFY(!failed);
        QVERIFY2(failed.error.endsWith(systemText(ENOSPC)), qPrintable(failed.error));
        // The first piece lands, the second fails at step 3, and the third reports false without
        // reaching the file.
        QCOMPARE(taken, (QList<bool>{true, false, false}));
        QCOMPARE(contentOf(path), QByteArray("old content"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{ProjectLayout::settingsFileName()});

        // Without a fault, all three pieces are accepted and joined in the order they were
        // written.
        taken.clear();
        QVERIFY(writeFileAtomicallyInPieces(path, threePieces));
        QCOMPARE(taken, (QList<bool>{true, true, true}));
        QCOMPARE(contentOf(path), QByteArray("one two three"));
    }

    // Running out of memory while making a piece: the old file stays, no
    // temporary file is left beside it.
    void aFailingPieceMakerLeavesTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(ProjectLayout::settingsFileName());
        put(path, "old content");
        // The exception must pass out of writeFileAtomicallyInPieces unchanged. After unwinding,
        // the old file stays and no temporary file remains.
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, writeFileAtomicallyInPieces(path, [](const FilePieceWriter& write) {
                                     write(QByteArrayView("half"));
                                     throw std::bad_alloc();
                                 }));
        QCOMPARE(contentOf(path), QByteArray("old content"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{ProjectLayout::settingsFileName()});
    }

    void fullFileSystem()
    {
        QTemporaryDir dir;
        const QString mountPoint = dir.filePath(QStringLiteral("small"));
        SmallTmpfs fs(mountPoint);
        // Mounting can be refused, for example without the needed rights. The reason is passed on
        // as the skip message.
        if (!fs.isMounted())
            QSKIP(qPrintable(fs.whyNot()));
        const QString path = QDir(mountPoint).filePath(ProjectLayout::parGenFileName());
        const QByteArray old(20000, 'o');
        QVERIFY(writeFileAtomically(path, old));
        // The old 20000 bytes are written before the file system is filled, so only the 30000-byte
        // replacement lacks room.
        QVERIFY(fs.fill());

        const Status st = writeFileAtomically(path, QByteArray(30000, 'n'));
        QVERIFY(!st);
        QVERIFY2(st.error.endsWith(systemText(ENOSPC)), qPrintable(st.error));
        QCOMPARE(contentOf(path), old);
        // The 2 entries are the target and the filler file, which shows that no temporary file
        // survived ENOSPC.
        QCOMPARE(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden).size(), 2); // the file and the filler

        // Appending on the same full file system must report ENOSPC as well.
        const Status log = appendToFile(QDir(mountPoint).filePath(ProjectLayout::updateLogFileName()),
                                        QByteArray(10000, 'l'));
        QVERIFY(!log);
        QVERIFY2(log.error.endsWith(systemText(ENOSPC)), qPrintable(log.error));
    }

    void appendAddsAtTheEnd()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(ProjectLayout::updateLogFileName());
        // The first append creates the file; the second adds its bytes after the first.
        QVERIFY(appendToFile(path, "one\n"));
        QVERIFY(appendToFile(path, "two\n"));
        QCOMPARE(contentOf(path), QByteArray("one\ntwo\n"));
    }

    void failedAppendLeavesNoHalfRecord_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("error");
        QTest::newRow("write") << "write" << ENOSPC;
        QTest::newRow("sync") << "sync" << EIO;
    }
    void failedAppendLeavesNoHalfRecord()
    {
        QFETCH(QString, step);
        QFETCH(int, error);
        QTemporaryDir dir;
        const QString path = dir.filePath(ProjectLayout::updateLogFileName());
        put(path, "kept\n");
        const QByteArray name = step.toLatin1();
        // Fails every call of the named step, write or sync. Either way the log must keep only its
        // earlier record, with no part of the new one.
        FileFaults::failAlways(name.constData(), error);
        const Status st = appendToFile(path, "lost\n");
        QVERIFY(!st);
        QVERIFY2(st.error.endsWith(systemText(error)), qPrintable(st.error));
        QCOMPARE(contentOf(path), QByteArray("kept\n"));
    }

    // What an interrupted write left beside a file goes with the next write
    // of that file, once its process has ended; a write in progress elsewhere
    // keeps its file.
    void nextWriteRemovesLeftovers_data()
    {
        // Leftovers are named as target, ".tmp", a process number and a counter. Only those for
        // this target whose process number belongs to no live process are removed. The parent of
        // this process is running, this process's own name is kept whatever its counter, and a
        // non-numeric or missing number leaves the name alone.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        const QString target = ProjectLayout::loRaWANGatewayFileName();
        const QString ended = QString::number(endedProcessId());
        QTest::newRow("process ended") << target + ".tmp" + ended + ".1" << true;
        QTest::newRow("no process has the number") << target + ".tmp4294967296.12" << true;
        QTest::newRow("process running") << target + ".tmp" + QString::number(::getppid()) + ".1" << false;
        QTest::newRow("this process") << target + ".tmp" + QString::number(::getpid()) + ".999" << false;
        QTest::newRow("another file's") << ProjectLayout::parGenFileName() + ".tmp" + ended + ".1" << false;
        QTest::newRow("the user's own name") << target + ".tmp" << false;
        QTest::newRow("not a number") << target + ".tmpX.1" << false;
    }
    void nextWriteRemovesLeftovers()
    {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        const QString leftover = dir.filePath(name);
        put(leftover, "<keys/>");
        // Writing the gateway file is what triggers the sweep of that file's leftovers.
        QVERIFY(writeFileAtomically(dir.filePath(ProjectLayout::loRaWANGatewayFileName()), "new"));
        QCOMPARE(QFile::exists(leftover), !removed);
    }

    // At start every folder is cleared of them, whichever file they were for.
    void clearsAFolderOfLeftovers()
    {
        QTemporaryDir dir;
        const QString ended = QString::number(endedProcessId());
        const QString running = QString::number(::getppid());
        for (const QString& name : {ProjectLayout::parGenFileName() + ".tmp" + ended + ".1",
                                    ProjectLayout::settingsFileName() + ".tmp" + ended + ".2",
                                    ProjectLayout::parGenFileName() + ".tmp" + running + ".3"})
            put(dir.filePath(name), "x");
        // A folder of such a name is not a leftover of ours.
        QVERIFY(QDir(dir.path()).mkdir(ProjectLayout::bank1FileName() + ".tmp" + ended + ".4"));
        // Sweeps the whole folder, whatever file each leftover was for. A running process's
        // leftover and the directory with a matching name both survive.
        removeStaleWriteTemps(dir.path());
        // AllEntries is used so the leftover-named directory shows up. The sort makes the
        // comparison independent of directory order.
        QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        left.sort();
        QCOMPARE(left, QStringList({ProjectLayout::parGenFileName() + ".tmp" + running + ".3",
                                    ProjectLayout::bank1FileName() + ".tmp" + ended + ".4"}));
    }

    void appendRefusesAFifoWithoutBlocking()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(ProjectLayout::updateLogFileName());
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // Opening a FIFO for writing with no reader would block, so the test would hang if
        // appendToFile did not refuse before opening.
        const Status st = appendToFile(path, "x");
        QVERIFY(!st);
        QVERIFY2(st.error.contains(path) && st.error.contains(QLatin1String("it is a FIFO, not a file")),
                 qPrintable(st.error));
    }
};

// Runs the test class without a GUI application. The moc include is needed because Q_OBJECT is
// declared in this source file.
QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
