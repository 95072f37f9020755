#pragma once

#include <QObject>

#include <functional>

class QAbstractItemView;

// The spreadsheet keys of an editor table: Delete, copy, paste and undo. Keys
// typed into an open cell editor stay with the editor.
class GridKeys : public QObject {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> clear;
        std::function<void()> copy;
        std::function<void()> paste;
        std::function<void()> undo;
    };

    GridKeys(QAbstractItemView* view, Actions actions);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* m_view;
    Actions m_actions;
};
