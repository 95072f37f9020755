#pragma once

#include "ui/common/Translatable.h"

#include <QList>
#include <QWidget>

class QDialog;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class TFNew_Project;
class TFOpenConf;

// The main window: four numbered steps and three corner buttons. Creating it
// runs the whole start-up for the program folder `exePath`.
//
// The dialogs it opens are created after it (see main.cpp) and handed over
// with the set...Dialog() calls; each one that implements Translatable is also
// re-texted by Change_Language, in the order in which it was handed over.
class TFTessaroneFirmWare : public QWidget, public Translatable {
    Q_OBJECT
public:
    explicit TFTessaroneFirmWare(const QString& exePath, QWidget* parent = nullptr);

    void setNewProjectDialog(TFNew_Project* dialog);
    void setOpenConfDialog(TFOpenConf* dialog);
    void setParGenDialog(QDialog* dialog);  // step 2
    void setLoRaWANDialog(QDialog* dialog); // step 3
    void setBootDialog(QDialog* dialog);    // shown by Update_Device
    void setAboutDialog(QDialog* dialog);   // Btn_Info
    void setOptionsDialog(QDialog* dialog); // Btn_Opz; the options dialog switches Timer_Update and the language
    QDialog* bootDialog() const { return m_boot; }

    // A window with catalogue texts that is no dialog of ours (or not handed over above).
    void registerTranslatable(Translatable* window);

    void Set_Lang() override;
    // Re-texts every window after the catalogue was reloaded.
    void Change_Language();

    void Btn_Click(QObject* sender);
    void Create_New_Project();
    void Open_Project();
    void Save_Setting();
    void Update_Device();

    // Timer_Update runs while both internet flags are set.
    QTimer* timerUpdate() const { return m_timerUpdate; }
    void Apply_Timer_State();
    // Shows LL_Update with a link to the download page, or hides it.
    void Show_Update_Link(bool newerVersion);

public slots:
    // Periodic version check: first 60 s after start, then every two hours.
    void Timer_UpdateTimer();
    void L_TarvexClick();
    void LL_UpdateLinkClick(const QString& link);

protected:
    void closeEvent(QCloseEvent* event) override; // FormClose

private:
    void layOut();
    void addDialog(QDialog*& slot, QDialog* dialog);
    QPushButton* makeStepButton(const char* name);
    QLabel* makeLabel(const char* name);

    QLabel* m_swCode;
    QLabel* m_swDesc;
    QLabel* m_llUpdate;
    QPushButton* m_btnInfo;
    QPushButton* m_btnOpz;
    QPushButton* m_btnClose;
    QLabel* m_begin;
    QFrame* m_shape2;
    QLabel* m_nameConf;
    QLabel* m_nameConfL2;
    QList<QLabel*> m_steps; // L_Step_1 .. L_Step_8
    QPushButton* m_btnNew;
    QPushButton* m_btnOpen;
    QPushButton* m_btnPrmGen;
    QPushButton* m_btnLoRaWAN;
    QPushButton* m_btnCreateBin;
    QFrame* m_shape1;
    QLabel* m_tarvex;
    QTimer* m_timerUpdate;

    TFNew_Project* m_newProject = nullptr;
    TFOpenConf* m_openConf = nullptr;
    QDialog* m_parGen = nullptr;
    QDialog* m_loRaWAN = nullptr;
    QDialog* m_boot = nullptr;
    QDialog* m_about = nullptr;
    QDialog* m_options = nullptr;
    QList<Translatable*> m_translatables;
};
