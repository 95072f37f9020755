#pragma once

#include "ui/common/Translatable.h"
#include "ui/projects/ProjectDialogFrame.h"

#include <QDialog>
#include <QStringList>

struct CheckFailure;
class QLabel;
class QListWidget;
class QPushButton;
class TitlePanel;

// Step 1, open configuration: lists the configuration folders each time it is
// shown and preselects the open one. The main window opens Name_Conf on OK.
class TFOpenConf : public QDialog, public Translatable {
    Q_OBJECT
public:
    explicit TFOpenConf(QWidget* parent = nullptr);
    void Set_Lang() override;

    void Load_Existing_Configuration();
    int Search_Open_Conf(const QString& snc) const;

    // Rename, duplicate and delete of the selected configuration, each asking
    // what it needs through the message service.
    void Btn_RenameClick();
    void Btn_DuplicateClick();
    void Btn_DeleteClick();

    QStringList SL;    // configuration names, in list order
    QString Name_Conf; // the name chosen; empty when the list is empty

protected:
    void showEvent(QShowEvent* event) override; // FormShow

private:
    void ListBox1Click(int row);
    // Lists the configurations again and selects `name`.
    void reload(const QString& name);
    // After a rename, duplicate or delete: its fault shown, or the list
    // reloaded with `select` selected.
    void applyChange(const CheckFailure& failure, const QString& select, const QString& reason = {});
    ProjectDialogFrame frame();
    QString selectedName() const;
    // Asks for a new name of the selected configuration and hands it to
    // `change` until it succeeds; a refused name is shown and asked again,
    // starting from what was typed. Stops when the question is cancelled.
    using NameChange = CheckFailure (*)(const QString& from, const QString& to, QString* reason);
    void askNewName(NameChange change, bool sameNameIsNoChange);

    TitlePanel* m_title;
    QLabel* m_label1;
    QListWidget* m_list;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_rename;
    QPushButton* m_duplicate;
    QPushButton* m_delete;
};
