#pragma once

#include <QFrame>

class QLabel;

// The band at the top of every dialog: the software code in large grey type
// (L_SW_Code) and a bold description line (L_SW_Desc).
class TitlePanel : public QFrame {
    Q_OBJECT
public:
    explicit TitlePanel(QWidget* parent = nullptr, const QString& objectName = QStringLiteral("P_Title"));

    QLabel* codeLabel() const { return m_code; }
    QLabel* descLabel() const { return m_desc; }
    void setDescription(const QString& text);

private:
    QLabel* m_code;
    QLabel* m_desc;
};
