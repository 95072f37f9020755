/*
 * Pins the literal folder and file names that ProjectLayout returns, and the paths it builds from
 * a project or master folder, so changing any of them fails here. Names are compared as plain
 * strings. Each path is compared with its parts joined by the platform separator.
 */
#include "core/common/Paths.h"
#include "core/common/ProjectLayout.h"

#include <QTest>

// The names on disk are what the device, the updater and older program folders
// expect: every other test takes them from ProjectLayout, this one pins them.
class TestProjectLayout : public QObject {
    Q_OBJECT
private slots:
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("onDisk");
        QTest::newRow("master") << ProjectLayout::masterFolderName() << "MASTER";
        QTest::newRow("projects") << ProjectLayout::projectsFolderName() << "PROJECTS";
        QTest::newRow("language") << ProjectLayout::languageFolderName() << "LANGUAGE";
        QTest::newRow("settings") << ProjectLayout::settingsFileName() << "Tessaro.xml";
        QTest::newRow("job") << ProjectLayout::jobFileName() << "Ethernet_Update.xml";
        QTest::newRow("updater") << ProjectLayout::updaterBaseName() << "Ethernet_Update";
        QTest::newRow("firmware") << ProjectLayout::firmwareFileName() << "Duz48E21.sim";
        QTest::newRow("default flag") << ProjectLayout::defaultFlagFileName() << "DefaultFlag.bmp";
        QTest::newRow("install folder") << ProjectLayout::installFolderName() << "kx48r21";
        // The shared folder is relative to the program's folder: one level up, then share, then
        // the install folder name kx48r21.
        QTest::newRow("shared folder") << ProjectLayout::sharedFolderFromProgram() << "../share/kx48r21";
        QTest::newRow("ParGen") << ProjectLayout::parGenFileName() << "ParGen.xml";
        QTest::newRow("gateway") << ProjectLayout::loRaWANGatewayFileName() << "LoRaWAN_Gateway.xml";
        QTest::newRow("bin") << ProjectLayout::binFolderName() << "bin";
        QTest::newRow("bank1") << ProjectLayout::bank1FileName() << "bank1.bin";
        QTest::newRow("bank2") << ProjectLayout::bank2FileName() << "bank2.bin";
        QTest::newRow("update log") << ProjectLayout::updateLogFileName() << "update.log";
        // These three names begin with a dot, so Unix-like systems hide them in ordinary listings.
        QTest::newRow("bin swap") << ProjectLayout::binSwapFolderName() << ".bin.swap";
        QTest::newRow("pair staging") << ProjectLayout::pairStagingFolderName() << ".pair.new";
        QTest::newRow("pair ready") << ProjectLayout::pairReadyFolderName() << ".pair.ready";
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(QString, onDisk);
        QCOMPARE(name, onDisk);
    }

    // Files of a configuration sit in it, the images in its bin folder.
    void paths_data()
    {
        // No folder needs to exist at this sample path, because the test compares strings only.
        const QString project = QStringLiteral("/p/PROJECTS/Site");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("ParGen") << ProjectLayout::parGenFile(project) << QStringList{project, "ParGen.xml"};
        QTest::newRow("gateway") << ProjectLayout::loRaWANGatewayFile(project)
                                 << QStringList{project, "LoRaWAN_Gateway.xml"};
        QTest::newRow("bin") << ProjectLayout::binFolder(project) << QStringList{project, "bin"};
        // The bank files sit one level deeper than the other files, inside the project's bin
        // folder.
        QTest::newRow("bank1") << ProjectLayout::bank1File(project) << QStringList{project, "bin", "bank1.bin"};
        QTest::newRow("bank2") << ProjectLayout::bank2File(project) << QStringList{project, "bin", "bank2.bin"};
        // The swap folder sits beside bin in the project, not inside it.
        QTest::newRow("bin swap") << ProjectLayout::binSwapFolder(project) << QStringList{project, ".bin.swap"};
        QTest::newRow("update log") << ProjectLayout::updateLogFile(project) << QStringList{project, "update.log"};
        // The firmware file is built from the master folder instead of a project.
        QTest::newRow("firmware") << ProjectLayout::firmwareFile(QStringLiteral("/p/MASTER"))
                                  << QStringList{"/p/MASTER", "Duz48E21.sim"};
    }
    void paths()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, parts);
        // QDir::separator() is '/' on Unix, so there bank1 is expected at
        // /p/PROJECTS/Site/bin/bank1.bin.
        QCOMPARE(path, parts.join(QDir::separator()));
    }
};

QTEST_GUILESS_MAIN(TestProjectLayout)
#include "tst_projectlayout.moc"
