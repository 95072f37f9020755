#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box: product picture, name, description, codes and version, and a
// link to the maker's site. Its texts are fixed English, never translated.
class TFAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFAbout(QWidget* parent = nullptr);

    void Label4Click();

protected:
    void showEvent(QShowEvent* event) override; // FormShow
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* label(const char* name, const QString& text, int x, int y);

    QLabel* m_image2;
    QLabel* m_label2;
    QLabel* m_label4;
    QLabel* m_label9;
    QLabel* m_label10;
    QLabel* m_label12;
};
