/*
 * Picks the cell editor per column through the choices callback. A column with a list gets a
 * non-editable combo box that commits and closes as soon as an item is activated. Any other column
 * gets Qt's default editor, whose line edit is capped by the optional max-length callback.
 * setEditorData and setModelData handle combo boxes themselves and pass every other editor to the
 * base class.
 */
#include "ui/lorawan/ChoiceDelegate.h"
#include "ui/common/WidgetSetup.h"

#include <QComboBox>
#include <QLineEdit>

ChoiceDelegate::ChoiceDelegate(ChoicesOf choices, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_choices(std::move(choices))
{
}

QWidget* ChoiceDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    const QStringList* items = m_choices(index.column());
    if (!items) {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (line && m_maxLengths)
            if (const int most = m_maxLengths(index.column()); most > 0)
                line->setMaxLength(most);
        return editor;
    }
    auto* combo = named<QComboBox>(parent, "CB_Cell_Choice");
    combo->setEditable(false);
    combo->addItems(*items);
    // A choice is final at once, as in a drop-down list.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        // The lambda captures a const this, and commitData and closeEditor are not const signals,
        // so the cast is needed to emit them.
        auto* self = const_cast<ChoiceDelegate*>(this);
        emit self->commitData(combo);
        emit self->closeEditor(combo);
    });
    return combo;
}

void ChoiceDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // A stored value that is not among the choices shows no selection and is
    // kept unless the user picks another.
    combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString(), Qt::MatchExactly));
}

void ChoiceDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // With no selection, as when the stored value was not among the choices, the model keeps its
    // value instead of receiving an empty text.
    if (combo->currentIndex() < 0)
        return;
    model->setData(index, combo->currentText(), Qt::EditRole);
}
