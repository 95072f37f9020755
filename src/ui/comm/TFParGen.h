#pragma once

#include "core/comm/ParGenForm.h"
#include "core/projects/FileStamp.h"
#include "ui/common/Translatable.h"

#include <QDialog>
#include <QHash>
#include <QList>

#include <array>

class CategoryPanel;
class CategoryPanelGroup;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QWheelEvent;
class TitlePanel;

// "Set Communication": the gateway's Ethernet, LoRaWAN and serial settings of
// the open project, kept in its ParGen.xml. Created once, reloaded on every
// showing, written only on OK.
class TFParGen : public QDialog, public Translatable {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 460;
    static constexpr int kClientHeight = 700;
    static constexpr int kRowPitch = 28;

    explicit TFParGen(QWidget* parent = nullptr);

    void Set_Lang() override;

    bool isChanged() const { return Is_Change; }
    const ParGenForm& form() const { return m_form; }

public slots:
    void Btn_OKClick();
    void Btn_CancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One line of a panel: its caption and the widgets beside it. `field`
    // names the model field whose shown state the row follows.
    struct Row {
        QLabel* label = nullptr;
        QList<QWidget*> widgets;
        QString field;
        bool alwaysHidden = false;
    };

    void FormCreate();
    void FormShow();
    void centreOnScreen();
    void Order_TAB_Panels();
    void Order_TAB_Panels_48R21();
    void Move_GroupBoxs();
    void RePosition_Objects_48R21();
    void RePosition_Object_Ethernet_Connection();
    void RePosition_Object_LoRaWAN();
    void RePosition_Object_Serial();
    void RePosition_Object_Ethernet();
    void On_Change(QWidget* sender);
    void On_Click(QWidget* sender);
    bool KeyPress(QLineEdit* sender, QKeyEvent* event);
    bool OnKeyPress(QLineEdit* sender, QKeyEvent* event);
    bool FormMouseWheel(QWheelEvent* event);

    // Building the panels.
    void buildEthernetConnection();
    void buildLoRaWAN();
    void buildSerial();
    void buildEthernet();
    QWidget* makeField(const FormField& field, QWidget* parent);
    QLabel* makeLabel(const QString& name, QWidget* parent);
    Row fieldRow(CategoryPanel* panel, const char* field, const QString& label);
    Row octetRow(CategoryPanel* panel, const std::array<const char*, 4>& fields, QWidget* lead);
    void layoutRows(CategoryPanel* panel, const QList<Row>& rows);
    void fitCaption(QWidget* w);
    void setBoxCaption(QCheckBox* box, const QString& caption);
    void setPanelCaptions();
    // Takes the user to the field a failed check names; a field that DHCP
    // keeps disabled has its row marked instead of the focus.
    void goToField(const QString& name);
    void markRow(const QString& field, bool on);

    // Model <-> widgets.
    void pushField(const FormField& field);
    void pushAll();
    void pullField(QWidget* sender);
    void applyStates();

    ParGenForm m_form;
    // ParGen.xml as this showing loaded it, to notice another writer before OK.
    FileStamp m_loaded;
    bool Is_Change = false;
    bool m_pushing = false;

    TitlePanel* m_title = nullptr;
    CategoryPanelGroup* m_group = nullptr;
    CategoryPanel* CP_Ethernet_Connection = nullptr;
    CategoryPanel* CP_LoRaWAN = nullptr;
    CategoryPanel* CP_Serial = nullptr;
    CategoryPanel* CP_Ethernet = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

    QHash<QString, QWidget*> m_fields;
    QHash<QString, QLabel*> m_labels;
    QList<QLineEdit*> m_hexFields;
    QList<Row> m_ethConnRows, m_loraRows, m_serialRows, m_ethernetRows;
    QString m_markedField;
};
