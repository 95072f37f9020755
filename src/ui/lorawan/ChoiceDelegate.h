#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

// Cells whose column has a list of choices are edited with a drop-down that
// allows only those choices; other cells keep the default editor.
class ChoiceDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Returns the choices of a column, or nullptr for a free text column.
    using ChoicesOf = std::function<const QStringList*(int col)>;

    explicit ChoiceDelegate(ChoicesOf choices, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    ChoicesOf m_choices;
};
