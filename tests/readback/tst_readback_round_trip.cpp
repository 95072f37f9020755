// Configurations made again from their own images build the same images, and
// pass the checks themselves.
#include "GeneratedProject.h"
#include "core/common/FileRead.h"
#include "core/common/ProjectLayout.h"
#include "core/image/ImageBuilder.h"
#include "core/projects/ProjectBuild.h"
#include "core/readback/ImageDiff.h"
#include "core/readback/ProjectFromImages.h"
#include "core/texts/Catalogue.h"

#include <QTemporaryDir>
#include <QtTest>

// Each case writes a configuration, builds its two image banks, turns those banks back into a
// configuration, and then checks either the rebuilt result or the refusal.
class TestReadbackRoundTrip : public QObject {
    Q_OBJECT
private slots:
    // The catalogue is filled once, before any case, and every build below uses these same texts.
    void initTestCase() { m_texts.Fill_Default_Texts(); }

    void roundTrip_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("band");
        QTest::addColumn<int>("devices");
        // Every band, several draws of each; past the 100 device slots once.
        for (quint32 seed = 1; seed <= 40; ++seed) {
            // seed % 4 cycles through bands 0 to 3, so seeds 1 to 40 give each band ten rows.
            const int band = int(seed % 4);
            // Devices are seed % 9, which runs from 0 to 8. Seed 7 would give 7, so it asks for
            // 130 instead.
            const int devices = seed == 7 ? 130 : int(seed % 9);
            // The row is named by the generated summary. The same three values are passed on so
            // that roundTrip can call make again with them.
            QTest::addRow("%s", qPrintable(GeneratedProject::make(seed, band, devices).summary))
                << seed << band << devices;
        }
    }

    void roundTrip()
    {
        QFETCH(quint32, seed);
        QFETCH(int, band);
        QFETCH(int, devices);
        QTemporaryDir dir;
        const QString original = dir.filePath(QStringLiteral("original"));
        const QString rebuilt = dir.filePath(QStringLiteral("rebuilt"));
        QVERIFY(GeneratedProject::make(seed, band, devices).write(original));
        ImageBuilder first;
        // The original must pass the checks as well as build. Its two banks are what the rebuilt
        // configuration has to reproduce.
        const Status built = checkAndBuildProject(original, m_texts, first);
        QVERIFY2(built, qPrintable(built.error));

        ParamBlock block;
        InspectedTables tables;
        // Both banks are read into a parameter block and inspected tables, and these are all that
        // projectFromImages receives.
        QVERIFY(inspectImagePair({first.bank1(), first.bank2()}, block, tables));
        ProjectFromImages project;
        const Status made = projectFromImages(block, tables, project);
        QVERIFY2(made, qPrintable(made.error));
        QVERIFY(QDir().mkpath(rebuilt));
        QVERIFY(writeProjectFiles(rebuilt, project));

        ImageBuilder second;
        // The rebuilt configuration must pass the same checks, and each of its banks must equal
        // the first build's byte for byte.
        const Status again = checkAndBuildProject(rebuilt, m_texts, second);
        QVERIFY2(again, qPrintable(again.error));
        QCOMPARE(second.bank1(), first.bank1());
        QCOMPARE(second.bank2(), first.bank2());
    }

    // What the images cannot give back is named, not guessed.
    void notHeldNamed()
    {
        GeneratedProject p = GeneratedProject::make(3, 0, 1);
        p.devices[0].FEnable = true;
        // Twenty-two characters go in. Only the first sixteen, "A name of twenty", come back from
        // the images, and notHeld must report the loss.
        p.devices[0].FDeviceName = QStringLiteral("A name of twenty chars");
        QTemporaryDir dir;
        QVERIFY(p.write(dir.path()));
        ImageBuilder builder;
        QVERIFY(builder.Build(dir.path()));
        ParamBlock block;
        InspectedTables tables;
        QVERIFY(inspectImagePair({builder.bank1(), builder.bank2()}, block, tables));
        ProjectFromImages project;
        QVERIFY(projectFromImages(block, tables, project));
        QCOMPARE(project.devices[0].FDeviceName, QStringLiteral("A name of twenty"));
        // The messages are joined with newlines, so one contains call searches them all and a
        // failure prints them all.
        const QString notHeld = project.notHeld.join(QLatin1Char('\n'));
        QVERIFY2(notHeld.contains(QLatin1String("DeviceName \"A name of twenty\" may have been longer")),
                 qPrintable(notHeld));
        QVERIFY(notHeld.contains(QLatin1String("Mnemonic")));
        QVERIFY(notHeld.contains(QLatin1String("LoRaWAN_DataRate")));
    }

    // Images no configuration gives are refused with the reason.
    void refused_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QString>("reason");
        // field picks the inspected value to overwrite, value is what gets written, and reason is
        // a fragment the error must contain.
        QTest::newRow("end node") << int(HF_opzioni_funzionamento) << 0x2100u
                                  << QStringLiteral("not those of a gateway");
        QTest::newRow("unknown band") << int(HF_RF_Band) << 7u << QStringLiteral("band 7 is unknown");
    }

    void refused()
    {
        QFETCH(int, field);
        QFETCH(quint32, value);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // The banks come from a valid generated project, so only the one value overwritten below
        // can cause the refusal.
        QVERIFY(GeneratedProject::make(5, 1, 2).write(dir.path()));
        ImageBuilder builder;
        QVERIFY(builder.Build(dir.path()));
        ParamBlock block;
        InspectedTables tables;
        QVERIFY(inspectImagePair({builder.bank1(), builder.bank2()}, block, tables));
        // Only HF_RF_Band is tested for, so any other field number overwrites
        // opzioni_funzionamento.
        if (field == HF_RF_Band)
            tables.infos.RF_Band = uint8_t(value);
        else
            tables.infos.opzioni_funzionamento = value;
        ProjectFromImages project;
        const Status made = projectFromImages(block, tables, project);
        QVERIFY(!made);
        QVERIFY2(made.error.contains(reason), qPrintable(made.error));
    }

private:
    Catalogue m_texts;
};

QTEST_GUILESS_MAIN(TestReadbackRoundTrip)
#include "tst_readback_round_trip.moc"
