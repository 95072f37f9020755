#pragma once

#include <QFont>
#include <QHBoxLayout>
#include <QString>
#include <QWidget>

#include <initializer_list>

// A new child widget with the object name the tests and style sheets find it by.
template <typename W>
W* named(QWidget* parent, const char* name)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A row of buttons at the right end, in the given order: the dialogs' OK and
// Cancel (or Cancel and Update). Laid out on `owner` when given.
inline QHBoxLayout* buttonsAtRight(std::initializer_list<QWidget*> buttons, QWidget* owner = nullptr)
{
    auto* row = owner ? new QHBoxLayout(owner) : new QHBoxLayout;
    row->addStretch();
    for (QWidget* b : buttons)
        row->addWidget(b);
    return row;
}

// Shows the widget's text in bold, at `pointSize` points when given.
inline void setBoldFont(QWidget* w, int pointSize = 0)
{
    QFont f = w->font();
    if (pointSize > 0)
        f.setPointSize(pointSize);
    f.setBold(true);
    w->setFont(f);
}

// A dialog of fixed size with a title and a close button, nothing else.
inline constexpr Qt::WindowFlags kFixedDialogFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                                     | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint;
