#include "ui/common/FitToTexts.h"

#include <QLayout>
#include <QWidget>

QSize relayoutForTexts(QWidget* window)
{
    // Widgets on hidden pages (tabs not shown) do not tell their layouts that
    // their texts changed, so every layout is told here.
    for (QLayout* l : window->findChildren<QLayout*>())
        l->invalidate();
    if (QLayout* top = window->layout())
        top->activate();
    return window->sizeHint();
}

void fitToTexts(QWidget* window)
{
    const QSize needed = relayoutForTexts(window);
    if (!needed.isValid())
        return;
    if (window->minimumSize() == window->maximumSize())
        window->setFixedSize(needed.expandedTo(window->minimumSize()));
    else
        window->resize(window->size().expandedTo(needed));
}
