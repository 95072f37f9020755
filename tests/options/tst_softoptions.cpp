/*
 * Exercises the software-options dialog alone, against a temporary program folder. It covers its
 * texts and the paging of language slots, six per page. It also covers flag pictures, resetting
 * from app state on each show, the rules that enable check boxes, and picking a language with yes,
 * no or Cancel. Other tests cover OK storing flags and switching an injected update timer, the
 * update-check button against a local HTTP server, and that every caption fits. Message boxes go
 * to MessageRecorder and opened links to UrlCatcher, so nothing reaches the user's desktop.
 */
#include "LocalHttpServer.h"
#include "MessageRecorder.h"
#include "TempProgramFolder.h"

#include "core/app/AppState.h"
#include "core/common/Paths.h"
#include "core/version/VersionCheck.h"
#include "ui/options/TFSoftOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

namespace {
// A one-line file is enough for the name to be listed.
void writeLanguage(const QString& name, const QByteArray& lines = "STR0 = x\n")
{
    QFile f(joinPath(appState().Language_Path, name + ".lng"));
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write a language file");
    f.write(lines);
}

// The image is returned so tests can compare pixels. A 48×48 RGB32 image saved as BMP reads back
// as the same pixels once converted to RGB32.
QImage writeFlag(const QString& name, QColor colour)
{
    QImage flag(48, 48, QImage::Format_RGB32);
    flag.fill(colour);
    if (!flag.save(joinPath(appState().Language_Path, name + ".bmp"), "BMP"))
        qFatal("cannot write a flag");
    return flag;
}

// Aborts on a missing child instead of letting a test dereference null.
template <typename T>
T* child(QWidget& parent, const char* name)
{
    T* w = parent.findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no child %s", name);
    return w;
}

// Slot widgets are numbered from 1: I_L1…I_L6 for pictures and L_L1…L_L6 for names.
QLabel* slotImage(QWidget& dlg, int i) { return child<QLabel>(dlg, qPrintable(QStringLiteral("I_L%1").arg(i))); }
QLabel* slotName(QWidget& dlg, int i) { return child<QLabel>(dlg, qPrintable(QStringLiteral("L_L%1").arg(i))); }

// Visible slot names, in slot order; hidden slots are left out.
QStringList shownLanguages(QWidget& dlg)
{
    QStringList names;
    // Six slots per page; only visible names count as shown.
    for (int i = 1; i <= 6; ++i) {
        if (slotName(dlg, i)->isVisible())
            names << slotName(dlg, i)->text();
    }
    return names;
}
} // namespace

// Catches the web addresses handed to the desktop while it lives.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

class TestSoftOptions : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void texts();
    void languagePages_data();
    void languagePages();
    void nextAndPrevious();
    void flagPictures_data();
    void flagPictures();
    void showStartsFromState();
    void checkBoxRules_data();
    void checkBoxRules();
    void pickLanguage();
    void pickLanguageAnsweredNo();
    void pickLanguageThenCancel();
    void okStoresFlagsAndSwitchesTimer_data();
    void okStoresFlagsAndSwitchesTimer();
    void okKeepsRunningTimerCount();
    void checkUpdateButton_data();
    void checkUpdateButton();
    void captionsFit_data();
    void captionsFit();
};

// Each test that points the version check at a local server must not leak that address into the
// next one.
void TestSoftOptions::cleanup() { setVersionServiceBase(QUrl()); }

void TestSoftOptions::texts()
{
    TempProgramFolder folder;
    // The code label must show this value as set.
    appState().SW_Code = QStringLiteral("KX48R21");
    TFSoftOptions dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Software Options"));
    QCOMPARE(child<QLabel>(dlg, "L_SW_Code")->text(), QStringLiteral("KX48R21"));
    QCOMPARE(child<QLabel>(dlg, "L_SW_Desc")->text(), QStringLiteral("Software Options"));
    auto* pages = child<QTabWidget>(dlg, "PC_Options");
    QCOMPARE(pages->tabText(0), QStringLiteral("Language"));
    QCOMPARE(pages->tabText(1), QStringLiteral("Connection Options"));
    QCOMPARE(pages->tabText(2), QStringLiteral("Software Settings"));
    QCOMPARE(child<QCheckBox>(dlg, "CB_Update")->text(), QStringLiteral("Check Software Update at Start of Program"));
    QCOMPARE(child<QPushButton>(dlg, "Btn_Check_Update")->text(), QStringLiteral("Check Available Update"));
    QCOMPARE(child<QCheckBox>(dlg, "CB_DoubleClick_Auto_Size")->text(),
             QStringLiteral("Enable Auto Size of Table Columns by Double Click"));
}

void TestSoftOptions::languagePages_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("slotsOnLastPage");
    // Pages are files/6 rounded up, with at least one. The last page holds what is left, e.g. 13
    // files give 3 pages with 1 on the last; no files give one empty page.
    QTest::newRow("none") << 0 << 1 << 0;
    QTest::newRow("one") << 1 << 1 << 1;
    QTest::newRow("six") << 6 << 1 << 6;
    QTest::newRow("seven") << 7 << 2 << 1;
    QTest::newRow("twelve") << 12 << 2 << 6;
    QTest::newRow("thirteen") << 13 << 3 << 1;
}

void TestSoftOptions::languagePages()
{
    QFETCH(int, files);
    QFETCH(int, pages);
    QFETCH(int, slotsOnLastPage);
    TempProgramFolder folder;
    for (int i = 0; i < files; ++i)
        writeLanguage(QStringLiteral("L%1").arg(i, 2, 10, QLatin1Char('0')));
    TFSoftOptions dlg;
    dlg.show();

    auto* prev = child<QPushButton>(dlg, "Btn_Prev");
    auto* next = child<QPushButton>(dlg, "Btn_Next");
    auto* label = child<QLabel>(dlg, "L_Page_Lang");
    QCOMPARE(label->text(), QStringLiteral("Page 1 / %1").arg(pages));
    QVERIFY(!prev->isVisible());
    QCOMPARE(next->isVisible(), pages > 1);
    // A lone page shows all its files; otherwise the first page is full.
    QCOMPARE(shownLanguages(dlg).size(), pages == 1 ? slotsOnLastPage : 6);

    // Clicks Next pages-1 times to reach the last page.
    for (int p = 2; p <= pages; ++p)
        next->click();
    QCOMPARE(dlg.Show_Page, pages);
    // Both placeholders take the same value, e.g. "Page 3 / 3".
    QCOMPARE(label->text(), QStringLiteral("Page %1 / %1").arg(pages));
    QCOMPARE(prev->isVisible(), pages > 1);
    QVERIFY(!next->isVisible());
    const QStringList shown = shownLanguages(dlg);
    QCOMPARE(shown.size(), slotsOnLastPage);
    if (files > 0)
        QCOMPARE(shown.last(), QStringLiteral("L%1").arg(files - 1, 2, 10, QLatin1Char('0')));
}

void TestSoftOptions::nextAndPrevious()
{
    TempProgramFolder folder;
    // Sorted without regard to case: alpha Beta delta Epsilon Eta Gamma | Zulu
    for (const char* name : {"Zulu", "alpha", "Gamma", "Beta", "delta", "Eta", "Epsilon"})
        writeLanguage(QString::fromLatin1(name));
    // Gamma is on page 1, so the dialog opens on page 1 with Gamma as the selection.
    appState().Language = QStringLiteral("Gamma");
    TFSoftOptions dlg;
    dlg.show();
    QCOMPARE(child<QLabel>(dlg, "L_Sel_Lang")->text(), QStringLiteral("Selected Language : Gamma"));
    QCOMPARE(shownLanguages(dlg), QStringList({"alpha", "Beta", "delta", "Epsilon", "Eta", "Gamma"}));

    auto* prev = child<QPushButton>(dlg, "Btn_Prev");
    auto* next = child<QPushButton>(dlg, "Btn_Next");
    next->click();
    QCOMPARE(shownLanguages(dlg), QStringList({"Zulu"}));
    QCOMPARE(child<QLabel>(dlg, "L_Page_Lang")->text(), QStringLiteral("Page 2 / 2"));
    QVERIFY(!next->isVisible());
    QVERIFY(prev->isVisible());
    // Past either end nothing moves.
    dlg.Btn_NextClick(next);
    QCOMPARE(dlg.Show_Page, 2);
    prev->click();
    QCOMPARE(dlg.Show_Page, 1);
    dlg.Btn_NextClick(prev);
    QCOMPARE(dlg.Show_Page, 1);
    QCOMPARE(shownLanguages(dlg).size(), 6);

    // Showing the dialog again starts on page 1 with the folder's current content.
    next->click();
    // Hidden on page 2 and shown again after Zulu is deleted: the dialog rereads the folder, now
    // one page, and starts on page 1.
    dlg.hide();
    QFile::remove(joinPath(appState().Language_Path, "Zulu.lng"));
    dlg.show();
    QCOMPARE(dlg.Show_Page, 1);
    QCOMPARE(child<QLabel>(dlg, "L_Page_Lang")->text(), QStringLiteral("Page 1 / 1"));
    QVERIFY(!next->isVisible());
}

void TestSoftOptions::flagPictures_data()
{
    QTest::addColumn<bool>("ownFlag");
    QTest::addColumn<bool>("defaultFlag");
    QTest::newRow("own picture") << true << true;
    QTest::newRow("default picture") << false << true;
    QTest::newRow("no picture") << false << false;
}

void TestSoftOptions::flagPictures()
{
    QFETCH(bool, ownFlag);
    QFETCH(bool, defaultFlag);
    TempProgramFolder folder;
    writeLanguage(QStringLiteral("English"));
    writeLanguage(QStringLiteral("Italiano"));
    const QImage english = writeFlag(QStringLiteral("English"), Qt::blue);
    QImage italian;
    QImage fallback;
    // Italiano gets its own green flag, else the gray default, else no picture at all.
    if (ownFlag)
        italian = writeFlag(QStringLiteral("Italiano"), Qt::green);
    if (defaultFlag)
        fallback = writeFlag(QStringLiteral("DefaultFlag"), Qt::gray);
    TFSoftOptions dlg;
    dlg.show();

    QCOMPARE(slotImage(dlg, 1)->pixmap().toImage().convertToFormat(QImage::Format_RGB32), english);
    QLabel* picture = slotImage(dlg, 2);
    // The name slot stays visible even when no picture can be found.
    QVERIFY(slotName(dlg, 2)->isVisible());
    QCOMPARE(picture->isVisible(), ownFlag || defaultFlag);
    if (picture->isVisible())
        QCOMPARE(picture->pixmap().toImage().convertToFormat(QImage::Format_RGB32), ownFlag ? italian : fallback);
}

void TestSoftOptions::showStartsFromState()
{
    TempProgramFolder folder;
    writeLanguage(QStringLiteral("English"));
    AppState& s = appState();
    s.Enable_Internet = true;
    s.Enable_Update = false;
    s.Enable_Jump_Field_Tables = true;
    s.Double_Click_Auto_Size = false;
    TFSoftOptions dlg;
    auto* pages = child<QTabWidget>(dlg, "PC_Options");
    // The last tab is made current before showing; show() must return to the language tab.
    pages->setCurrentIndex(2);
    dlg.show();
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TS_Language"));
    QVERIFY(child<QCheckBox>(dlg, "CB_En_Con")->isChecked());
    QVERIFY(!child<QCheckBox>(dlg, "CB_Update")->isChecked());
    QVERIFY(child<QCheckBox>(dlg, "CB_Soft_Set_Jump_Table")->isChecked());
    QVERIFY(!child<QCheckBox>(dlg, "CB_DoubleClick_Auto_Size")->isChecked());
    // A link from an earlier check must not survive showing the dialog again.
    QVERIFY(child<QLabel>(dlg, "LL_Check_Update")->isHidden());
    QCOMPARE(dlg.Language_In_Use, QStringLiteral("English"));
}

void TestSoftOptions::checkBoxRules_data()
{
    QTest::addColumn<bool>("internet");
    QTest::addColumn<bool>("update");
    QTest::addColumn<bool>("updateEnabled");
    QTest::addColumn<bool>("buttonEnabled");
    QTest::newRow("both off") << false << false << false << false;
    QTest::newRow("update without internet") << false << true << false << false;
    QTest::newRow("internet only") << true << false << true << false;
    QTest::newRow("both on") << true << true << true << true;
}

void TestSoftOptions::checkBoxRules()
{
    QFETCH(bool, internet);
    QFETCH(bool, update);
    QFETCH(bool, updateEnabled);
    QFETCH(bool, buttonEnabled);
    TempProgramFolder folder;
    TFSoftOptions dlg;
    dlg.show();
    auto* enCon = child<QCheckBox>(dlg, "CB_En_Con");
    auto* cbUpdate = child<QCheckBox>(dlg, "CB_Update");
    auto* button = child<QPushButton>(dlg, "Btn_Check_Update");
    // Tick in the order a user must (update can only be ticked while enabled), then untick internet.
    enCon->setChecked(true);
    cbUpdate->setChecked(update);
    enCon->setChecked(internet);
    QCOMPARE(cbUpdate->isEnabled(), updateEnabled);
    QCOMPARE(button->isEnabled(), buttonEnabled);
    // Unticking internet disables the update box but keeps its tick.
    QCOMPARE(cbUpdate->isChecked(), update); // a disabled box keeps its tick
}

void TestSoftOptions::pickLanguage()
{
    TempProgramFolder folder;
    writeLanguage(QStringLiteral("English"));
    writeLanguage(QStringLiteral("Italiano"), "STR300 = Opzioni Software\nSTR302 = Lingua\n");
    MessageRecorder recorder;
    TFSoftOptions dlg;
    QSignalSpy changed(&dlg, &TFSoftOptions::languageChanged);
    // The test connects the signal to Set_Lang itself so the dialog retexts on a pick.
    connect(&dlg, &TFSoftOptions::languageChanged, &dlg, &TFSoftOptions::Set_Lang);
    dlg.show();

    // No answer is queued, and the change goes through, as the assertions below show.
    QTest::mouseClick(slotName(dlg, 2), Qt::LeftButton);
    QCOMPARE(recorder.boxes.size(), 1);
    QCOMPARE(recorder.boxes.first().kind, MessageService::Kind::Question);
    QCOMPARE(recorder.lastText(), QStringLiteral("Do you want to change the Language from English to Italiano?"));
    QCOMPARE(changed.size(), 1);
    // The catalogue switches at once, while the stored language changes only on OK.
    QCOMPARE(appState().catalogue.text(300), QStringLiteral("Opzioni Software"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Opzioni Software"));
    QCOMPARE(child<QTabWidget>(dlg, "PC_Options")->tabText(0), QStringLiteral("Lingua"));
    QCOMPARE(appState().Language, QStringLiteral("English"));
    QCOMPARE(dlg.Language_In_Use, QStringLiteral("Italiano"));
    QCOMPARE(child<QLabel>(dlg, "L_Sel_Lang")->text(), QStringLiteral("Selected Language : Italiano"));

    // Back to English through the picture; the question names the language picked before.
    QTest::mouseClick(slotImage(dlg, 1), Qt::LeftButton);
    QCOMPARE(recorder.lastText(), QStringLiteral("Do you want to change the Language from Italiano to English?"));
    QCOMPARE(appState().catalogue.text(300), QStringLiteral("Software Options"));
}

void TestSoftOptions::pickLanguageAnsweredNo()
{
    TempProgramFolder folder;
    writeLanguage(QStringLiteral("English"));
    writeLanguage(QStringLiteral("Italiano"), "STR300 = Opzioni Software\n");
    MessageRecorder recorder;
    // The queued No makes the question leave everything unchanged: no signal, no catalogue load.
    recorder.answers << MessageService::Answer::No;
    TFSoftOptions dlg;
    QSignalSpy changed(&dlg, &TFSoftOptions::languageChanged);
    dlg.show();
    QTest::mouseClick(slotName(dlg, 2), Qt::LeftButton);
    QCOMPARE(recorder.boxes.size(), 1);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(dlg.Language_In_Use, QStringLiteral("English"));
    QCOMPARE(appState().catalogue.text(300), QStringLiteral("Software Options"));
}

void TestSoftOptions::pickLanguageThenCancel()
{
    TempProgramFolder folder;
    writeLanguage(QStringLiteral("English"));
    writeLanguage(QStringLiteral("Italiano"), "STR300 = Opzioni Software\n");
    MessageRecorder recorder;
    AppState& s = appState();
    TFSoftOptions dlg;
    dlg.show();
    // Ticked before Cancel so the check below proves Cancel discards them.
    child<QCheckBox>(dlg, "CB_En_Con")->setChecked(true);
    child<QCheckBox>(dlg, "CB_Soft_Set_Jump_Table")->setChecked(true);
    QTest::mouseClick(slotName(dlg, 2), Qt::LeftButton);
    child<QPushButton>(dlg, "Btn_Cancel")->click();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(s.Language, QStringLiteral("English"));
    QVERIFY(!s.Enable_Internet);
    QVERIFY(!s.Enable_Jump_Field_Tables);
    // The picked language stays in force for the run.
    QCOMPARE(s.catalogue.text(300), QStringLiteral("Opzioni Software"));
    // Shown again, the dialog starts from the stored language.
    dlg.show();
    QCOMPARE(dlg.Language_In_Use, QStringLiteral("English"));
}

void TestSoftOptions::okStoresFlagsAndSwitchesTimer_data()
{
    QTest::addColumn<bool>("internet");
    QTest::addColumn<bool>("update");
    QTest::addColumn<bool>("jump");
    QTest::addColumn<bool>("autoSize");
    QTest::addColumn<bool>("timerOn");
    QTest::newRow("all off") << false << false << false << false << false;
    QTest::newRow("internet and update") << true << true << false << false << true;
    // A ticked update is stored even with internet off, yet the timer stays off.
    QTest::newRow("update kept without internet") << false << true << true << false << false;
    QTest::newRow("internet, table options") << true << false << true << true << false;
}

void TestSoftOptions::okStoresFlagsAndSwitchesTimer()
{
    QFETCH(bool, internet);
    QFETCH(bool, update);
    QFETCH(bool, jump);
    QFETCH(bool, autoSize);
    QFETCH(bool, timerOn);
    TempProgramFolder folder;
    writeLanguage(QStringLiteral("English"));
    writeLanguage(QStringLiteral("Italiano"));
    MessageRecorder recorder;
    AppState& s = appState();
    // The start state is the opposite of the expected one: the timer runs when it must end stopped
    // and stands still when it must end running, so a dialog that left it alone would fail.
    s.Enable_Internet = !timerOn;
    s.Enable_Update = !timerOn;
    QTimer timer;
    timer.setInterval(60000);
    if (!timerOn)
        timer.start();
    TFSoftOptions dlg;
    // The dialog acts on this timer instead of a main window's.
    dlg.setUpdateTimer(&timer);
    dlg.show();
    auto* enCon = child<QCheckBox>(dlg, "CB_En_Con");
    enCon->setChecked(true);
    child<QCheckBox>(dlg, "CB_Update")->setChecked(update);
    enCon->setChecked(internet);
    child<QCheckBox>(dlg, "CB_Soft_Set_Jump_Table")->setChecked(jump);
    child<QCheckBox>(dlg, "CB_DoubleClick_Auto_Size")->setChecked(autoSize);
    QTest::mouseClick(slotName(dlg, 2), Qt::LeftButton);

    child<QPushButton>(dlg, "Btn_OK")->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(s.Enable_Internet, internet);
    QCOMPARE(s.Enable_Update, update);
    QCOMPARE(s.Enable_Jump_Field_Tables, jump);
    QCOMPARE(s.Double_Click_Auto_Size, autoSize);
    QCOMPARE(s.Language, QStringLiteral("Italiano"));
    QCOMPARE(timer.isActive(), timerOn);
    // OK switches the timer on or off but keeps its one-minute interval.
    QCOMPARE(timer.interval(), 60000);
}

void TestSoftOptions::okKeepsRunningTimerCount()
{
    TempProgramFolder folder;
    appState().Enable_Internet = true;
    appState().Enable_Update = true;
    QTimer timer;
    timer.setInterval(60000);
    timer.start();
    // Waiting 50 ms lets the remaining time drop below the full interval; a restart on OK would
    // push it back above `before`.
    QTest::qWait(50);
    const int before = timer.remainingTime();
    TFSoftOptions dlg;
    dlg.setUpdateTimer(&timer);
    dlg.show();
    child<QPushButton>(dlg, "Btn_OK")->click();
    QVERIFY(timer.isActive());
    QVERIFY(timer.remainingTime() <= before);
}

void TestSoftOptions::checkUpdateButton_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<QString>("otherwise");
    const QString none = QStringLiteral("No Update Available");
    const QString unreachable = QStringLiteral("The update server could not be reached.");
    // Each row gives the status line and body the local server sends; only a newer version
    // produces the link.
    QTest::newRow("newer version") << QByteArray("200 OK") << QByteArray("VER. 1.010") << true << QString();
    QTest::newRow("same version") << QByteArray("200 OK") << QByteArray("VER. 1.001") << false << none;
    QTest::newRow("not a version reply") << QByteArray("200 OK") << QByteArray("<html>") << false << none;
    // An HTTP error counts as unreachable even though the body names a newer version.
    QTest::newRow("http error") << QByteArray("503 Service Unavailable") << QByteArray("VER. 1.010") << false
                                << unreachable;
}

void TestSoftOptions::checkUpdateButton()
{
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, reply);
    QFETCH(bool, newer);
    QFETCH(QString, otherwise);
    TempProgramFolder folder;
    appState().SW_Code = QStringLiteral("KX48R21");
    LocalHttpServer server;
    server.status = status;
    server.body = reply;
    setVersionServiceBase(server.baseUrl());
    UrlCatcher catcher;

    TFSoftOptions dlg;
    dlg.show();
    child<QCheckBox>(dlg, "CB_En_Con")->setChecked(true);
    child<QCheckBox>(dlg, "CB_Update")->setChecked(true);
    auto* link = child<QLabel>(dlg, "LL_Check_Update");
    child<QPushButton>(dlg, "Btn_Check_Update")->click();
    // Compared without waiting: the click returns only after the request was served.
    QCOMPARE(server.requestLines.size(), 1);
    QVERIFY(!link->isHidden());
    if (newer) {
        QVERIFY2(link->text().contains("href=\"http://")
                     && link->text().contains("/Home/download/download.asp#GW48R21"),
                 qPrintable(link->text()));
        QVERIFY(link->text().contains("New Version Available. Click Here for more Details"));
        // The text between the first and second double quote is the href value.
        const QString href = link->text().section('"', 1, 1);
        // Emitting linkActivated directly stands for the user clicking the link, which UrlCatcher
        // then records.
        emit link->linkActivated(href);
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls.first().path(), QStringLiteral("/Home/download/download.asp"));
        QCOMPARE(catcher.urls.first().fragment(), QStringLiteral("GW48R21"));
    } else {
        QCOMPARE(link->text(), otherwise);
    }
}

void TestSoftOptions::captionsFit_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("switched"); // made in English, then switched
    QTest::newRow("built-in English") << "English" << false;
    QTest::newRow("Italiano") << "Italiano" << false;
    QTest::newRow("switched to Italiano") << "Italiano" << true;
}

// Every caption of every page is shown whole, in each language we ship.
void TestSoftOptions::captionsFit()
{
    QFETCH(QString, language);
    QFETCH(bool, switched);
    TempProgramFolder folder;
    // KX_SHIPPED_LANGUAGE_DIR comes from the build; a language with no shipped file is not copied.
    const QString shipped = joinPath(QStringLiteral(KX_SHIPPED_LANGUAGE_DIR), language + ".lng");
    if (QFile::exists(shipped))
        QVERIFY(QFile::copy(shipped, joinPath(appState().Language_Path, language + ".lng")));
    // Written after the copy, so any copied English file is replaced by this one line.
    writeLanguage(QStringLiteral("English"));
    const auto load = [&] {
        QString loaded = language;
        // Load_Language takes the name by reference; the check requires it to come back unchanged.
        const Status read = appState().catalogue.Load_Language(appState().Language_Path, loaded);
        QVERIFY2(read, qPrintable(read.error));
        QCOMPARE(loaded, language);
    };
    // Unswitched rows load the language before the dialog is built; the switched row loads it
    // after show() and retexts through Set_Lang.
    if (!switched)
        load();

    TFSoftOptions dlg;
    dlg.show();
    if (switched) {
        load();
        dlg.Set_Lang();
    }
    // Ticking both enables the update box and the check button, so they are measured in that
    // state.
    child<QCheckBox>(dlg, "CB_En_Con")->setChecked(true);
    child<QCheckBox>(dlg, "CB_Update")->setChecked(true);
    auto* pages = child<QTabWidget>(dlg, "PC_Options");
    for (int p = 0; p < pages->count(); ++p) {
        pages->setCurrentIndex(p);
        // Lets the newly current page lay itself out before its widgets are measured.
        QApplication::processEvents();
        for (QWidget* w : pages->widget(p)->findChildren<QWidget*>()) {
            // Only visible check boxes, buttons and labels are measured.
            if (!w->isVisible()
                || !(qobject_cast<QCheckBox*>(w) || qobject_cast<QPushButton*>(w) || qobject_cast<QLabel*>(w)))
                continue;
            QVERIFY2(
                w->width() >= w->sizeHint().width(),
                qPrintable(
                    QStringLiteral("%1: %2 < %3").arg(w->objectName()).arg(w->width()).arg(w->sizeHint().width())));
            // The text itself, measured: a check box or button needs at least its caption's width.
            QString text;
            // Check boxes and push buttons are both QAbstractButton; labels get no text
            // measurement here.
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                text = b->text();
            if (!text.isEmpty())
                QVERIFY2(w->width() > w->fontMetrics().horizontalAdvance(text), qPrintable(w->objectName()));
        }
    }
    // The catalogue is shared application state, so default texts are restored for the next row.
    appState().catalogue.Fill_Default_Texts();
}

QTEST_MAIN(TestSoftOptions)
#include "tst_softoptions.moc"
