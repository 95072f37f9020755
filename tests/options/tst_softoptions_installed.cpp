/*
 * Sets up an installed layout in a temporary folder, with shipped language files under
 * prefix/share and the user's own files under home/data, then opens the software options dialog
 * and reads its language labels. The names shown must merge both folders, sorted, with one entry
 * per language. Clicking a language must load the user's file for it and record exactly one
 * message box.
 */
#include "MessageRecorder.h"

#include "core/app/AppState.h"
#include "core/app/DataLocations.h"
#include "ui/options/TFSoftOptions.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace {
void writeFile(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Returns the saved image so the dialog's flag can be compared with it pixel for pixel. qFatal is
// used because QVERIFY returns early, which only fits functions returning void.
QImage writeFlag(const QString& path, QColor colour)
{
    QImage flag(48, 48, QImage::Format_RGB32);
    flag.fill(colour);
    if (!QDir().mkpath(QFileInfo(path).path()) || !flag.save(path, "BMP"))
        qFatal("cannot write a flag");
    return flag;
}

// Looks the label up by object name. A missing label aborts the run, since QVERIFY cannot be used
// in a function that returns a pointer.
QLabel* label(QWidget& dlg, const QString& name)
{
    auto* w = dlg.findChild<QLabel*>(name);
    if (!w)
        qFatal("no label %s", qPrintable(name));
    return w;
}
} // namespace

// The language page of an installed program: shipped languages and the
// user's own side by side, the user's file of a language taking its place.
class TestSoftOptionsInstalled : public QObject {
    Q_OBJECT
private slots:
    void shippedAndOwnLanguages()
    {
        QTemporaryDir root;
        const QString shipped = root.filePath("prefix/share/kx48r21/LANGUAGE");
        const QString own = root.filePath("home/data/kx48r21/LANGUAGE");
        QVERIFY(QDir().mkpath(root.filePath("prefix/bin")));
        writeFile(shipped + "/English.lng", "STR0 = x\n");
        // Italiano exists in both folders with a different text for entry 300, so the last check
        // shows which file was loaded.
        writeFile(shipped + "/Italiano.lng", "STR300 = shipped\n");
        writeFile(own + "/Italiano.lng", "STR300 = Opzioni Software\n");
        writeFile(own + "/Deutsch.lng", "STR0 = x\n");
        // The flag lies only in the shipped folder, yet it must still appear beside the Italiano
        // entry that the user's file supplies.
        const QImage italian = writeFlag(shipped + "/Italiano.bmp", Qt::green);

        AppState& s = appState();
        // appState() is shared by the whole program, so it is reset and given the default texts
        // before the dialog reads it.
        s = AppState();
        s.catalogue.Fill_Default_Texts();
        s.setLocations(DataLocations::forProgramFolder(root.filePath("prefix/bin"),
                                                       {root.filePath("home/data"), root.filePath("home/config")}));
        MessageRecorder recorder;
        TFSoftOptions dlg;
        dlg.show();

        QStringList shown;
        // Only visible labels count: there are six slots and three languages, so the unused slots
        // must stay hidden.
        for (int i = 1; i <= 6; ++i)
            if (label(dlg, QStringLiteral("L_L%1").arg(i))->isVisible())
                shown << label(dlg, QStringLiteral("L_L%1").arg(i))->text();
        QCOMPARE(shown, (QStringList{"Deutsch", "English", "Italiano"}));
        // Italiano is third in the sorted list, so its flag is in I_L3. The pixmap is converted
        // back to RGB32 because QImage equality also compares formats.
        QCOMPARE(label(dlg, "I_L3")->pixmap().toImage().convertToFormat(QImage::Format_RGB32), italian);

        QTest::mouseClick(label(dlg, "L_L3"), Qt::LeftButton);
        QCOMPARE(recorder.boxes.size(), 1);
        QCOMPARE(dlg.Language_In_Use, QStringLiteral("Italiano"));
        // The text comes from the user's Italiano.lng, not the shipped one.
        QCOMPARE(appState().catalogue.text(300), QStringLiteral("Opzioni Software"));
    }
};

QTEST_MAIN(TestSoftOptionsInstalled)
#include "tst_softoptions_installed.moc"
