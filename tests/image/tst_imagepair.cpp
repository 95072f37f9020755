/*
 * Exercises writeImagePair and finishImagePair, which put a bank1/bank2 image pair into a
 * project's bin folder, including under injected failures and on unusual file systems. Each test
 * works in a temporary project. It checks through onDisk and holds that both files on disk equal
 * one named pair, and through leftovers that no swap, staging or ready folder and no *.tmp* file
 * stays behind. FileFaults makes a named operation, or the n-th step of a write, fail with a
 * chosen errno. cleanup clears it after every test, so no fault carries over, and tests that need
 * a mount skip when it cannot be made.
 */
#include "SmallTmpfs.h"
#include "core/common/FileFaults.h"
#include "core/common/ProjectLayout.h"
#include "core/image/ImagePairWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/mount.h>
#include <utility>

namespace {
// A file that cannot be opened reads as the text <missing>, which never equals an image from
// Pair::named, since those are one repeated byte and at least 2048 bytes long.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A pair whose two images say which pair they belong to.
struct Pair {
    QByteArray bank1;
    QByteArray bank2;
    // Both sizes and contents depend on the tag, so a mixed pair is caught: 'a' (97) gives 2048
    // bytes of 'a' and 9097 bytes of 'a', while 'b' gives 9098 bytes of 'b'.
    static Pair named(char tag) { return {QByteArray(2048, tag), QByteArray(9000 + tag, tag)}; }
};

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
} // namespace

class TestImagePair : public QObject {
    Q_OBJECT

    static Pair onDisk(const QString& project)
    {
        return {contentOf(ProjectLayout::bank1File(project)), contentOf(ProjectLayout::bank2File(project))};
    }
    // True only when both files on disk match p; one old and one new image counts as false.
    static bool holds(const QString& project, const Pair& p)
    {
        const Pair now = onDisk(project);
        return now.bank1 == p.bank1 && now.bank2 == p.bank2;
    }
    // Lists whichever of the swap folder and the staging and ready folders inside bin exist, then
    // bin's files matching *.tmp*; an empty list means the write tidied up after itself.
    static QStringList leftovers(const QString& project)
    {
        QStringList out;
        for (const QString& f :
             {ProjectLayout::binSwapFolder(project),
              QDir(ProjectLayout::binFolder(project)).filePath(ProjectLayout::pairStagingFolderName()),
              QDir(ProjectLayout::binFolder(project)).filePath(ProjectLayout::pairReadyFolderName())})
            if (QFileInfo::exists(f))
                out << f;
        const QStringList temps = QDir(ProjectLayout::binFolder(project)).entryList({QStringLiteral("*.tmp*")});
        return out + temps;
    }

private slots:
    // Qt Test calls cleanup after every test function and data row, so a fault injected by one
    // never reaches the next.
    void cleanup() { FileFaults::clear(); }

    void firstPairThenReplacement_data()
    {
        QTest::addColumn<bool>("exchange");
        QTest::newRow("folder exchange") << true;
        QTest::newRow("without the exchange") << false;
    }
    void firstPairThenReplacement()
    {
        QFETCH(bool, exchange);
        // Making the exchange fail with ENOSYS on every call drives the writer onto its path
        // without it, so the same checks run on both paths.
        if (!exchange)
            FileFaults::failAlways("exchange", ENOSYS);
        QTemporaryDir project;
        const Pair a = Pair::named('a'), b = Pair::named('b');
        // The first write creates bin; the second one below replaces an existing pair.
        QVERIFY(writeImagePair(project.path(), a.bank1, a.bank2));
        QVERIFY(holds(project.path(), a));
        // Anything else the user keeps in bin stays.
        QFile notes(QDir(ProjectLayout::binFolder(project.path())).filePath(QStringLiteral("notes.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("mine");
        notes.close();
        QVERIFY(writeImagePair(project.path(), b.bank1, b.bank2));
        QVERIFY(holds(project.path(), b));
        QCOMPARE(contentOf(notes.fileName()), QByteArray("mine"));
        // Neither path may leave swap, staging, ready or temporary entries behind.
        QCOMPARE(leftovers(project.path()), QStringList());
    }

    // Each step of the write fails in turn. Afterwards the pair on disk is
    // whole: the old one, or the new one when only a step after the switch
    // failed; and the next write succeeds and tidies up.
    void failureAtEachStep_data()
    {
        QTest::addColumn<bool>("exchange");
        QTest::addColumn<int>("error");
        QTest::newRow("exchange, disk full") << true << ENOSPC;
        QTest::newRow("exchange, i/o error") << true << EIO;
        QTest::newRow("fallback, disk full") << false << ENOSPC;
        QTest::newRow("fallback, i/o error") << false << EIO;
    }
    void failureAtEachStep()
    {
        QFETCH(bool, exchange);
        QFETCH(int, error);
        QTemporaryDir project;
        const Pair old = Pair::named('o'), fresh = Pair::named('n'), next = Pair::named('x');
        QVERIFY(writeImagePair(project.path(), old.bank1, old.bank2));
        // Step numbers start at 1 and rise until a write finishes without reaching the faulted
        // step.
        int step = 1;
        for (;; ++step) {
            if (!exchange)
                FileFaults::failAlways("exchange", ENOSYS);
            // Only the write's step-th step fails, with the row's error.
            FileFaults::failStep(step, error);
            const Status st = writeImagePair(project.path(), fresh.bank1, fresh.bank2);
            // stepsSeen reports how far the write got; fewer than step steps means the fault never
            // fired, so the write must have succeeded.
            const bool reached = FileFaults::stepsSeen() >= step;
            // Fault injection is switched off so the recovery writes and checks below run without
            // it.
            FileFaults::failStep(0, 0);
            if (!reached) {
                QVERIFY2(st, qPrintable(st.error));
                break;
            }
            const QString at = QStringLiteral("step %1: %2").arg(step).arg(st.error);
            QVERIFY2(!st, qPrintable(at));
            // The error must start with "Cannot write " and end in the system text for the
            // injected error, such as the strerror text of ENOSPC.
            QVERIFY2(st.error.startsWith(QLatin1String("Cannot write ")) && st.error.endsWith(systemText(error)),
                     qPrintable(at));
            if (!exchange) {
                // Without the exchange, a failure between the two renames
                // leaves the rest of the new pair ready for the next write.
                QVERIFY2(finishImagePair(project.path()), qPrintable(at));
            }
            // The pair must be whole: old when the fault came before the switch, fresh when it
            // came after.
            QVERIFY2(holds(project.path(), old) || holds(project.path(), fresh), qPrintable(at));
            // The next write must succeed from whatever state the failure left, and remove every
            // leftover.
            QVERIFY(writeImagePair(project.path(), next.bank1, next.bank2));
            QVERIFY(holds(project.path(), next));
            QCOMPARE(leftovers(project.path()), QStringList());
            // Restores the old pair so the next step starts from the same state.
            QVERIFY(writeImagePair(project.path(), old.bank1, old.bank2));
        }
        // The last, unfaulted write left the fresh pair.
        QVERIFY(holds(project.path(), fresh));
        // The loop ends at the first step number the write never reaches, so step > 8 means at
        // least eight steps each failed once.
        QVERIFY2(step > 8, "every step was tried");
    }

    void aFailedFirstPairLeavesNoFolder()
    {
        QTemporaryDir project;
        // Every write call fails with ENOSPC, so not even bank1 can be written.
        FileFaults::failAlways("write", ENOSPC);
        const Pair a = Pair::named('a');
        const Status st = writeImagePair(project.path(), a.bank1, a.bank2);
        QVERIFY(!st);
        QCOMPARE(
            st.error,
            QStringLiteral("Cannot write %1: %2").arg(ProjectLayout::bank1File(project.path()), systemText(ENOSPC)));
        // A failed first pair must not leave an empty or partial bin behind.
        QVERIFY(!QFileInfo::exists(ProjectLayout::binFolder(project.path())));
        QCOMPARE(leftovers(project.path()), QStringList());
    }

    // Where the folder beside bin cannot be made, bin is still written.
    void projectFolderClosedToWriting()
    {
        QTemporaryDir project;
        const Pair old = Pair::named('o'), fresh = Pair::named('n');
        QVERIFY(writeImagePair(project.path(), old.bank1, old.bank2));
        FileFaults::failStep(1, EACCES); // the first step makes the folder beside bin
        // The write must still succeed although its step 1 fails with EACCES.
        QVERIFY(writeImagePair(project.path(), fresh.bank1, fresh.bank2));
        QVERIFY(holds(project.path(), fresh));
        QCOMPARE(leftovers(project.path()), QStringList());
    }

    // A write killed between its last two renames (possible only without the
    // exchange) left bank1 new and bank2 waiting: the pair is completed.
    void finishesAHalfMovedPair()
    {
        QTemporaryDir project;
        const Pair old = Pair::named('o'), fresh = Pair::named('n');
        QVERIFY(writeImagePair(project.path(), old.bank1, old.bank2));
        const QDir bin(ProjectLayout::binFolder(project.path()));
        // bank1 is overwritten in place below while the new bank2 waits in the ready folder, the
        // state a write stopped between its renames leaves.
        QVERIFY(bin.mkdir(ProjectLayout::pairReadyFolderName()));
        // Returns true only when the file opened and every byte was written.
        const auto put = [](const QString& path, const QByteArray& bytes) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
        };
        QVERIFY(put(ProjectLayout::bank1File(project.path()), fresh.bank1));
        QVERIFY(
            put(bin.filePath(ProjectLayout::pairReadyFolderName() + QLatin1Char('/') + ProjectLayout::bank2FileName()),
                fresh.bank2));
        // finishImagePair moves the waiting bank2 into place and removes the ready folder, as
        // holds and leftovers confirm.
        QVERIFY(finishImagePair(project.path()));
        QVERIFY(holds(project.path(), fresh));
        QCOMPARE(leftovers(project.path()), QStringList());
        QVERIFY(finishImagePair(project.path())); // nothing left to do
    }

    // The project on a small file system: a full disk is an error and the old pair stays.
    void fullFileSystem()
    {
        QTemporaryDir dir;
        const QString project = dir.filePath(QStringLiteral("S"));
        QVERIFY(QDir().mkpath(project));
        // SmallTmpfs mounts over the project folder; when that is not allowed here the test is
        // skipped with the reason whyNot gives.
        SmallTmpfs fs(project);
        if (!fs.isMounted())
            QSKIP(qPrintable(fs.whyNot()));
        const Pair old = Pair::named('o');
        // Once fill has run, writing this pair, whose bank2 is 100000 bytes, must fail with
        // ENOSPC.
        const Pair big = {QByteArray(2048, 'n'), QByteArray(100000, 'n')};
        QVERIFY(writeImagePair(project, old.bank1, old.bank2));
        // Two replacements succeed on the small file system before it is filled, leaving the old
        // pair in place.
        QVERIFY(writeImagePair(project, Pair::named('m').bank1, Pair::named('m').bank2));
        QVERIFY(writeImagePair(project, old.bank1, old.bank2));
        QVERIFY(fs.fill());
        const Status st = writeImagePair(project, big.bank1, big.bank2);
        QVERIFY(!st);
        QVERIFY2(st.error.endsWith(systemText(ENOSPC)), qPrintable(st.error));
        QVERIFY(holds(project, old));
        QCOMPARE(leftovers(project), QStringList());
    }

    // A bin that leads out of the configuration is refused, and what lies
    // where it leads is left alone: a link to another folder, a folder
    // mounted there, another file system mounted there.
    void binLeadingElsewhereIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("what");
        QTest::newRow("link") << "link"
                              << "a symbolic link";
        QTest::newRow("bind mount") << "bind"
                                    << "a mount of another place";
        QTest::newRow("file system") << "tmpfs"
                                     << "a mount of another place";
    }
    void binLeadingElsewhereIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, what);
        QTemporaryDir dir;
        const QString project = dir.filePath(QStringLiteral("P"));
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
        const QString bin = ProjectLayout::binFolder(project);
        QVERIFY(QDir().mkpath(project) && QDir().mkpath(elsewhere));
        const Pair theirs = Pair::named('t');
        // Emplaced only in the tmpfs case.
        std::optional<SmallTmpfs> fs;
        // Its destructor detaches the bind mount on every way out of the test, including a failed
        // QVERIFY or a skip; an empty path means nothing was mounted.
        struct Unmount {
            QByteArray path;
            ~Unmount()
            {
                if (!path.isEmpty())
                    ::umount2(path.constData(), MNT_DETACH);
            }
        } unmount;
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere, bin));
        } else if (kind == QLatin1String("bind")) {
            QVERIFY(QDir().mkpath(bin));
            // Bind-mounting needs privileges the test may lack; the test is then skipped with the
            // system's reason.
            if (::mount(QFile::encodeName(elsewhere).constData(), QFile::encodeName(bin).constData(), nullptr, MS_BIND,
                        nullptr)
                != 0)
                QSKIP(qPrintable(QStringLiteral("cannot bind-mount: %1").arg(systemText(errno))));
            unmount.path = QFile::encodeName(bin);
        } else {
            fs.emplace(bin);
            if (!fs->isMounted())
                QSKIP(qPrintable(fs->whyNot()));
        }
        // These images are written through bin, so they land in elsewhere or on the mounted file
        // system, and must survive the refused write.
        for (const auto& [name, bytes] : {std::pair{ProjectLayout::bank1FileName(), theirs.bank1},
                                          std::pair{ProjectLayout::bank2FileName(), theirs.bank2}}) {
            QFile f(QDir(bin).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        const Pair mine = Pair::named('m');
        const Status st = writeImagePair(project, mine.bank1, mine.bank2);
        QVERIFY(!st);
        // The error names bin and what it is; a bind mount and a separate file system give the
        // same wording.
        QCOMPARE(st.error, QStringLiteral("Cannot write %1: it is %2; the images are written only inside the "
                                          "configuration folder")
                               .arg(bin, what));
        QVERIFY(holds(project, theirs));
        // finishImagePair refuses the same bin too.
        QVERIFY(!finishImagePair(project));
    }
};

QTEST_GUILESS_MAIN(TestImagePair)
#include "tst_imagepair.moc"
