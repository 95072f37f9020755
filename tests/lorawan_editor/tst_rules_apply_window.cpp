#include "ActiveWindow.h"
#include "GatewayProject.h"
#include "MessageRecorder.h"

#include "core/common/Paths.h"
#include "core/lorawan/LoRaWANGatewayFile.h"
#include "core/map/DataAreaMap.h"
#include "ui/lorawan/TFLoRaWAN_Gateway.h"
#include "ui/lorawan/TFRulesApply.h"

#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {
TRuleLoRa placed(int port, int position)
{
    TRuleLoRa r = uplinkRule(port);
    r.FPosBit = QString::number(position);
    return r;
}

// Four devices; device 1 writes bytes 100..103 with two uplinks.
struct Project : GatewayProject {
    Project()
    {
        TDeviceLoRa first = abpDevice("0000000000000001", "boiler");
        first.UpLinkRules = {placed(10, 100), placed(11, 102)};
        write({first, abpDevice("0000000000000002", "pump 1"), abpDevice("0000000000000003", "pump 2"),
               abpDevice("0000000000000004", "pump 3")});
    }
};

// Runs `steps` on the apply dialog once it is open; a dialog left open (a
// failed step) is cancelled, so that the test never hangs on it.
void whenApplyOpens(TFLoRaWAN_Gateway& parent, std::function<void(TFRulesApply&)> steps)
{
    QTimer::singleShot(0, &parent, [&parent, steps] {
        auto* dlg = parent.findChild<TFRulesApply*>();
        if (!dlg) {
            QFAIL("no apply dialog");
            return;
        }
        steps(*dlg);
        if (dlg->isVisible())
            dlg->reject();
    });
}

// Selects device rows 2..4 of the table while device 1 stays the one shown.
void selectTargets(TFLoRaWAN_Gateway& dlg)
{
    auto* v = dlg.findChild<QTableView*>("ASG_LoRaWAN_Device_List");
    v->selectionModel()->clearSelection();
    for (int row = 1; row <= 3; ++row)
        v->selectionModel()->select(v->model()->index(row, 2), QItemSelectionModel::Select);
}

QStringList previewLines(TFRulesApply& dlg)
{
    QStringList lines;
    auto* list = dlg.findChild<QListWidget*>("LB_Preview");
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}
} // namespace

class TstRulesApplyWindow : public QObject {
    Q_OBJECT

private slots:
    // The preview shows each target's bytes; OK fills the tables, the editor's
    // OK writes the file, and its map has no overlap.
    void applyToSelectedRows()
    {
        Project p;
        MessageRecorder rec;
        TFLoRaWAN_Gateway dlg;
        showActive(dlg);
        const QByteArray before = p.bytes();
        selectTargets(dlg);
        whenApplyOpens(dlg, [](TFRulesApply& apply) {
            QCOMPARE(apply.findChild<QComboBox*>("CB_Template")->currentData().toInt(), 0);
            QCOMPARE(previewLines(apply),
                     (QStringList{"Device 2: uplink bytes 104-107", "Device 3: uplink bytes 108-111",
                                  "Device 4: uplink bytes 112-115"}));
            auto* ok = apply.findChild<QPushButton*>("Btn_OK");
            QVERIFY(ok->isEnabled());
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        QTest::mouseClick(dlg.findChild<QPushButton*>("Btn_Apply_Rules"), Qt::LeftButton);
        QCOMPARE(p.bytes(), before); // like typed data: nothing written before OK

        QTest::mouseClick(dlg.findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
        QCOMPARE(rec.boxes.size(), 0);
        const LoRaDeviceList read = p.read();
        QCOMPARE(read[3].UpLinkRules.size(), 2);
        QCOMPARE(read[3].UpLinkRules[1].FPosBit, QString("114"));
        QCOMPARE(read[3].UpLinkRules[1].FPort, QString("11"));
        QVERIFY(DataAreaMap::build(read, true, 0).overlaps().isEmpty());
    }

    // Overlaps show before anything changes; an area too small disables OK.
    void previewWarnsAndRefuses()
    {
        Project p;
        MessageRecorder rec;
        TFLoRaWAN_Gateway dlg;
        showActive(dlg);
        selectTargets(dlg);
        whenApplyOpens(dlg, [](TFRulesApply& apply) {
            auto* first = apply.findChild<QLineEdit*>("E_First_Position");
            first->setText("98"); // device 2's copy meets device 1's rules at 100..101
            QVERIFY(previewLines(apply).contains("Device 2, UpLink Rule 2, bytes 100-101: overlaps device 1, "
                                                 "UpLink Rule 1"));
            QVERIFY(apply.findChild<QPushButton*>("Btn_OK")->isEnabled());
            first->setText("1530");
            QVERIFY(!apply.findChild<QPushButton*>("Btn_OK")->isEnabled());
            QCOMPARE(apply.findChild<QLabel*>("L_Summary")->text(),
                     QString("The data area holds the rules of 1 of the 3 devices; nothing was changed."));
        });
        QTest::mouseClick(dlg.findChild<QPushButton*>("Btn_Apply_Rules"), Qt::LeftButton);
        QCOMPARE(p.read()[1].UpLinkRules.size(), 0);
    }
};

QTEST_MAIN(TstRulesApplyWindow)
#include "tst_rules_apply_window.moc"
