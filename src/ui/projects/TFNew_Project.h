#pragma once

#include "ui/common/Translatable.h"
#include "ui/projects/ProjectDialogFrame.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TitlePanel;

// Step 1, new configuration: asks for a name and, on OK, creates and opens it.
class TFNew_Project : public QDialog, public Translatable {
    Q_OBJECT
public:
    explicit TFNew_Project(QWidget* parent = nullptr);
    void Set_Lang() override;
    // Creates the configuration, or shows why not and stays open.
    void Btn_OKClick();

protected:
    void showEvent(QShowEvent* event) override; // FormShow

private:
    ProjectDialogFrame frame();

    TitlePanel* m_title;
    QLabel* m_label1;
    QLineEdit* m_name;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
