#pragma once

#include <QString>

struct CheckFailure;

class QDialog;
class QLabel;
class QLayout;
class QPushButton;
class QWidget;
class TitlePanel;

// What the new-configuration and open-configuration dialogs share: the title
// panel on top, a label over the dialog's field, any further rows, and OK and
// Cancel at the bottom right.
struct ProjectDialogFrame {
    QDialog* dialog;
    TitlePanel* title;
    QLabel* label;
    QWidget* field;
    QPushButton* ok;
    QPushButton* cancel;

    // Names the shared parts as both dialogs call them and lays them out.
    // `extraRows` (may be null) goes under the field; a field that grows
    // (`fieldGrows`) takes the room the dialog gains when it is resized.
    void layOut(bool fieldGrows, QLayout* extraRows = nullptr) const;

    // Catalogue entries from `first` on: the window title, the description,
    // the label, OK and Cancel; from `firstTip` on: the tool tips of the field,
    // OK and Cancel.
    void setTexts(int first, int firstTip) const;
};

// The message of a refused new, renamed or copied configuration `name`: the
// catalogue's text, then why (what is wrong with the name, or the system's
// reason when it refused the folder).
QString projectFailureText(const CheckFailure& failure, const QString& name, const QString& reason);
