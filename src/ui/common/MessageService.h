#pragma once

#include <QString>

class QWidget;

// Every message box and question of the program goes through here, so that
// tests can replace the boxes with a recorder and never block on a modal box.
class MessageService {
public:
    enum class Kind { Error, Warning, Information, Question };
    enum class Answer { Ok, Yes, No, Cancel };

    virtual ~MessageService() = default;
    // Shows a box with one OK button (Error, Warning, Information).
    virtual void show(QWidget* parent, Kind kind, const QString& text) = 0;
    // Asks a question with Yes and No (or Yes, No and Cancel); returns the answer.
    // Enter alone answers No (Cancel): the questions guard against losing data.
    virtual Answer ask(QWidget* parent, const QString& text, bool withCancel = false) = 0;
    // Asks for a line of text, starting from `value`; false when cancelled.
    virtual bool askText(QWidget* parent, const QString& prompt, QString& value) = 0;
};

// The service in use; the real boxes unless a test installed another one.
MessageService& messages();
// Installs `service` (not owned); nullptr restores the real boxes.
void setMessageService(MessageService* service);

// Shorthands used by the windows.
inline void showError(QWidget* parent, const QString& text)
{
    messages().show(parent, MessageService::Kind::Error, text);
}
inline void showWarning(QWidget* parent, const QString& text)
{
    messages().show(parent, MessageService::Kind::Warning, text);
}
inline void showInformation(QWidget* parent, const QString& text)
{
    messages().show(parent, MessageService::Kind::Information, text);
}
inline bool askYesNo(QWidget* parent, const QString& text)
{
    return messages().ask(parent, text) == MessageService::Answer::Yes;
}
