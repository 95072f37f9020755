#pragma once

#include "core/lorawan/rules/RuleLayout.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// One device's rules copied to other devices: which device, the mode, where the copies
// begin and how far apart they lie, and a preview of each target's bytes and
// every overlap before anything changes. Works on a copy of the list; the
// editor takes plan().result on OK.
class TFRulesApply : public QDialog {
    Q_OBJECT
public:
    TFRulesApply(const LoRaDeviceList& current, int templateSlot, const QList<int>& targets, int diagnosticFirst,
                 int diagnosticCount, QWidget* parent = nullptr);

    const RuleLayoutPlan& plan() const { return m_plan; }

    // Lays the rules out again after any change of mode, position or stride.
    void refresh();

private:
    LoRaDeviceList m_current;
    RuleLayoutRequest m_request;
    int m_diagnosticFirst = 0;
    int m_diagnosticCount = 0;
    RuleLayoutPlan m_plan;

    QLabel* L_Template = nullptr;
    QComboBox* CB_Template = nullptr; // the devices with rules; data: the slot
    QComboBox* CB_Mode = nullptr;
    QLineEdit* E_First_Position = nullptr;
    QLineEdit* E_Stride = nullptr;
    QListWidget* LB_Preview = nullptr;
    QLabel* L_Summary = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};
