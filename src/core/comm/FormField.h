#pragma once

#include <QString>
#include <QStringList>

// One control of a dialog as the core sees it: what it holds and whether it
// is shown and enabled. Windows bind their widgets to these by objectName.
struct FormField {
    enum class Kind { Text, Check, Choice };

    QString name;
    Kind kind = Kind::Text;

    QString text;         // Text
    bool checked = false; // Check
    QStringList items;    // Choice
    int index = -1;       // Choice: selected position, -1 for none
    int maxLength = 0;    // Text: limit for typing, 0 for none

    bool visible = true;
    bool enabled = true;

    QString selectedText() const { return index >= 0 && index < items.size() ? items.at(index) : QString(); }
    // Selects `position`, or nothing when it is outside the list.
    void select(int position) { index = position >= 0 && position < items.size() ? position : -1; }
    void setItems(const QStringList& list)
    {
        items = list;
        index = -1;
    }
};
