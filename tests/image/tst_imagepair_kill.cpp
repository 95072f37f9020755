#include "core/common/ProjectLayout.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

// A writer killed at random moments: after every kill both images are there
// and belong to the same pair.
class TestImagePairKill : public QObject {
    Q_OBJECT

    static QByteArray contentOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static quint32 stampOnDisk(const QString& project)
    {
        return contentOf(ProjectLayout::bank1File(project)).left(8).toUInt();
    }

    // How long one writer takes per pair here.
    static int pairMicroseconds(const QString& project)
    {
        QProcess child;
        child.start(QStringLiteral(KX_PAIR_WRITER), {project});
        if (!child.waitForStarted() || !child.waitForReadyRead(10000))
            return 0;
        const quint32 before = stampOnDisk(project);
        QElapsedTimer clock;
        clock.start();
        QThread::msleep(300);
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();
        const qint64 pairs = std::max<qint64>(1, qint64(stampOnDisk(project)) - before);
        return int(std::min<qint64>(clock.nsecsElapsed() / 1000 / pairs, 1000000));
    }

private slots:
    // One writer, or two at once on the same project (the window's build and
    // the command line's can meet).
    void killedAtRandom_data()
    {
        QTest::addColumn<int>("writers");
        QTest::newRow("one writer") << 1;
        QTest::newRow("two writers") << 2;
    }
    void killedAtRandom()
    {
        QFETCH(int, writers);
        QTemporaryDir project;
        const QString bank1 = ProjectLayout::bank1File(project.path());
        const QString bank2 = ProjectLayout::bank2File(project.path());
        QRandomGenerator random(20261213);
        constexpr int kKills = 30;
        // Kills fall within a few pairs' time, however slow the disk is today.
        const int window = std::clamp(3 * pairMicroseconds(project.path()), 20000, 300000);
        int changes = 0;
        QByteArray lastStamp;
        for (int kill = 0; kill < kKills; ++kill) {
            std::vector<std::unique_ptr<QProcess>> children;
            for (int w = 0; w < writers; ++w) {
                auto& child = children.emplace_back(std::make_unique<QProcess>());
                child->start(QStringLiteral(KX_PAIR_WRITER), {project.path()});
                QVERIFY(child->waitForStarted());
                QVERIFY(child->waitForReadyRead(10000));
            }
            // The first pair must exist before the invariant applies.
            QElapsedTimer clock;
            clock.start();
            while (!QFileInfo::exists(bank2) && clock.elapsed() < 5000)
                QThread::msleep(1);
            QThread::usleep(random.bounded(0, window));
            for (auto& child : children) {
                ::kill(pid_t(child->processId()), SIGKILL);
                QVERIFY(child->waitForFinished());
                QVERIFY2(child->exitStatus() == QProcess::CrashExit, child->readAllStandardError().constData());
            }

            const QByteArray one = contentOf(bank1);
            const QByteArray two = contentOf(bank2);
            const QString at = QStringLiteral("kill %1").arg(kill + 1);
            QVERIFY2(one.size() == 2048, qPrintable(at));
            const QByteArray stamp = one.left(8);
            QVERIFY2(one == stamp.repeated(256), qPrintable(at));
            QVERIFY2(
                two.size() % 8 == 0 && two == stamp.repeated(int(two.size() / 8)),
                qPrintable(
                    at + QStringLiteral(": bank1 %1, bank2 %2").arg(QLatin1String(stamp), QLatin1String(two.left(8)))));
            changes += stamp != lastStamp;
            lastStamp = stamp;
        }
        // The kills fell while pairs were being written, not only before the first.
        QVERIFY(changes > 1);
    }
};

QTEST_GUILESS_MAIN(TestImagePairKill)
#include "tst_imagepair_kill.moc"
