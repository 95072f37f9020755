/*
 * A scroll area whose inner stack widget holds category panels at absolute positions. restack
 * places the visible panels top to bottom in m_panels order and sets the stack's minimum height to
 * their total, which gives the scroll range. It runs again when a panel's height changes, and
 * through the event filter whenever the stack is resized.
 */
#include "ui/comm/CategoryPanelGroup.h"

#include "ui/comm/CategoryPanel.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

CategoryPanelGroup::CategoryPanelGroup(const QString& objectName, QWidget* parent)
    : QScrollArea(parent)
    , m_stack(new QWidget)
{
    setObjectName(objectName);
    m_stack->setObjectName(objectName + QStringLiteral("_Stack"));
    setWidget(m_stack);
    // With a resizable widget, the stack follows the viewport's width, and its height never drops
    // below the minimum that restack sets.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    verticalScrollBar()->setSingleStep(28);
    m_stack->installEventFilter(this);
}

void CategoryPanelGroup::addPanel(CategoryPanel* panel)
{
    panel->setParent(m_stack);
    panel->hide();
    m_panels.append(panel);
    connect(panel, &CategoryPanel::heightChanged, this, &CategoryPanelGroup::restack);
}

void CategoryPanelGroup::setOrder(const QList<CategoryPanel*>& order)
{
    // The listed panels come first, and the others keep their relative order after them: A, B, C
    // with order C, A becomes C, A, B.
    QList<CategoryPanel*> rest = m_panels;
    for (CategoryPanel* p : order)
        rest.removeOne(p);
    m_panels = order + rest;
    restack();
}

void CategoryPanelGroup::restack()
{
    int top = 0;
    for (CategoryPanel* p : m_panels) {
        // A hidden panel takes no space, so the next shown panel moves up into its place.
        if (p->isHidden())
            continue;
        p->setGeometry(0, top, m_stack->width(), p->height());
        top += p->height();
    }
    m_stack->setMinimumHeight(top);
}

void CategoryPanelGroup::bringIntoView(QWidget* w)
{
    // Every CategoryPanel up the parent chain is unfolded, so w really becomes visible.
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* panel = qobject_cast<CategoryPanel*>(p))
            panel->setCollapsed(false);
    restack();
    // The stack's new height reaches the scroll bar only with the next layout
    // pass; size it now so that the bar already has its range.
    m_stack->resize(viewport()->width(), std::max(m_stack->minimumHeight(), viewport()->height()));
    // Leaves one single step (28 px) of space above or below w.
    ensureWidgetVisible(w, 0, verticalScrollBar()->singleStep());
}

bool CategoryPanelGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_stack && event->type() == QEvent::Resize)
        restack();
    return QScrollArea::eventFilter(watched, event);
}
