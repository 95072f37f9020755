/*
 * Routes all of the program's message boxes through one replaceable MessageService. messages()
 * hands out the current service, which by default is the QMessageBox and QInputDialog
 * implementation below; setMessageService swaps it. Every box is titled with the application's
 * display name, shows plain text, and has its button texts read from the catalogue in the current
 * language.
 */
#include "ui/common/MessageService.h"
#include "ui/common/CatalogueText.h"

#include "core/app/AppState.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
// Buttons of the boxes, in the language of the program rather than of the system.
constexpr int kOkText = 5454;
constexpr int kCancelText = 5455;
constexpr int kYesText = 5456;
constexpr int kNoText = 5457;

void nameButtons(QMessageBox& box)
{
    // One table serves every kind of box: box.button returns null for a button the box lacks, so
    // only the buttons it has are renamed.
    const std::pair<QMessageBox::StandardButton, int> texts[] = {{QMessageBox::Ok, kOkText},
                                                                 {QMessageBox::Cancel, kCancelText},
                                                                 {QMessageBox::Yes, kYesText},
                                                                 {QMessageBox::No, kNoText}};
    for (const auto& [which, entry] : texts)
        if (QAbstractButton* b = box.button(which))
            b->setText(catalogueText(entry));
}

QMessageBox::Icon iconOf(MessageService::Kind kind)
{
    switch (kind) {
    case MessageService::Kind::Error: return QMessageBox::Critical;
    case MessageService::Kind::Warning: return QMessageBox::Warning;
    case MessageService::Kind::Information: return QMessageBox::Information;
    case MessageService::Kind::Question: return QMessageBox::Question;
    }
    // Reached only for a Kind value outside the four handled cases.
    return QMessageBox::NoIcon;
}

class BoxMessageService final : public MessageService {
public:
    void show(QWidget* parent, Kind kind, const QString& text) override
    {
        // An information box offers only Ok and blocks in exec until the user closes it.
        QMessageBox box(iconOf(kind), QApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
        // Texts carry names the user typed: never read as markup.
        box.setTextFormat(Qt::PlainText);
        nameButtons(box);
        box.exec();
    }

    Answer ask(QWidget* parent, const QString& text, bool withCancel) override
    {
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
        if (withCancel)
            buttons |= QMessageBox::Cancel;
        QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), text, buttons, parent);
        box.setTextFormat(Qt::PlainText);
        // The questions lose or send data on Yes: a hasty Enter must not.
        box.setDefaultButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
        nameButtons(box);
        // Any result other than Yes or No, such as Cancel, is reported as Cancel.
        switch (box.exec()) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        default: return Answer::Cancel;
        }
    }

    // value is both the starting text and, only on acceptance, the result; on cancel it is left
    // untouched and false is returned.
    bool askText(QWidget* parent, const QString& prompt, QString& value) override
    {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(QApplication::applicationDisplayName());
        dialog.setLabelText(prompt);
        dialog.setTextValue(value);
        dialog.setOkButtonText(catalogueText(kOkText));
        dialog.setCancelButtonText(catalogueText(kCancelText));
        if (dialog.exec() != QDialog::Accepted)
            return false;
        value = dialog.textValue();
        return true;
    }
};

// The default service lives as long as the program, and g_current points at it until another
// service is installed.
BoxMessageService g_boxes;
MessageService* g_current = &g_boxes;
} // namespace

MessageService& messages() { return *g_current; }

// A null argument restores the default boxes, so g_current is never null when messages()
// dereferences it.
void setMessageService(MessageService* service) { g_current = service ? service : &g_boxes; }
