#pragma once

#include <QList>
#include <QScrollArea>

class CategoryPanel;

// Category panels stacked one below the other in a vertically scrolling area.
class CategoryPanelGroup : public QScrollArea {
    Q_OBJECT
public:
    explicit CategoryPanelGroup(const QString& objectName, QWidget* parent = nullptr);

    // The panel is owned by the group; it stays hidden until shown.
    void addPanel(CategoryPanel* panel);
    const QList<CategoryPanel*>& panels() const { return m_panels; }
    // Puts the shown panels one directly below the other, in their order.
    void restack();
    // Sets the order in which the shown panels are stacked.
    void setOrder(const QList<CategoryPanel*>& order);
    // Unfolds the panel that holds `w` and scrolls until `w` is in view.
    void bringIntoView(QWidget* w);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_stack;
    QList<CategoryPanel*> m_panels;
};
