/*
 * Tests the communication dialog TFParGen as a widget, driving its children by object name and
 * reading what it shows, saves and reports. Before each test function and each data row, init
 * creates a temporary program folder, points the application state at a project named Plant with
 * its file paths, installs a MessageRecorder that captures message boxes and hands out queued
 * answers, and builds a fresh dialog. cleanup destroys them in the reverse order. Tests set up
 * file contents with ParGenForm and ParGenFile, then check saved XML bytes, panel geometry, focus,
 * scrolling, translated choices, and what the check command and the image build make of the saved
 * file.
 */
#include "CliRun.h"
#include "MessageRecorder.h"
#include "TempProgramFolder.h"

#include "core/comm/ParGenFields.h"
#include "core/comm/ParGenFile.h"
#include "core/comm/ParGenForm.h"
#include "core/common/Paths.h"
#include "core/common/ProjectLayout.h"
#include "core/image/ImageBuilder.h"
#include "core/projects/ProjectBuild.h"
#include "ui/comm/CategoryPanel.h"
#include "ui/comm/TFParGen.h"
#include "ui/common/CatalogueText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {
// Returns an empty array when the file cannot be opened, so a missing file compares as empty
// instead of failing the read.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only if the file opens and every byte is written; used to plant a truncated document.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
} // namespace

class TestTFParGen : public QObject {
    Q_OBJECT
private:
    // Held by unique_ptr so that each test gets a new instance from init and loses it in cleanup.
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<MessageRecorder> m_boxes;
    std::unique_ptr<TFParGen> m_dlg;

    // Looks up a child of the current dialog by object name. On a misspelt name it logs a warning
    // and returns null, so the name appears in the log before the pointer is used. The default
    // type is enough for visibility, enablement and geometry checks.
    template <typename T = QWidget>
    T* w(const char* name) const
    {
        T* found = m_dlg->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qWarning("no widget %s", name);
        return found;
    }
    // Path of the communication file, as derived by Set_Files in init.
    QString file() const { return appState().ParGen_File; }
    // Shows the dialog without making it modal and waits until it is exposed, so geometry and
    // visibility reflect the laid-out widgets. A failed wait here is recorded but only returns
    // from this helper; the calling test carries on.
    void open()
    {
        m_dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<TempProgramFolder>();
        AppState& s = appState();
        // The software code that creationTexts expects to see in the L_SW_Code label.
        s.SW_Code = QString::fromLatin1(kSwCode);
        s.Project_Name = QStringLiteral("Plant");
        s.Project_Path = joinPath(s.Projects_Path, s.Project_Name);
        // The project folder must exist before the dialog can save into it;
        // failedSaveKeepsTheDialogOpen removes it on purpose.
        QVERIFY(QDir().mkpath(s.Project_Path));
        // Derives the project's file paths, ParGen_File among them, from the name and path set
        // just above.
        s.Set_Files();
        // The recorder is created before the dialog so every box the dialog raises is captured.
        m_boxes = std::make_unique<MessageRecorder>();
        m_dlg = std::make_unique<TFParGen>();
    }
    void cleanup()
    {
        m_dlg.reset();
        m_boxes.reset();
        m_folder.reset();
    }

    // Texts are applied at construction, so this test reads them without showing the dialog.
    void creationTexts()
    {
        QCOMPARE(m_dlg->windowTitle(), QStringLiteral("Set Communication"));
        QCOMPARE(w<QLabel>("L_SW_Code")->text(), QStringLiteral("KX48R21"));
        QCOMPARE(w<QLabel>("L_SW_Desc")->text(), QStringLiteral("Set Communication Setting"));
        QCOMPARE(w<QPushButton>("Btn_OK")->toolTip(), QStringLiteral("Confirm and Save the current configuration"));
        QCOMPARE(w<QLabel>("L_Ethernet_IP")->text(), QStringLiteral("IP Address"));
        QCOMPARE(w<QLineEdit>("E_Ethernet_IP2")->toolTip(), QStringLiteral("Insert Second byte of IP Address"));
        QCOMPARE(w<QCheckBox>("CB_Ethernet_En_GAT")->text(), QStringLiteral("Gateway"));
        QCOMPARE(w<QLineEdit>("E_Ethernet_GAT4")->toolTip(), QStringLiteral("Insert Fourth byte of Default Gateway"));
        QCOMPARE(w<QLabel>("L_LoRaWAN_FreqSubBand")->text(), QStringLiteral("Frequency Sub-Band"));
    }

    // The four panels must appear in this order and be stacked with no gaps: each one's y equals
    // the sum of the heights of the panels above it, and the first starts at 0.
    void panelsNumberedAndStacked()
    {
        open();
        const char* names[] = {"CP_Ethernet_Connection", "CP_LoRaWAN", "CP_Serial", "CP_Ethernet"};
        const QString captions[] = {"1. Ethernet Connection", "2. LoRaWAN", "3. Serial", "4. Ethernet"};
        int top = 0;
        for (int i = 0; i < 4; ++i) {
            auto* p = w<CategoryPanel>(names[i]);
            QVERIFY(p->isVisible());
            QCOMPARE(p->caption(), captions[i]);
            QCOMPARE(p->y(), top);
            top += p->height();
        }
    }

    // Clicking a header folds the panel down to kHeaderHeight and hides its contents, and the next
    // panel moves up to follow it. A second click restores exactly the height it had before.
    void panelFoldsAndTheOthersFollow()
    {
        open();
        auto* lora = w<CategoryPanel>("CP_LoRaWAN");
        auto* serial = w<CategoryPanel>("CP_Serial");
        const int unfolded = lora->height();
        QTest::mouseClick(lora->header(), Qt::LeftButton);
        QVERIFY(lora->isCollapsed());
        QCOMPARE(lora->height(), CategoryPanel::kHeaderHeight);
        QCOMPARE(serial->y(), lora->y() + CategoryPanel::kHeaderHeight);
        QVERIFY(!w("CB_LoRaWAN_RF_Band")->isVisible());
        QTest::mouseClick(lora->header(), Qt::LeftButton);
        QCOMPARE(lora->height(), unfolded);
        QCOMPARE(serial->y(), lora->y() + unfolded);
    }

    // The dialog opens at 460 by 700. The width is fixed, so a resize to 700 wide keeps 460 while
    // the new height of 650 is taken.
    void clientSize()
    {
        open();
        QCOMPARE(m_dlg->size(), QSize(460, 700));
        m_dlg->resize(700, 650);
        QCOMPARE(m_dlg->size(), QSize(460, 650));
    }

    void opensCentredOnTheScreen()
    {
        // Owned by a window off to one side, it still opens in the middle of
        // the screen, and again so after the user moved it away.
        QWidget owner;
        const QRect screen = owner.screen()->availableGeometry();
        owner.setGeometry(screen.right() - 220, screen.top() + 40, 200, 120);
        owner.show();
        TFParGen dlg(&owner);
        for (int opening = 0; opening < 2; ++opening) {
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            // A tolerance of one pixel allows for halving an odd difference in size.
            QVERIFY(qAbs(dlg.frameGeometry().center().x() - screen.center().x()) <= 1);
            // A frame taller than the available area cannot be centred vertically, so it must
            // start at the top of the screen instead.
            if (dlg.frameGeometry().height() <= screen.height())
                QVERIFY(qAbs(dlg.frameGeometry().center().y() - screen.center().y()) <= 1);
            else
                QCOMPARE(dlg.frameGeometry().top(), screen.top());
            // Moving the dialog away before closing it makes the second pass prove that it is
            // centred again on every opening, not only on the first.
            dlg.move(screen.topLeft());
            dlg.close();
        }
    }

    void opensWithTheFileValues()
    {
        ParGenForm form;
        // Field indices start at 0, so index 3 is the fourth octet, shown in E_Ethernet_IP4.
        form.field(pg::Ethernet_IP[3]).text = QStringLiteral("77");
        form.field(pg::RF_Band).select(1);
        // Called after the band change and before RX2 is picked, so that the RX2 choice is made
        // from the list for the new band. The dialog must show index 2 of that list as SF10BW500.
        form.Change_LoRaWAN_DataRate();
        form.field(pg::RX2_Datarate).select(2);
        form.field(pg::Ethernet_En_GAT).checked = true;
        QVERIFY(ParGenFile::write(file(), form).ok);
        open();
        QCOMPARE(w<QLineEdit>("E_Ethernet_IP4")->text(), QStringLiteral("77"));
        QCOMPARE(w<QComboBox>("CB_LoRaWAN_RF_Band")->currentText(), QStringLiteral("US915"));
        QCOMPARE(w<QComboBox>("CB_LoRaWAN_RX2_Datarate")->currentText(), QStringLiteral("SF10BW500"));
        QVERIFY(w<QCheckBox>("CB_Ethernet_En_GAT")->isChecked());
        // Band index 1 is US915, and for that band the sub-band row is shown.
        QVERIFY(w<QComboBox>("CB_LoRaWAN_FreqSubBand")->isVisible());
        // Values loaded from the file do not count as edits.
        QVERIFY(!m_dlg->isChanged());
    }

    void bandSelection_data()
    {
        // Each row gives a band index, whether the sub-band row should show for that band, and the
        // RX2 text expected at index 0 after the switch.
        QTest::addColumn<int>("band");
        QTest::addColumn<bool>("subBandShown");
        QTest::addColumn<QString>("rx2");
        QTest::newRow("US915") << 1 << true << "SF12BW500";
        QTest::newRow("KR920") << 2 << false << "SF12BW125";
        QTest::newRow("AS923") << 3 << false << "SF12BW125";
    }
    // Starts on EU868 with the sub-band row hidden. The sub-band and RX2 are moved off their
    // defaults first, so the test can tell that a band change resets RX2 to index 0 but leaves the
    // sub-band choice alone.
    void bandSelection()
    {
        QFETCH(int, band);
        QFETCH(bool, subBandShown);
        QFETCH(QString, rx2);
        open();
        auto* panel = w<CategoryPanel>("CP_LoRaWAN");
        const int euHeight = panel->height();
        auto* subBand = w<QComboBox>("CB_LoRaWAN_FreqSubBand");
        QVERIFY(!subBand->isVisible());
        subBand->setCurrentIndex(4);
        w<QComboBox>("CB_LoRaWAN_RX2_Datarate")->setCurrentIndex(3);

        w<QComboBox>("CB_LoRaWAN_RF_Band")->setCurrentIndex(band);
        QCOMPARE(subBand->isVisible(), subBandShown);
        // The panel grows by exactly one kRowPitch when the sub-band row appears.
        QCOMPARE(panel->height(), euHeight + (subBandShown ? TFParGen::kRowPitch : 0));
        QCOMPARE(w<QComboBox>("CB_LoRaWAN_RX2_Datarate")->currentIndex(), 0);
        QCOMPARE(w<QComboBox>("CB_LoRaWAN_RX2_Datarate")->currentText(), rx2);
        QCOMPARE(subBand->currentIndex(), 4);
        // The Serial panel follows the LoRaWAN panel directly.
        QCOMPARE(w<CategoryPanel>("CP_Serial")->y(), panel->y() + panel->height());

        // Back to EU868: row hidden again, RX2 reset once more.
        w<QComboBox>("CB_LoRaWAN_RX2_Datarate")->setCurrentIndex(2);
        // Back to index 0, EU868.
        w<QComboBox>("CB_LoRaWAN_RF_Band")->setCurrentIndex(0);
        QVERIFY(!subBand->isVisible());
        QCOMPARE(panel->height(), euHeight);
        QCOMPARE(w<QComboBox>("CB_LoRaWAN_RX2_Datarate")->currentText(), QStringLiteral("SF12BW125"));
    }

    // US915 is selected so that all nine rows, the sub-band row among them, are laid out.
    void loraRowsPackedAtTheirPitch()
    {
        open();
        w<QComboBox>("CB_LoRaWAN_RF_Band")->setCurrentIndex(1);
        const char* rows[] = {"CB_LoRaWAN_RF_Band",       "CB_LoRaWAN_Network_Type",    "E_LoRaWAN_Server_Address",
                              "E_LoRaWAN_Server_Port_Up", "E_LoRaWAN_Server_Port_Down", "E_LoRaWAN_KeepAlive_Interval",
                              "E_LoRaWAN_Diag_Pos",       "CB_LoRaWAN_RX2_Datarate",    "CB_LoRaWAN_FreqSubBand"};
        const char* labels[] = {
            "L_LoRaWAN_RF_Band",        "L_LoRaWAN_Network_Type",     "L_LoRaWAN_Server_Address",
            "L_LoRaWAN_Server_Port_Up", "L_LoRaWAN_Server_Port_Down", "L_LoRaWAN_KeepAlive_Interval",
            "L_LoRaWAN_Diag_Pos",       "L_LoRaWAN_RX2_Datarate",     "L_LoRaWAN_FreqSubBand"};
        for (int i = 0; i < 9; ++i) {
            // Labels are spaced one pitch apart from a 12-pixel top margin, so the ninth label, at
            // i = 8, sits at 12 + 8 * kRowPitch.
            QCOMPARE(w<QLabel>(labels[i])->y(), 12 + i * TFParGen::kRowPitch);
            // Each field sits 3 pixels above its label.
            QCOMPARE(w(rows[i])->y() + 3, w<QLabel>(labels[i])->y());
        }
        auto* panel = w<CategoryPanel>("CP_LoRaWAN");
        // geometry().bottom() is the last pixel row, so adding 1 gives where the field ends. The
        // panel is that, plus its header, plus a 12-pixel bottom margin.
        QCOMPARE(panel->height(),
                 w("CB_LoRaWAN_FreqSubBand")->geometry().bottom() + 1 + CategoryPanel::kHeaderHeight + 12);
        // Every name in Hidden_LoRaWAN must be hidden, and the failure message names the widget
        // that is not.
        for (const char* hidden : pg::Hidden_LoRaWAN)
            QVERIFY2(!w(hidden)->isVisible(), hidden);
        QVERIFY(!w("E_Ethernet_TCP_Port")->isVisible());
        QVERIFY(!w("CB_EthConn_En_DHCP_WiFi")->isEnabled());
    }

    void dhcpGreysOutTheEthernetAddresses()
    {
        open();
        // Gathers the gateway check box and every octet of the IP address, the subnet mask and the
        // gateway.
        QList<QWidget*> ethernet{w("CB_Ethernet_En_GAT")};
        for (const auto* g : {&pg::Ethernet_IP, &pg::Ethernet_SM, &pg::Ethernet_GAT})
            for (const char* n : *g)
                ethernet << w(n);
        auto* dhcp = w<QCheckBox>("CB_EthConn_En_DHCP_Cable");
        QTest::mouseClick(dhcp, Qt::LeftButton);
        QVERIFY(dhcp->isChecked());
        for (QWidget* e : ethernet)
            QVERIFY2(!e->isEnabled(), qPrintable(e->objectName()));
        // DHCP greys out only the address fields; the DNS octets stay editable.
        QVERIFY(w("E_EthConn_Pri_DNS_IP1")->isEnabled());

        // Unticked while disabled. After DHCP is turned off, the test still expects the gateway
        // octets to be enabled again along with everything else.
        w<QCheckBox>("CB_Ethernet_En_GAT")->setChecked(false);
        QTest::mouseClick(dhcp, Qt::LeftButton);
        for (QWidget* e : ethernet)
            QVERIFY2(e->isEnabled(), qPrintable(e->objectName()));
        // Clicking DHCP on and off counts as an edit, even though the state ends where it started.
        QVERIFY(m_dlg->isChanged());
    }

    void cancel_data()
    {
        // Each row gives whether to edit, the answer to queue, whether the exit question is
        // expected, and whether the dialog should close.
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        QTest::newRow("untouched") << false << true << false << true;
        QTest::newRow("changed, yes") << true << true << true << true;
        QTest::newRow("changed, no") << true << false << true << false;
    }
    void cancel()
    {
        QFETCH(bool, edit);
        QFETCH(bool, answerYes);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        open();
        if (edit) {
            // Typing a character and deleting it again still counts as a change.
            auto* name = w<QLineEdit>("E_EthConn_Device_Name");
            QTest::keyClick(name, Qt::Key_A);
            QTest::keyClick(name, Qt::Key_Backspace);
            QCOMPARE(name->text(), QString());
        }
        // An answer is queued even when no question is expected; the box count that follows proves
        // that none was asked.
        m_boxes->answers << (answerYes ? MessageService::Answer::Yes : MessageService::Answer::No);
        QTest::mouseClick(w<QPushButton>("Btn_Cancel"), Qt::LeftButton);
        QCOMPARE(m_boxes->boxes.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(m_boxes->boxes.first().kind, MessageService::Kind::Question);
            QCOMPARE(m_boxes->lastText(), QStringLiteral("Do you want to exit without saving changes?"));
        }
        QCOMPARE(m_dlg->isVisible(), !closed);
        // A closed dialog reports Rejected.
        if (closed)
            QCOMPARE(m_dlg->result(), int(QDialog::Rejected));
        // Cancel never writes the file, whatever the answer.
        QVERIFY(!QFile::exists(file()));
    }

    // Escape takes the same path as Cancel: the exit question is asked, and the answer No keeps
    // the dialog open.
    void escapeAsksLikeCancel()
    {
        open();
        w<QLineEdit>("E_Ethernet_IP1")->setText(QStringLiteral("10"));
        m_boxes->answers << MessageService::Answer::No;
        QTest::keyClick(m_dlg.get(), Qt::Key_Escape);
        QCOMPARE(m_boxes->boxes.size(), 1);
        QVERIFY(m_dlg->isVisible());
    }

    // Closing the window directly skips the exit question even with edits pending, and still
    // reports Rejected.
    void closeBoxNeverAsks()
    {
        open();
        w<QLineEdit>("E_Ethernet_IP1")->setText(QStringLiteral("10"));
        QVERIFY(m_dlg->isChanged());
        m_dlg->close();
        QVERIFY(!m_dlg->isVisible());
        QCOMPARE(m_dlg->result(), int(QDialog::Rejected));
        QVERIFY(m_boxes->boxes.isEmpty());
    }

    // Reopening after Cancel reloads the file and discards the edits: IP1 returns to 10, and the
    // band returns to EU868, which the form left untouched, so the sub-band row hides again.
    void reopeningAfterCancelShowsTheFile()
    {
        ParGenForm form;
        form.field(pg::Ethernet_IP[0]).text = QStringLiteral("10");
        QVERIFY(ParGenFile::write(file(), form).ok);
        open();
        w<QLineEdit>("E_Ethernet_IP1")->setText(QStringLiteral("99"));
        w<QComboBox>("CB_LoRaWAN_RF_Band")->setCurrentIndex(1);
        QTest::mouseClick(w<QPushButton>("Btn_Cancel"), Qt::LeftButton);
        QVERIFY(!m_dlg->isVisible());
        open();
        QCOMPARE(w<QLineEdit>("E_Ethernet_IP1")->text(), QStringLiteral("10"));
        QCOMPARE(w<QComboBox>("CB_LoRaWAN_RF_Band")->currentText(), QStringLiteral("EU868"));
        QVERIFY(!w("CB_LoRaWAN_FreqSubBand")->isVisible());
        QVERIFY(!m_dlg->isChanged());
    }

    void dotKey_data()
    {
        // Each row gives the field where '.' is typed, the field expected to have focus
        // afterwards, and whether DHCP is ticked. The fourth octet of the last group in each chain
        // keeps focus.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("dhcp");
        QTest::newRow("IP 4 to mask 1") << "E_Ethernet_IP4"
                                        << "E_Ethernet_SM1" << false;
        QTest::newRow("mask 4 to gateway 1") << "E_Ethernet_SM4"
                                             << "E_Ethernet_GAT1" << false;
        QTest::newRow("gateway 4 stays") << "E_Ethernet_GAT4"
                                         << "E_Ethernet_GAT4" << false;
        QTest::newRow("primary 4 to secondary 1") << "E_EthConn_Pri_DNS_IP4"
                                                  << "E_EthConn_Sec_DNS_IP1" << false;
        QTest::newRow("secondary 4 stays") << "E_EthConn_Sec_DNS_IP4"
                                           << "E_EthConn_Sec_DNS_IP4" << false;
        // DHCP does not disable the DNS fields, so the dot still moves between their octets.
        QTest::newRow("DNS walks with DHCP on") << "E_EthConn_Pri_DNS_IP2"
                                                << "E_EthConn_Pri_DNS_IP3" << true;
    }
    void dotKey()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, dhcp);
        open();
        w<QCheckBox>("CB_EthConn_En_DHCP_Cable")->setChecked(dhcp);
        auto* start = m_dlg->findChild<QLineEdit*>(from);
        const QString before = start->text();
        start->setFocus();
        // The dot only moves focus and is never inserted into the field.
        QTest::keyClick(start, '.');
        QCOMPARE(m_dlg->focusWidget()->objectName(), to);
        QCOMPARE(start->text(), before);
        // The key is sent straight to the starting field, whatever holds focus, so this proves
        // that a digit is still accepted there.
        QTest::keyClick(start, '7');
        QCOMPARE(start->text(), before + QLatin1Char('7'));
    }

    void dotDoesNotEnterADisabledField()
    {
        open();
        auto* start = w<QLineEdit>("E_Ethernet_SM4");
        start->setFocus();
        // DHCP is ticked after the mask field has focus, so the next field, the first gateway
        // octet, is now disabled.
        w<QCheckBox>("CB_EthConn_En_DHCP_Cable")->setChecked(true);
        QTest::keyClick(start, '.');
        QVERIFY(m_dlg->focusWidget() != w("E_Ethernet_GAT1"));
        QVERIFY(!start->text().contains(QLatin1Char('.')));
    }

    void hexFieldsFilterTheirKeys()
    {
        open();
        auto* eui = w<QLineEdit>("E_LoRaWAN_Join_EUI");
        // The Join EUI field keeps only hex digits and upper-cases them: from a1g.Fz, the a
        // becomes A, 1 and F are kept, and g, the dot and z are dropped, leaving A1F.
        QTest::keyClicks(eui, "a1g.Fz");
        QCOMPARE(eui->text(), QStringLiteral("A1F"));
        // Other edits take any key.
        auto* name = w<QLineEdit>("E_EthConn_Device_Name");
        QTest::keyClicks(name, "gw.z");
        QCOMPARE(name->text(), QStringLiteral("gw.z"));
    }

    void wheelScrollsTheGroup()
    {
        open();
        // Short enough that the panels overflow and the vertical scroll bar gets a range.
        m_dlg->resize(460, 380);
        auto* group = w<QScrollArea>("CPG_Panels");
        QScrollBar* bar = group->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        auto* serial = w<QComboBox>("CB_Serial_Serial");
        const int index = serial->currentIndex();
        QWidget* viewport = group->viewport();
        const QPoint at = viewport->rect().center();
        // Minus 120 is one notch downward.
        QWheelEvent down(QPointF(at), QPointF(viewport->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &down);
        // One notch scrolls wheelScrollLines steps, capped at the maximum. For example, 3 lines
        // with a step of 20 gives 60 pixels.
        QCOMPARE(bar->value(), qMin(bar->maximum(), QApplication::wheelScrollLines() * bar->singleStep()));
        // Over a list inside the group the wheel scrolls too and leaves the choice alone.
        const int scrolled = bar->value();
        const QPoint onList = serial->rect().center();
        QWheelEvent up(QPointF(onList), QPointF(serial->mapToGlobal(onList)), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        // At this size the list may lie outside the visible area; then only the unchanged choice
        // is checked.
        if (viewport->rect().contains(viewport->mapFromGlobal(serial->mapToGlobal(onList)))) {
            // The event goes to the list itself. It must scroll the group back and must not change
            // the selection.
            QApplication::sendEvent(serial, &up);
            QVERIFY(bar->value() < scrolled || scrolled == 0);
        }
        QCOMPARE(serial->currentIndex(), index);
    }

    void wheelTurnsOnly_data()
    {
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("lines"); // signed: down is positive
        QTest::newRow("turn down") << QPoint(0, -120) << int(Qt::NoScrollPhase) << 1;
        QTest::newRow("turn up") << QPoint(0, 120) << int(Qt::NoScrollPhase) << -1;
        // Not wheel turns: a sideways wheel, and the empty start and end of a touchpad gesture.
        QTest::newRow("sideways") << QPoint(-120, 0) << int(Qt::NoScrollPhase) << 0;
        QTest::newRow("gesture start") << QPoint(0, 0) << int(Qt::ScrollBegin) << 0;
        QTest::newRow("gesture end") << QPoint(0, 0) << int(Qt::ScrollEnd) << 0;
    }
    // Sets the scroll position two notches down before sending one wheel event, so a single notch
    // up or down never hits either end of the range. For example, 3 lines with a step of 20 starts
    // at 120, ends at 180 for a turn down and at 60 for a turn up, and stays at 120 for the other
    // rows.
    void wheelTurnsOnly()
    {
        QFETCH(QPoint, delta);
        QFETCH(int, phase);
        QFETCH(int, lines);
        open();
        m_dlg->resize(460, 300);
        QScrollBar* bar = w<QScrollArea>("CPG_Panels")->verticalScrollBar();
        // More than four notches of range leave room for one notch either way around the starting
        // position.
        QVERIFY(bar->maximum() > 4 * QApplication::wheelScrollLines() * bar->singleStep());
        const int start = 2 * QApplication::wheelScrollLines() * bar->singleStep();
        bar->setValue(start);
        QWidget* viewport = w<QScrollArea>("CPG_Panels")->viewport();
        const QPoint at = viewport->rect().center();
        QWheelEvent wheel(QPointF(at), QPointF(viewport->mapToGlobal(at)), QPoint(), delta, Qt::NoButton,
                          Qt::NoModifier, Qt::ScrollPhase(phase), false);
        QApplication::sendEvent(viewport, &wheel);
        QCOMPARE(bar->value(), start + lines * QApplication::wheelScrollLines() * bar->singleStep());
    }

    // Sets several faults at once. OK reports only the first failing check, as a single Error box,
    // keeps the dialog open and does not write the file. The secondary DNS octet is checked
    // because Enable DNS is ticked, and it is reported before the empty IP octet.
    void okRefusesTheFirstFailingCheck()
    {
        open();
        w<QCheckBox>("CB_EthConn_Enable_DNS")->setChecked(true);
        w<QLineEdit>("E_EthConn_Sec_DNS_IP3")->setText(QStringLiteral("x"));
        w<QLineEdit>("E_Ethernet_IP1")->setText(QString());
        w<QCheckBox>("CB_EthConn_En_DHCP_Cable")->setChecked(true);
        QTest::mouseClick(w<QPushButton>("Btn_OK"), Qt::LeftButton);
        QCOMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(m_boxes->boxes.first().kind, MessageService::Kind::Error);
        QCOMPARE(m_boxes->lastText(), QStringLiteral("Error Secondary DNS!! DNS 3 must be between 0 and 255"));
        QVERIFY(m_dlg->isVisible());
        QVERIFY(!QFile::exists(file()));

        // The disabled IP octet still blocks OK.
        w<QLineEdit>("E_EthConn_Sec_DNS_IP3")->setText(QStringLiteral("3"));
        QTest::mouseClick(w<QPushButton>("Btn_OK"), Qt::LeftButton);
        // A field disabled by DHCP still fails its check, and the message adds a line telling the
        // user to untick DHCP.
        QCOMPARE(m_boxes->lastText(), QStringLiteral("Error Ethernet!! IP Address 1 must be between 0 and 255\n"
                                                     "DHCP is ticked: untick it to edit this field."));

        // 1537 is one above the 1536 limit. It is set while IP1 is fixed, so the LoRaWAN check is
        // the only one left to fail.
        w<QLineEdit>("E_LoRaWAN_Diag_Pos")->setText(QStringLiteral("1537"));
        w<QLineEdit>("E_Ethernet_IP1")->setText(QStringLiteral("10"));
        QTest::mouseClick(w<QPushButton>("Btn_OK"), Qt::LeftButton);
        QCOMPARE(m_boxes->lastText(), QStringLiteral("Error LoRaWAN!! Diagnostic Position must be between 0 and 1536"));
        QVERIFY(m_dlg->isVisible());
    }

    void networkServerRows()
    {
        ParGenForm form;
        // The four network server fields are written to the file so the test can check that they
        // load into visible rows.
        form.field(pg::Server_Address).text = QStringLiteral("lns.plant.example");
        form.field(pg::Server_Port_Up).text = QStringLiteral("1700");
        form.field(pg::Server_Port_Down).text = QStringLiteral("1701");
        form.field(pg::KeepAlive).text = QStringLiteral("30");
        QVERIFY(ParGenFile::write(file(), form).ok);
        open();
        const char* fields[] = {"E_LoRaWAN_Server_Address", "E_LoRaWAN_Server_Port_Up", "E_LoRaWAN_Server_Port_Down",
                                "E_LoRaWAN_KeepAlive_Interval"};
        const QString captions[] = {"Network Server", "Port Up", "Port Down", "Keep Alive (s)"};
        const QString values[] = {"lns.plant.example", "1700", "1701", "30"};
        for (int i = 0; i < 4; ++i) {
            QVERIFY2(w(fields[i])->isVisible(), fields[i]);
            QCOMPARE(w<QLineEdit>(fields[i])->text(), values[i]);
            // Each label's name is the field's name with the leading E replaced by L, for example
            // L_LoRaWAN_Server_Port_Up.
            const QString label = QStringLiteral("L") + QString::fromLatin1(fields[i]).mid(1);
            QCOMPARE(m_dlg->findChild<QLabel*>(label)->text(), captions[i]);
        }

        w<QLineEdit>("E_LoRaWAN_Server_Address")->setText(QStringLiteral("10.1.2.3"));
        w<QLineEdit>("E_LoRaWAN_Server_Port_Up")->setText(QStringLiteral("1800"));
        w<QLineEdit>("E_LoRaWAN_Server_Port_Down")->setText(QStringLiteral("1801"));
        w<QLineEdit>("E_LoRaWAN_KeepAlive_Interval")->setText(QStringLiteral("3600"));
        QTest::mouseClick(w<QPushButton>("Btn_OK"), Qt::LeftButton);
        // Any unexpected box fails the test and shows its text.
        QVERIFY2(m_boxes->boxes.isEmpty(), qPrintable(m_boxes->lastText()));
        const QByteArray saved = readAll(file());
        QVERIFY(saved.contains("<LoRaWAN_Server_Address>10.1.2.3</LoRaWAN_Server_Address>"));
        QVERIFY(saved.contains("<LoRaWAN_Server_Port_Up>1800</LoRaWAN_Server_Port_Up>"));
        QVERIFY(saved.contains("<LoRaWAN_Server_Port_Down>1801</LoRaWAN_Server_Port_Down>"));
        QVERIFY(saved.contains("<LoRaWAN_KeepAlive_Interval>3600</LoRaWAN_KeepAlive_Interval>"));

        // Step 4 carries the saved values into the packet forwarder's document in bank2.bin.
        ImageBuilder builder;
        // The resulting Status converts to bool and carries error text when the build fails.
        const Status built = checkAndBuildProject(appState().Project_Path, appState().catalogue, builder);
        QVERIFY2(built, qPrintable(built.error));
        const QByteArray bank2 = readAll(ProjectLayout::bank2File(appState().Project_Path));
        QVERIFY(bank2.contains("\"server_address\": \"10.1.2.3\","));
        QVERIFY(bank2.contains("\"serv_port_up\": 1800,"));
        QVERIFY(bank2.contains("\"serv_port_down\": 1801,"));
        QVERIFY(bank2.contains("\"keepalive_interval\": 3600,"));
    }

    void networkServerChecks_data()
    {
        // Each row puts one network server field just outside its range, or gives it a malformed
        // host name. The expected error text states the limit.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("address") << "E_LoRaWAN_Server_Address"
                                 << "lns..example"
                                 << "Error LoRaWAN!! Network Server must be a host name or an IPv4 address";
        QTest::newRow("port up") << "E_LoRaWAN_Server_Port_Up"
                                 << "70000"
                                 << "Error LoRaWAN!! Port Up must be between 1 and 65535";
        QTest::newRow("port down") << "E_LoRaWAN_Server_Port_Down"
                                   << "0"
                                   << "Error LoRaWAN!! Port Down must be between 1 and 65535";
        QTest::newRow("keep-alive") << "E_LoRaWAN_KeepAlive_Interval"
                                    << "3601"
                                    << "Error LoRaWAN!! Keep Alive must be between 1 and 3600 seconds";
    }
    // A single bad field gives one Error box, keeps the dialog open and leaves the file unwritten.
    void networkServerChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        open();
        m_dlg->findChild<QLineEdit*>(field)->setText(value);
        QTest::mouseClick(w<QPushButton>("Btn_OK"), Qt::LeftButton);
        QCOMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(m_boxes->boxes.first().kind, MessageService::Kind::Error);
        QCOMPARE(m_boxes->lastText(), message);
        QVERIFY(m_dlg->isVisible());
        QVERIFY(!QFile::exists(file()));
    }

    // Each network fault leads to its field, so that what is typed next goes there.
    void networkFaultsLeadToTheirField_data()
    {
        // Each row gives settings in the form name=value, the field that must end up with focus,
        // and the catalogue entry whose text must be reported.
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("entry");
        QTest::newRow("address 0.0.0.0") << QStringList{"E_Ethernet_IP1=0", "E_Ethernet_IP2=0", "E_Ethernet_IP3=0",
                                                        "E_Ethernet_IP4=0"}
                                         << "E_Ethernet_IP1" << 1704;
        QTest::newRow("mask with a hole") << QStringList{"E_Ethernet_SM2=0"} << "E_Ethernet_SM1" << 1705;
        QTest::newRow("gateway outside the subnet")
            << QStringList{"CB_Ethernet_En_GAT=1", "E_Ethernet_GAT1=10"} << "E_Ethernet_GAT1" << 1706;
        QTest::newRow("host name") << QStringList{"E_EthConn_Device_Name=gate #1"} << "E_EthConn_Device_Name" << 1707;
        QTest::newRow("network server") << QStringList{"E_LoRaWAN_Server_Address=lns..example"}
                                        << "E_LoRaWAN_Server_Address" << 5436;
        QTest::newRow("port up") << QStringList{"E_LoRaWAN_Server_Port_Up=0"} << "E_LoRaWAN_Server_Port_Up" << 5437;
        QTest::newRow("port down") << QStringList{"E_LoRaWAN_Server_Port_Down=x"} << "E_LoRaWAN_Server_Port_Down"
                                   << 5438;
        QTest::newRow("keep-alive") << QStringList{"E_LoRaWAN_KeepAlive_Interval=3601"}
                                    << "E_LoRaWAN_KeepAlive_Interval" << 5439;
    }
    void networkFaultsLeadToTheirField()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, field);
        QFETCH(int, entry);
        open();
        // The window must be active, or focus changes cannot be observed.
        m_dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
        for (const QString& setting : settings) {
            const QString name = setting.section(QLatin1Char('='), 0, 0);
            // section with the start index 1 keeps everything after the first '=', so a value may
            // itself contain '='.
            const QString value = setting.section(QLatin1Char('='), 1);
            // On a check box, 1 ticks it and any other value unticks it; any other name is taken
            // to be a line edit.
            if (auto* box = m_dlg->findChild<QCheckBox*>(name))
                box->setChecked(value == QLatin1String("1"));
            else
                m_dlg->findChild<QLineEdit*>(name)->setText(value);
        }
        // Focus starts on OK, so focus reaching the field can only come from the fault handling.
        w<QPushButton>("Btn_OK")->setFocus();
        QTest::mouseClick(w<QPushButton>("Btn_OK"), Qt::LeftButton);
        QCOMPARE(m_boxes->boxes.size(), 1);
        // The expected text is the catalogue's format of a CheckFailure with that entry and no
        // arguments.
        QCOMPARE(m_boxes->lastText(), appState().catalogue.format(CheckFailure{entry, {}}));
        // Waits, because focus may move only once queued events have been processed.
        QTRY_COMPARE(QApplication::focusWidget(), w(qPrintable(field)));
        QVERIFY(!QFile::exists(file()));
    }

    // Another program wrote the file while the dialog was open: OK asks first.
    void fileChangedOnDiskIsAsked_data()
    {
        // Yes reloads the file and keeps the dialog open; No overwrites the file with the dialog's
        // value and closes it; Cancel keeps both the file and the field as they are and leaves the
        // dialog open.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("onDisk"); // Device name in the file afterwards
        QTest::addColumn<QString>("shown");  // in the field afterwards
        QTest::addColumn<bool>("stillOpen");
        QTest::newRow("reload") << int(MessageService::Answer::Yes) << "other"
                                << "other" << true;
        QTest::newRow("overwrite") << int(MessageService::Answer::No) << "mine"
                                   << "mine" << false;
        QTest::newRow("cancel") << int(MessageService::Answer::Cancel) << "other"
                                << "mine" << true;
    }
    void fileChangedOnDiskIsAsked()
    {
        QFETCH(int, answer);
        QFETCH(QString, onDisk);
        QFETCH(QString, shown);
        QFETCH(bool, stillOpen);
        open();
        ParGenForm other;
        other.field(pg::Device_Name).text = QStringLiteral("other");
        // Written after the dialog has loaded, so the file on disk no longer matches what the
        // dialog read.
        QVERIFY(ParGenFile::write(file(), other).ok);
        w<QLineEdit>("E_EthConn_Device_Name")->setText(QStringLiteral("mine"));
        // Assigned rather than appended, so exactly one answer is queued.
        m_boxes->answers = {MessageService::Answer(answer)};
        QTest::mouseClick(w<QPushButton>("Btn_OK"), Qt::LeftButton);

        QCOMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(m_boxes->boxes.first().kind, MessageService::Kind::Question);
        // The question shows catalogue entry 1711.
        QCOMPARE(m_boxes->lastText(), catalogueText(1711));
        ParGenForm saved;
        QVERIFY(ParGenFile::read(file(), saved).ok);
        QCOMPARE(saved.field(pg::Device_Name).text, onDisk);
        QCOMPARE(m_dlg->isVisible(), stillOpen);
        QCOMPARE(w<QLineEdit>("E_EthConn_Device_Name")->text(), shown);
        // Unchanged since it was loaded again, the next OK writes without asking.
        if (answer == int(MessageService::Answer::Yes)) {
            QTest::mouseClick(w<QPushButton>("Btn_OK"), Qt::LeftButton);
            QCOMPARE(m_boxes->boxes.size(), 1);
            QVERIFY(!m_dlg->isVisible());
        }
    }

    // Saves several edits with OK and checks the bytes written. A non-numeric primary DNS value is
    // accepted here because Enable DNS is left unticked; okRefusesTheFirstFailingCheck ticks it
    // and gets an error.
    void okSavesAndTheCheckCommandAgrees()
    {
        open();
        w<QLineEdit>("E_EthConn_Device_Name")->setText(QStringLiteral("north"));
        w<QComboBox>("CB_LoRaWAN_RF_Band")->setCurrentIndex(2);
        w<QComboBox>("Cb_Serial_Parity")->setCurrentIndex(1);
        w<QLineEdit>("E_EthConn_Pri_DNS_IP1")->setText(QStringLiteral("dns"));
        QTest::mouseClick(w<QPushButton>("Btn_OK"), Qt::LeftButton);
        QVERIFY(m_boxes->boxes.isEmpty());
        QVERIFY(!m_dlg->isVisible());
        QCOMPARE(m_dlg->result(), int(QDialog::Accepted));

        const QByteArray saved = readAll(file());
        // The root element is Par_Gen, and the device name is its first child.
        QVERIFY(saved.startsWith("<Par_Gen><Eth_Conn_Device_Name>north</Eth_Conn_Device_Name>"));
        QVERIFY(saved.contains("<Eth_Conn_Primary_DNS1>dns</Eth_Conn_Primary_DNS1>"));
        QVERIFY(saved.contains("<LoRaWAN_RF_Band>KR920</LoRaWAN_RF_Band>"));
        // For KR920 the data-rate element is written empty.
        QVERIFY(saved.contains("<LoRaWAN_DataRate/>"));
        QVERIFY(saved.contains("<SERIAL_PARITY>1</SERIAL_PARITY>"));

        // The command-line check must accept the saved project with an empty error stream and exit
        // code 0.
        const ProcessRun check = runCli({QStringLiteral("check"), appState().Project_Path});
        QCOMPARE(check.err, QByteArray());
        QCOMPARE(check.exitCode, 0);

        // Saving again without changes writes the same document.
        open();
        QTest::mouseClick(w<QPushButton>("Btn_OK"), Qt::LeftButton);
        QCOMPARE(readAll(file()), saved);
    }

    void failedSaveKeepsTheDialogOpen()
    {
        open();
        // With the project folder gone, the write fails. The error names the file, and the dialog
        // stays open.
        QVERIFY(QDir(appState().Project_Path).removeRecursively());
        QTest::mouseClick(w<QPushButton>("Btn_OK"), Qt::LeftButton);
        QCOMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(m_boxes->boxes.first().kind, MessageService::Kind::Error);
        QVERIFY(m_boxes->lastText().contains(ProjectLayout::parGenFileName()));
        QVERIFY(m_dlg->isVisible());
    }

    void unreadableFileIsReportedAndFieldsStay()
    {
        open();
        w<QLineEdit>("E_Ethernet_IP1")->setText(QStringLiteral("44"));
        // Closing directly asks nothing; the edit stays in the field.
        m_dlg->close();
        // A truncated document that cannot be parsed.
        QVERIFY(writeBytes(file(), "<Par_Gen><Ethernet_IP1>10"));
        open();
        // Reopening reports the read error in one Error box and keeps the field at 44 instead of
        // resetting it.
        QCOMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(m_boxes->boxes.first().kind, MessageService::Kind::Error);
        QCOMPARE(w<QLineEdit>("E_Ethernet_IP1")->text(), QStringLiteral("44"));
    }

    void longCaptionsFitTheirPlace_data()
    {
        // Each row gives a catalogue entry, the widget that shows it, and a long Italian caption
        // to put in.
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("caption");
        QTest::newRow("label") << 407 << "L_EthConn_Device_Name"
                               << "Nome del dispositivo (hostname)";
        QTest::newRow("check box") << 409 << "CB_EthConn_En_DHCP_Cable"
                                   << "Ottieni automaticamente un indirizzo IP (DHCP per la connessione via cavo)";
        QTest::newRow("disabled check box")
            << 411 << "CB_EthConn_En_DHCP_WiFi"
            << "Ottieni automaticamente un indirizzo IP (DHCP per la connessione Wi-Fi)";
    }
    void longCaptionsFitTheirPlace()
    {
        QFETCH(int, entry);
        QFETCH(QString, widget);
        QFETCH(QString, caption);
        Catalogue& texts = appState().catalogue;
        // A copy of the catalogue is kept so it can be restored once the test is done.
        const Catalogue keep = texts;
        texts.setText(entry, caption);
        // Set_Lang re-reads the catalogue into the dialog's captions.
        m_dlg->Set_Lang();
        open();
        auto* shown = m_dlg->findChild<QWidget*>(widget);
        // The widget's size hint must fit inside the size it was given, in both directions.
        QVERIFY(shown->sizeHint().width() <= shown->width());
        QVERIFY(shown->sizeHint().height() <= shown->height());
        // A check box keeps the dialog's type and takes a second line instead.
        if (qobject_cast<QCheckBox*>(shown))
            QCOMPARE(shown->font().pointSizeF(), m_dlg->font().pointSizeF());
        // Back to a short caption, back to the dialog's type size.
        texts = keep;
        m_dlg->Set_Lang();
        QCOMPARE(shown->font().pointSizeF(), m_dlg->font().pointSizeF());
        QVERIFY(shown->sizeHint().width() <= shown->width());
    }

    // Each row gives the field to break, its bad value, the panel that holds it, and whether DHCP
    // is ticked. The stop-bits row leaves the value empty because its fault is set through two
    // combo boxes.
    void failedCheckLeadsToTheField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<bool>("dhcp");
        QTest::newRow("DNS octet in a folded panel") << "E_EthConn_Sec_DNS_IP3"
                                                     << "x"
                                                     << "CP_Ethernet_Connection" << false;
        QTest::newRow("diagnostic position") << "E_LoRaWAN_Diag_Pos"
                                             << "1537"
                                             << "CP_LoRaWAN" << false;
        QTest::newRow("stop bits with parity") << "CB_Serial_StopBits"
                                               << ""
                                               << "CP_Serial" << false;
        QTest::newRow("gateway octet, last panel") << "E_Ethernet_GAT4"
                                                   << "256"
                                                   << "CP_Ethernet" << false;
        QTest::newRow("IP octet that DHCP disables") << "E_Ethernet_IP2"
                                                     << ""
                                                     << "CP_Ethernet" << true;
    }
    void failedCheckLeadsToTheField()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, panel);
        QFETCH(bool, dhcp);
        open();
        m_dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
        // Every IP and subnet mask octet is filled with 1 so that none of them is empty.
        for (const char* octet : {"E_Ethernet_IP1", "E_Ethernet_IP2", "E_Ethernet_IP3", "E_Ethernet_IP4",
                                  "E_Ethernet_SM1", "E_Ethernet_SM2", "E_Ethernet_SM3", "E_Ethernet_SM4"})
            w<QLineEdit>(octet)->setText(QStringLiteral("1"));
        // DNS and gateway octets are only checked when their enabling box is ticked.
        if (field.contains("DNS"))
            w<QCheckBox>("CB_EthConn_Enable_DNS")->setChecked(true);
        if (field.contains("GAT"))
            w<QCheckBox>("CB_Ethernet_En_GAT")->setChecked(true);
        if (field == "CB_Serial_StopBits") {
            // Parity index 1 together with stop bits index 1 is the combination that fails.
            w<QComboBox>("Cb_Serial_Parity")->setCurrentIndex(1);
            w<QComboBox>("CB_Serial_StopBits")->setCurrentIndex(1);
        } else {
            w<QLineEdit>(qPrintable(field))->setText(value);
        }
        w<QCheckBox>("CB_EthConn_En_DHCP_Cable")->setChecked(dhcp);
        // Folds the field's panel and scrolls away from the field: to the bottom for Ethernet
        // Connection fields, to the top for the rest. The dialog then has to unfold the panel and
        // scroll the field fully into view.
        w<CategoryPanel>(qPrintable(panel))->setCollapsed(true);
        auto* group = w<QScrollArea>("CPG_Panels");
        group->verticalScrollBar()->setValue(field.startsWith("E_EthConn") ? group->verticalScrollBar()->maximum() : 0);

        QTest::mouseClick(w<QPushButton>("Btn_OK"), Qt::LeftButton);
        QCOMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(m_boxes->lastText().endsWith("DHCP is ticked: untick it to edit this field."), dhcp);
        QWidget* target = w(qPrintable(field));
        QVERIFY(!w<CategoryPanel>(qPrintable(panel))->isCollapsed());
        // The field's rectangle in viewport coordinates must lie entirely inside the viewport; on
        // failure its top and the viewport height are printed.
        const QRect inView(target->mapTo(group->viewport(), QPoint()), target->size());
        QVERIFY2(group->viewport()->rect().contains(inView),
                 qPrintable(QStringLiteral("%1,%2").arg(inView.top()).arg(group->viewport()->height())));
        // Only the IP octets have the L_Ethernet_IP label looked up here; the label is used only
        // when DHCP is ticked, which only the IP row does.
        QLabel* label = m_dlg->findChild<QLabel*>(field.startsWith("E_Ethernet_IP") ? "L_Ethernet_IP" : "");
        // A disabled field cannot take focus, so the field and its label are marked with the
        // pointedAt property instead.
        if (dhcp) {
            QVERIFY(QApplication::focusWidget() != target);
            QVERIFY(target->property("pointedAt").toBool());
            QVERIFY(label && label->property("pointedAt").toBool());
            // Once DHCP is off and the value right, the mark goes.
            w<QCheckBox>("CB_EthConn_En_DHCP_Cable")->setChecked(false);
            // Unticking DHCP and entering a valid value, then pressing OK again, clears both
            // marks.
            w<QLineEdit>(qPrintable(field))->setText(QStringLiteral("2"));
            QTest::mouseClick(w<QPushButton>("Btn_OK"), Qt::LeftButton);
            QVERIFY(!target->property("pointedAt").toBool());
            QVERIFY(!label->property("pointedAt").toBool());
        } else {
            // An enabled field gets focus, and a line edit has its bad text selected so that
            // typing replaces it.
            QTRY_COMPARE(QApplication::focusWidget(), target);
            if (auto* e = qobject_cast<QLineEdit*>(target))
                QCOMPARE(e->selectedText(), value);
            QVERIFY(!target->property("pointedAt").toBool());
        }
    }

    // In Italian the drop-downs show their choices in Italian, while
    // ParGen.xml keeps the values it has always held.
    void choicesShownTranslatedFileKeptExact()
    {
        open();
        auto* network = w<QComboBox>("CB_LoRaWAN_Network_Type");
        auto* parity = w<QComboBox>("Cb_Serial_Parity");
        auto* stopBits = w<QComboBox>("CB_Serial_StopBits");
        // English texts first: index 1 of the network type is saved as Public, and parity index 2
        // is saved as the number 2.
        QCOMPARE(network->itemText(0), QStringLiteral("Private"));
        QCOMPARE(stopBits->itemText(0), QStringLiteral("1 Stop Bits"));
        network->setCurrentIndex(1);
        parity->setCurrentIndex(2);
        QTest::mouseClick(w<QPushButton>("Btn_OK"), Qt::LeftButton);
        QVERIFY(m_boxes->boxes.isEmpty());
        const QByteArray english = readAll(file());
        QVERIFY(english.contains("<LoRaWAN_Network_Type>Public</LoRaWAN_Network_Type>"));
        QVERIFY(english.contains("<SERIAL_PARITY>2</SERIAL_PARITY>"));

        Catalogue& texts = appState().catalogue;
        const Catalogue keep = texts;
        QString language = QStringLiteral("Italiano");
        // The language name is passed by reference; the test checks that it still names Italiano
        // afterwards.
        QVERIFY(texts.Load_Language(QStringLiteral(KX_SHIPPED_LANGUAGE_DIR), language));
        QCOMPARE(language, QStringLiteral("Italiano"));
        // Set_Lang re-texts the items without changing which item is selected.
        m_dlg->Set_Lang();
        open();
        const auto items = [](QComboBox* c) {
            QStringList out;
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
            return out;
        };
        QCOMPARE(items(network), QStringList({"Privata", "Pubblica"}));
        QCOMPARE(items(parity), QStringList({"Nessuna", "Dispari", "Pari"}));
        QCOMPARE(items(stopBits), QStringList({"1 bit di stop", "2 bit di stop"}));
        QCOMPARE(network->currentText(), QStringLiteral("Pubblica"));
        QCOMPARE(parity->currentText(), QStringLiteral("Pari"));
        // Saved in Italian without a change: the same bytes.
        QTest::mouseClick(w<QPushButton>("Btn_OK"), Qt::LeftButton);
        QVERIFY(m_boxes->boxes.isEmpty());
        // Saving in Italian without a change writes the same bytes as the English save.
        QCOMPARE(readAll(file()), english);

        // A choice made in Italian is stored as the value, not as its text.
        open();
        network->setCurrentIndex(0);
        QTest::mouseClick(w<QPushButton>("Btn_OK"), Qt::LeftButton);
        QVERIFY(readAll(file()).contains("<LoRaWAN_Network_Type>Private</LoRaWAN_Network_Type>"));

        // Back to English while open: the choices stay and nothing counts as edited.
        open();
        // The catalogue is restored while the dialog is open. The choices must survive the
        // re-text, and nothing may count as edited, so Cancel closes without a question.
        texts = keep;
        m_dlg->Set_Lang();
        QCOMPARE(network->currentText(), QStringLiteral("Private"));
        // Parity index 2, saved earlier as 2, is shown in English as EVEN.
        QCOMPARE(parity->currentText(), QStringLiteral("EVEN"));
        QVERIFY(!m_dlg->isChanged());
        QTest::mouseClick(w<QPushButton>("Btn_Cancel"), Qt::LeftButton);
        QVERIFY(m_boxes->boxes.isEmpty());
        QVERIFY(!m_dlg->isVisible());
    }

    // Entries 407, 406 and 1336 hold the device-name label, the first panel's caption and the
    // Cancel question. After Set_Lang, the panel keeps its numbering prefix, and a panel whose
    // entry was not changed keeps its text. The new question text appears on Cancel; the answer No
    // keeps the dialog open.
    void languageChangeRetextsPanelCaptions()
    {
        Catalogue& texts = appState().catalogue;
        const Catalogue keep = texts;
        texts.setText(407, QStringLiteral("Nome dispositivo"));
        texts.setText(406, QStringLiteral("Connessione Ethernet"));
        texts.setText(1336, QStringLiteral("Uscire senza salvare?"));
        m_dlg->Set_Lang();
        QCOMPARE(w<QLabel>("L_EthConn_Device_Name")->text(), QStringLiteral("Nome dispositivo"));
        QCOMPARE(w<CategoryPanel>("CP_Ethernet_Connection")->caption(), QStringLiteral("1. Connessione Ethernet"));
        QCOMPARE(w<CategoryPanel>("CP_Ethernet")->caption(), QStringLiteral("4. Ethernet"));
        open();
        w<QLineEdit>("E_Ethernet_IP1")->setText(QStringLiteral("1"));
        m_boxes->answers << MessageService::Answer::No;
        QTest::mouseClick(w<QPushButton>("Btn_Cancel"), Qt::LeftButton);
        QCOMPARE(m_boxes->lastText(), QStringLiteral("Uscire senza salvare?"));
        texts = keep;
    }
};

QTEST_MAIN(TestTFParGen)
#include "tst_tfpargen.moc"
