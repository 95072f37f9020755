#pragma once

#include "ui/common/Translatable.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class TitlePanel;

// Software options: the interface language, internet access with the version
// check, and two table options. The choices become settings only on OK; a
// language picked here is in force at once for the rest of the run.
class TFSoftOptions : public QDialog, public Translatable {
    Q_OBJECT
public:
    explicit TFSoftOptions(QWidget* parent = nullptr);

    // The main window's version-check timer, switched on or off by OK.
    void setUpdateTimer(QTimer* timer) { m_timer = timer; }

    void Set_Lang() override;
    void Create_Lang_List();
    void Update_Lang_Page(int Num_Page);
    void LangClick(QObject* Sender);
    void Btn_NextClick(QObject* Sender);
    void Update_CheckBox();
    void CB_En_ConClick();
    void Btn_Check_UpdateClick();
    void LL_Check_UpdateLinkClick(const QString& Link);
    void Btn_OKClick();

    int Show_Page = 1;
    QStringList SL_Languages; // file names of the language files, sorted
    QString Language_In_Use;  // becomes Language on OK

signals:
    // A language was picked and the catalogue reloaded: every window must re-text.
    void languageChanged();

protected:
    void showEvent(QShowEvent* event) override; // FormShow
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeLanguagePage();
    QWidget* makeConnectionPage();
    QWidget* makeSettingsPage();
    int pageCount() const;
    void showSelectedLanguage();

    TitlePanel* m_title;
    QTabWidget* m_pages;
    QWidget* m_tsLanguage;
    QWidget* m_tsConOptions;
    QWidget* m_tsSoftSettings;
    QLabel* m_selLang;
    QLabel* m_pageLang;
    QPushButton* m_prev;
    QPushButton* m_next;
    QLabel* m_images[6];
    QLabel* m_names[6];
    QCheckBox* m_enCon;
    QCheckBox* m_update;
    QPushButton* m_checkUpdate;
    QLabel* m_checkUpdateLink;
    QCheckBox* m_jumpTable;
    QCheckBox* m_autoSize;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPointer<QTimer> m_timer;
};
