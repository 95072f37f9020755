/*
 * Filters the key events of one item view and runs the matching action: Delete (the standard
 * sequence or a bare Delete key), copy, paste or undo. On ShortcutOverride it only accepts the
 * event, and the following KeyPress runs the action. Keys with no matching action, or with an
 * empty action, pass on unchanged.
 */
#include "ui/lorawan/GridKeys.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QKeySequence>

GridKeys::GridKeys(QAbstractItemView* view, Actions actions)
    : QObject(view)
    , m_view(view)
    , m_actions(std::move(actions))
{
    view->installEventFilter(this);
}

bool GridKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const std::function<void()>* action = nullptr;
    if (key->matches(QKeySequence::Delete) || (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier))
        action = &m_actions.clear;
    else if (key->matches(QKeySequence::Copy))
        action = &m_actions.copy;
    else if (key->matches(QKeySequence::Paste))
        action = &m_actions.paste;
    else if (key->matches(QKeySequence::Undo))
        action = &m_actions.undo;
    if (!action || !*action)
        return false;
    // Claim the key before any shortcut of the window sees it.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    (*action)();
    return true;
}
