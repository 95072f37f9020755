/*
 * Drives the real message boxes behind MessageService and showError with the Italian catalogue
 * loaded. It checks the button texts, the answer Enter gives, plain-text rendering and the error
 * icon. Each test queues a zero-delay timer before calling the blocking box. The timer fires
 * inside the box's own event loop, finds the box as the active modal widget, inspects it and
 * clicks a button, which hands control back to the test.
 */
#include "core/app/AppState.h"
#include "ui/common/MessageService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

// The real boxes: their buttons speak the program's language, not the system's.
class TestMessageButtons : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString language = QStringLiteral("Italiano");
        // Default texts are filled first, and Load_Language then overrides them from the shipped
        // language folder.
        appState().catalogue.Fill_Default_Texts();
        // language is passed by reference, and the compare after the load confirms it was left as
        // "Italiano".
        const Status loaded = appState().catalogue.Load_Language(QStringLiteral(KX_SHIPPED_LANGUAGE_DIR), language);
        QVERIFY2(loaded, qPrintable(loaded.error));
        QCOMPARE(language, QStringLiteral("Italiano"));
    }

    void questionButtons_data()
    {
        QTest::addColumn<bool>("withCancel");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("yes/no") << false << QStringList{"Sì", "No"};
        QTest::newRow("yes/no/cancel") << true << QStringList{"Sì", "No", "Annulla"};
    }
    void questionButtons()
    {
        QFETCH(bool, withCancel);
        QFETCH(QStringList, buttons);
        QStringList seen;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (QAbstractButton* b : box->buttons())
                seen << b->text();
            // Clicking No closes the box, so ask returns and its answer can be compared with No.
            box->button(QMessageBox::No)->click();
        });
        QCOMPARE(messages().ask(nullptr, QStringLiteral("?"), withCancel), MessageService::Answer::No);
        // Both lists are sorted because the order of the buttons depends on the platform style.
        seen.sort();
        buttons.sort();
        QCOMPARE(seen, buttons);
    }

    // A hasty Enter answers the safe way: No, or Cancel where there is one.
    void enterAnswersNo_data()
    {
        QTest::addColumn<bool>("withCancel");
        QTest::addColumn<int>("answer");
        QTest::newRow("yes/no") << false << int(MessageService::Answer::No);
        QTest::newRow("yes/no/cancel") << true << int(MessageService::Answer::Cancel);
    }
    void enterAnswersNo()
    {
        QFETCH(bool, withCancel);
        QFETCH(int, answer);
        QTimer::singleShot(0, this, [] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            // Return presses the box's default button, which the rows expect to be No, or Cancel
            // when there is one.
            QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(int(messages().ask(nullptr, QStringLiteral("Exit without saving?"), withCancel)), answer);
    }

    // A name in a message is shown as typed, not as markup.
    void textIsPlain()
    {
        QTimer::singleShot(0, this, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->textFormat(), Qt::PlainText);
            box->button(QMessageBox::Ok)->click();
        });
        // The font tag would change the look if the text were treated as markup; the check inside
        // the timer requires Qt::PlainText.
        showError(nullptr, QStringLiteral("<font color=red size=7>BIG"));
    }

    void errorBoxButton()
    {
        QStringList seen;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->icon(), QMessageBox::Critical);
            for (QAbstractButton* b : box->buttons())
                seen << b->text();
            box->button(QMessageBox::Ok)->click();
        });
        showError(nullptr, QStringLiteral("!"));
        // The error box must carry a single button labelled "OK".
        QCOMPARE(seen, QStringList{"OK"});
    }
};

// QTEST_MAIN is used here rather than the GUI-less form, because the boxes are widgets and need a
// QApplication.
QTEST_MAIN(TestMessageButtons)
#include "tst_messagebuttons.moc"
