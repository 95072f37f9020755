#pragma once

#include <QWidget>

class QToolButton;

// A panel with a caption bar that folds it to the bar and back. Its height is
// the bar plus the content height set by its owner.
class CategoryPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 24;

    explicit CategoryPanel(const QString& objectName, QWidget* parent = nullptr);

    // Holds the panel's fields; children are placed by the owner.
    QWidget* content() const { return m_content; }
    QToolButton* header() const { return m_header; }

    QString caption() const;
    void setCaption(const QString& text);

    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);

    // Height of the unfolded panel: bar plus content.
    int expandedHeight() const { return kHeaderHeight + m_contentHeight; }
    void setContentHeight(int height);

signals:
    void heightChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyHeight();

    QToolButton* m_header;
    QWidget* m_content;
    int m_contentHeight = 0;
    bool m_collapsed = false;
};
