#pragma once

#include "core/lorawan/bulk/DeviceImport.h"

#include <QDialog>
#include <QMap>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

// Import of a device file into the editor's list: the file's columns matched
// to fields, defaults, the mode, and a preview of every row with its problems.
// Works on a copy of the list; the editor takes plan().result on OK.
class TFDeviceImport : public QDialog {
    Q_OBJECT
public:
    // `sourceFile`, when given, is read again in the character set chosen.
    TFDeviceImport(const LoRaDeviceList& current, const DeviceSheet& sheet, QWidget* parent = nullptr,
                   const QString& sourceFile = {});

    const ImportPlan& plan() const { return m_plan; }

    // Replans after any change of mapping, defaults, mode or the leave-out box.
    void refresh();
    void Btn_OKClick();

private:
    void buildMapping();
    void rereadSource();
    void buildDefaults();
    void showPreview();
    // Marks the columns that fill one field between them; true when there are any.
    bool markFieldsMappedTwice();
    ImportMode mode() const;

    LoRaDeviceList m_current;
    DeviceSheet m_sheet;
    ImportRequest m_request;
    ImportPlan m_plan;
    QString m_sourceFile;

    QTableWidget* Grid_Mapping = nullptr;
    QTableWidget* Grid_Defaults = nullptr;
    QGroupBox* GB_Mode = nullptr;
    QRadioButton* RB_Append = nullptr;
    QRadioButton* RB_Update = nullptr;
    QRadioButton* RB_Replace = nullptr;
    QCheckBox* CB_SkipBad = nullptr;
    QTableWidget* Grid_Preview = nullptr;
    QLabel* L_Summary = nullptr;
    QComboBox* CB_Encoding = nullptr;
    QLabel* L_Encoding = nullptr;
    QLineEdit* ED_AddressFrom = nullptr;
    QLabel* L_Unused = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QList<QComboBox*> m_fieldChoices;             // per file column
    QMap<DeviceField, QLineEdit*> m_defaultEdits; // per field that takes a default
};
