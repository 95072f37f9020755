#pragma once

#include "ui/common/MessageService.h"

#include <QList>
#include <QString>
#include <QStringList>

// Stands in for the message boxes in tests: records every box and answers
// questions from a queue (Yes when the queue is empty). Installs itself while alive.
class MessageRecorder final : public MessageService {
public:
    struct Box {
        Kind kind;
        QString text;
    };

    MessageRecorder() { setMessageService(this); }
    ~MessageRecorder() override { setMessageService(nullptr); }

    void show(QWidget*, Kind kind, const QString& text) override { boxes.append({kind, text}); }
    Answer ask(QWidget*, const QString& text, bool) override
    {
        boxes.append({Kind::Question, text});
        return answers.isEmpty() ? Answer::Yes : answers.takeFirst();
    }

    // Text questions take their answers from `texts`; cancelled when it is empty.
    bool askText(QWidget*, const QString& prompt, QString& value) override
    {
        boxes.append({Kind::Question, prompt});
        if (texts.isEmpty())
            return false;
        value = texts.takeFirst();
        return true;
    }

    QString lastText() const { return boxes.isEmpty() ? QString() : boxes.last().text; }
    void clear() { boxes.clear(); }

    QList<Box> boxes;
    QList<Answer> answers;
    QStringList texts;
};
