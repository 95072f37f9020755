#include "ui/projects/TFNew_Project.h"

#include "core/app/AppState.h"
#include "core/projects/Projects.h"
#include "ui/common/FitToTexts.h"
#include "ui/common/MessageService.h"
#include "ui/common/TitlePanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
QString txt(int entry) { return appState().catalogue.text(entry); }
} // namespace

TFNew_Project::TFNew_Project(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint
                          | Qt::MSWindowsFixedSizeDialogHint)
    , m_title(new TitlePanel(this))
    , m_label1(new QLabel(this))
    , m_name(new QLineEdit(this))
    , m_ok(new QPushButton(this))
    , m_cancel(new QPushButton(this))
{
    setObjectName(QStringLiteral("TFNew_Project"));
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_name->setObjectName(QStringLiteral("E_New_Proj"));
    m_ok->setObjectName(QStringLiteral("Btn_OK"));
    m_cancel->setObjectName(QStringLiteral("Btn_Cancel"));

    // Enter in the name field is OK and nothing else: no button may take it as
    // the dialog's default as well, or one key press would act twice.
    for (QPushButton* b : {m_ok, m_cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(m_name, &QLineEdit::returnPressed, this, &TFNew_Project::Btn_OKClick);
    connect(m_ok, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 4);
    body->addWidget(m_label1);
    body->addWidget(m_name);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 4, 12, 8);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_title);
    outer->addLayout(body);
    outer->addStretch();
    outer->addLayout(buttons);

    setFixedSize(331, 162);
    Set_Lang();
}

void TFNew_Project::Set_Lang()
{
    setWindowTitle(txt(100));
    m_title->setDescription(txt(101));
    m_label1->setText(txt(102));
    m_ok->setText(txt(103));
    m_cancel->setText(txt(104));
    m_name->setToolTip(txt(108));
    m_ok->setToolTip(txt(109));
    m_cancel->setToolTip(txt(110));
    fitToTexts(this);
}

void TFNew_Project::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restored from minimised: keep what was typed.
    if (event->spontaneous())
        return;
    m_name->clear();
    m_name->setFocus();
}

void TFNew_Project::Btn_OKClick()
{
    const CheckFailure failure = Create_Project(appState(), m_name->text());
    if (failure.entry >= 0) {
        showError(this, appState().catalogue.format(failure));
        return;
    }
    accept();
}
