/*
 * A foldable panel: the header tool button toggles the collapsed state. applyHeight then sizes the
 * panel to the header alone, or to the header plus the content height. heightChanged is emitted
 * only when the height really changes, so an owning group restacks only then. resizeEvent keeps
 * the header across the top and the content below it.
 */
#include "ui/comm/CategoryPanel.h"
#include "ui/common/WidgetSetup.h"

#include <QToolButton>

CategoryPanel::CategoryPanel(const QString& objectName, QWidget* parent)
    : QWidget(parent)
    , m_header(new QToolButton(this))
    , m_content(new QWidget(this))
{
    setObjectName(objectName);
    m_header->setObjectName(objectName + QStringLiteral("_Header"));
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setArrowType(Qt::DownArrow);
    m_header->setAutoRaise(true);
    // Without focus, the header is skipped by Tab and folds only by mouse or through setCollapsed.
    m_header->setFocusPolicy(Qt::NoFocus);
    setBoldFont(m_header);
    m_header->setStyleSheet(QStringLiteral("QToolButton { text-align: left; background: #dde4ee; border: none; }"));
    connect(m_header, &QToolButton::clicked, this, [this] { setCollapsed(!m_collapsed); });
    // Starts unfolded with no content, so its height is 24.
    applyHeight();
}

QString CategoryPanel::caption() const { return m_header->text(); }

void CategoryPanel::setCaption(const QString& text) { m_header->setText(text); }

void CategoryPanel::setCollapsed(bool collapsed)
{
    // Setting the same state again does nothing and emits nothing.
    if (m_collapsed == collapsed)
        return;
    m_collapsed = collapsed;
    m_header->setArrowType(collapsed ? Qt::RightArrow : Qt::DownArrow);
    applyHeight();
}

void CategoryPanel::setContentHeight(int height)
{
    m_contentHeight = height;
    applyHeight();
}

void CategoryPanel::applyHeight()
{
    // Hidden content cannot take clicks or keyboard focus while the panel is folded.
    m_content->setVisible(!m_collapsed);
    const int h = m_collapsed ? kHeaderHeight : expandedHeight();
    if (h != height()) {
        resize(width(), h);
        emit heightChanged();
    }
}

void CategoryPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_header->setGeometry(0, 0, width(), kHeaderHeight);
    // The content keeps its height even while folded; only its visibility changes.
    m_content->setGeometry(0, kHeaderHeight, width(), m_contentHeight);
}
