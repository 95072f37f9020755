/*
 * Checks the about dialog: its fixed labels ignore whatever text catalogue is loaded, it has a
 * fixed size and a picture, clicking the address label or the picture hands one home-page address
 * to the desktop, and its button accepts and hides it. Desktop URL handling is caught by
 * UrlCatcher, so no browser is started.
 */
#include "core/app/AppState.h"
#include "ui/options/TFAbout.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Catches the web addresses handed to the desktop while it lives.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // While registered for the http scheme, QDesktopServices::openUrl calls open() instead of a
    // browser; the destructor unregisters it so later tests get the normal handler back.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

class TestAbout : public QObject {
    Q_OBJECT
private slots:
    // fixedTexts overwrites every catalogue entry, so default texts are restored after each test
    // function.
    void cleanup() { appState().catalogue.Fill_Default_Texts(); }

    void fixedTexts_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::newRow("name") << "Label1"
                              << "Software Tessaro ";
        QTest::newRow("description") << "Label2"
                                     << "Serial / LoRaWAN Gateway - Converter";
        QTest::newRow("code caption") << "Label6"
                                      << "Software Code : ";
        QTest::newRow("code") << "Label9"
                              << "KX48R21";
        QTest::newRow("version caption") << "Label3"
                                         << "Version :";
        QTest::newRow("version") << "Label10"
                                 << "1.001";
        QTest::newRow("document caption") << "Label8"
                                          << "Document Code :";
        QTest::newRow("document") << "Label12"
                                  << "DX48R21";
    }

    void fixedTexts()
    {
        QFETCH(QString, label);
        QFETCH(QString, text);
        // Another language loaded must not reach the about box.
        appState().catalogue.Fill_Default_Texts();
        // Every entry is set to "xx", so any label that took its text from the catalogue would
        // show "xx" and fail the comparison.
        for (int i = 0; i < appState().catalogue.size(); ++i)
            appState().catalogue.setText(i, QStringLiteral("xx"));
        TFAbout about;
        about.show();
        QCOMPARE(about.findChild<QLabel*>(label)->text(), text);
        QCOMPARE(about.windowTitle(), QStringLiteral("About..."));
    }

    void sizeAndPicture()
    {
        TFAbout about;
        about.show();
        // Exact pixel sizes: a layout change that resizes the dialog or the picture fails here.
        QCOMPARE(about.size(), QSize(425, 148));
        auto* picture = about.findChild<QLabel*>("Image2");
        QCOMPARE(picture->size(), QSize(81, 81));
        QVERIFY(!picture->pixmap().isNull());
    }

    void linksOpenHomePage_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("address") << "Label4";
        QTest::newRow("picture") << "Image2";
    }

    void linksOpenHomePage()
    {
        QFETCH(QString, control);
        UrlCatcher catcher;
        TFAbout about;
        about.show();
        // Both data rows must produce exactly one address with the same path and query.
        QTest::mouseClick(about.findChild<QLabel*>(control), Qt::LeftButton);
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls.first().path(), QStringLiteral("/HOME/default.asp"));
        QCOMPARE(catcher.urls.first().query(), QStringLiteral("frompg=KX48R21"));
        // The address label must keep its text after being clicked.
        QVERIFY(!about.findChild<QLabel*>("Label4")->text().isEmpty());
    }

    void okCloses()
    {
        TFAbout about;
        about.show();
        about.findChild<QPushButton*>("LbButton1")->click();
        QCOMPARE(about.result(), int(QDialog::Accepted));
        QVERIFY(!about.isVisible());
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
