#include "ui/common/MessageService.h"

#include <QApplication>
#include <QMessageBox>

namespace {
class BoxMessageService final : public MessageService {
public:
    void show(QWidget* parent, Kind kind, const QString& text) override
    {
        const QString title = QApplication::applicationDisplayName();
        switch (kind) {
        case Kind::Error: QMessageBox::critical(parent, title, text); break;
        case Kind::Warning: QMessageBox::warning(parent, title, text); break;
        case Kind::Information: QMessageBox::information(parent, title, text); break;
        case Kind::Question: {
            QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok, parent);
            box.exec();
            break;
        }
        }
    }

    Answer ask(QWidget* parent, const QString& text, bool withCancel) override
    {
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
        if (withCancel)
            buttons |= QMessageBox::Cancel;
        switch (QMessageBox::question(parent, QApplication::applicationDisplayName(), text, buttons)) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        default: return Answer::Cancel;
        }
    }
};

BoxMessageService g_boxes;
MessageService* g_current = &g_boxes;
} // namespace

MessageService& messages() { return *g_current; }

void setMessageService(MessageService* service) { g_current = service ? service : &g_boxes; }
