/*
 * Builds the white title band of a dialog: a grey, bold 20-point label with the software code,
 * which falls back to kSwCode when the application state has none, above a bold description label
 * that setDescription fills.
 */
#include "ui/common/TitlePanel.h"

#include "core/app/AppState.h"
#include "ui/common/WidgetSetup.h"

#include <QLabel>
#include <QVBoxLayout>

TitlePanel::TitlePanel(QWidget* parent, const QString& objectName)
    : QFrame(parent)
    , m_code(new QLabel(this))
    , m_desc(new QLabel(this))
{
    setObjectName(objectName);
    // Without auto-fill, the white Window colour set in the palette would not be painted behind
    // the labels.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_code->setObjectName(QStringLiteral("L_SW_Code"));
    setBoldFont(m_code, 20);
    m_code->setStyleSheet(QStringLiteral("color: #808080;"));
    m_code->setText(appState().SW_Code.isEmpty() ? QString::fromLatin1(kSwCode) : appState().SW_Code);

    m_desc->setObjectName(QStringLiteral("L_SW_Desc"));
    setBoldFont(m_desc);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(2);
    layout->addWidget(m_code);
    layout->addWidget(m_desc);
}

void TitlePanel::setDescription(const QString& text) { m_desc->setText(text); }
