#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

// Cells whose column has a list of choices are edited with a drop-down that
// allows only those choices; other cells keep the default editor, limited to
// the length the column's field can hold.
class ChoiceDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Returns the choices of a column, or nullptr for a free text column.
    using ChoicesOf = std::function<const QStringList*(int col)>;

    // The most characters a free text column holds, 0 for no limit.
    using MaxLengthOf = std::function<int(int col)>;

    explicit ChoiceDelegate(ChoicesOf choices, QObject* parent = nullptr);
    void setMaxLengths(MaxLengthOf maxLengths) { m_maxLengths = std::move(maxLengths); }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    ChoicesOf m_choices;
    MaxLengthOf m_maxLengths;
};
