/*
 * Lays out the configuration dialogs and sets their texts from the widgets a dialog hands over in
 * a ProjectDialogFrame, and composes the message for a refused configuration name. A dialog calls
 * layOut once when it is built, and setTexts each time its language changes.
 */
#include "ui/projects/ProjectDialogFrame.h"

#include "core/app/AppState.h"
#include "core/projects/ProjectNames.h"
#include "core/projects/Projects.h"
#include "ui/common/TitlePanel.h"
#include "ui/common/WidgetSetup.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void ProjectDialogFrame::layOut(bool fieldGrows, QLayout* extraRows) const
{
    label->setObjectName(QStringLiteral("Label1"));
    ok->setObjectName(QStringLiteral("Btn_OK"));
    cancel->setObjectName(QStringLiteral("Btn_Cancel"));

    // With fieldGrows, the field's row and the body both get stretch 1, so the field takes the
    // height a resized dialog gains; otherwise the stretch added below takes that height.
    const int stretch = fieldGrows ? 1 : 0;
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 4);
    body->addWidget(label);
    body->addWidget(field, stretch);
    if (extraRows)
        body->addLayout(extraRows);

    QHBoxLayout* buttons = buttonsAtRight({ok, cancel});
    buttons->setContentsMargins(12, 4, 12, 8);

    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(title);
    outer->addLayout(body, stretch);
    // A field of fixed height leaves the room between it and the buttons.
    if (!fieldGrows)
        outer->addStretch();
    outer->addLayout(buttons);
}

void ProjectDialogFrame::setTexts(int first, int firstTip) const
{
    // Entries are consecutive: with first 100 and firstTip 108, the title is 100, the description
    // 101, the label 102, OK 103 and Cancel 104, and the tips of the field, OK and Cancel are 108,
    // 109 and 110.
    const Catalogue& texts = appState().catalogue;
    dialog->setWindowTitle(texts.text(first));
    title->setDescription(texts.text(first + 1));
    label->setText(texts.text(first + 2));
    ok->setText(texts.text(first + 3));
    cancel->setText(texts.text(first + 4));
    field->setToolTip(texts.text(firstTip));
    ok->setToolTip(texts.text(firstTip + 1));
    cancel->setToolTip(texts.text(firstTip + 2));
}

QString projectFailureText(const CheckFailure& failure, const QString& name, const QString& reason)
{
    const Catalogue& texts = appState().catalogue;
    QString text = texts.format(failure);
    // A reason from the system comes first. The name itself is examined only when there is no
    // reason and the entry is about an invalid or empty name, and a negative result from
    // projectNameProblem adds nothing.
    QString why = reason;
    if (why.isEmpty() && (failure.entry == kErrNameNotValid || failure.entry == kErrNameEmpty)) {
        if (const int problem = projectNameProblem(name); problem >= 0)
            why = texts.text(problem);
    }
    if (!why.isEmpty())
        text += QStringLiteral("\n\n") + why;
    return text;
}
