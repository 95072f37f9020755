/*
 * Checks the language files and flag bitmaps shipped with the program, found in the folder given
 * by the build-time KX_SHIPPED_LANGUAGE_DIR definition. Each translation other than English.lng is
 * loaded over the built-in English texts and compared with them entry by entry. Each flag,
 * including the default flag and English.bmp, must be a 48 by 48 bitmap.
 */
#include "core/common/ProjectLayout.h"
#include "core/texts/BuiltinTexts.h"
#include "core/texts/Catalogue.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>
#include <QtEndian>

namespace {
QString shippedDir() { return QStringLiteral(KX_SHIPPED_LANGUAGE_DIR); }

// Lists every .lng file there except English.lng, so the built-in texts are not compared with
// themselves; an empty list makes the translation test skip.
QStringList translations()
{
    QStringList names = QDir(shippedDir()).entryList({QStringLiteral("*.lng")}, QDir::Files);
    names.removeAll(QStringLiteral("English.lng"));
    return names;
}
} // namespace

class TestShippedLanguages : public QObject {
    Q_OBJECT
private slots:
    void translationIsComplete_data()
    {
        QTest::addColumn<QString>("fileName");
        const QStringList names = translations();
        if (names.isEmpty())
            QSKIP("no translation shipped");
        for (const QString& name : names)
            QTest::newRow(qPrintable(name)) << name;
    }
    // Every entry a language file can set is translated, keeps its "%d"
    // placeholders and keeps the blanks at its ends that joined texts rely on.
    void translationIsComplete()
    {
        QFETCH(QString, fileName);
        const QStringList english = builtinEnglishTexts();
        Catalogue catalogue;
        catalogue.Fill_Default_Texts();
        QList<int> set;
        const Status status = catalogue.Load_Language_File(QDir(shippedDir()).filePath(fileName), &set);
        QVERIFY2(status.ok, qPrintable(status.error));
        const QSet<int> setIndexes(set.cbegin(), set.cend());
        // Fixed entries and entries whose English is a single blank are skipped. Every other entry
        // must be set by the file and not be blank. It must also hold as many %d as the English
        // and match it in having, or lacking, a leading and a trailing blank.
        for (int i = 0; i < catalogue.size(); ++i) {
            if (!catalogue.isReplaceable(i) || english.at(i) == QStringLiteral(" "))
                continue;
            const QString where = QStringLiteral("entry %1").arg(i);
            QVERIFY2(setIndexes.contains(i), qPrintable(where + " is not translated"));
            const QString text = catalogue.text(i);
            QVERIFY2(!text.trimmed().isEmpty(), qPrintable(where));
            QVERIFY2(text.count(QLatin1String("%d")) == english.at(i).count(QLatin1String("%d")), qPrintable(where));
            QVERIFY2(text.startsWith(u' ') == english.at(i).startsWith(u' '), qPrintable(where));
            QVERIFY2(text.endsWith(u' ') == english.at(i).endsWith(u' '), qPrintable(where));
        }
    }

    void flagsAre48By48Bitmaps_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow(qPrintable(ProjectLayout::defaultFlagFileName())) << ProjectLayout::defaultFlagFileName();
        QTest::newRow("English.bmp") << QStringLiteral("English.bmp");
        for (const QString& name : translations()) {
            // chopped(4) drops ".lng", so Italiano.lng expects Italiano.bmp beside it.
            const QString flag = name.chopped(4) + QStringLiteral(".bmp");
            QTest::newRow(qPrintable(flag)) << flag;
        }
    }
    void flagsAre48By48Bitmaps()
    {
        QFETCH(QString, fileName);
        QFile file(QDir(shippedDir()).filePath(fileName));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(fileName));
        // 26 bytes reach the end of the height field: a BMP starts with "BM", and its
        // little-endian 32-bit width and height sit at offsets 18 and 22.
        const QByteArray header = file.read(26);
        QCOMPARE(header.left(2), QByteArray("BM"));
        QCOMPARE(qFromLittleEndian<qint32>(header.constData() + 18), 48);
        // The height is compared by absolute value because a negative height marks rows stored
        // top-down.
        QCOMPARE(qAbs(qFromLittleEndian<qint32>(header.constData() + 22)), 48);
    }
};

QTEST_GUILESS_MAIN(TestShippedLanguages)
#include "tst_shippedlanguages.moc"
