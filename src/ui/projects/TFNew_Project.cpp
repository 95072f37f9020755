#include "ui/projects/TFNew_Project.h"

#include "core/app/AppState.h"
#include "core/projects/Projects.h"
#include "ui/common/FitToTexts.h"
#include "ui/common/MessageService.h"
#include "ui/common/TitlePanel.h"
#include "ui/common/WidgetSetup.h"
#include "ui/projects/ProjectDialogFrame.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {
// Catalogue entries of the window.
namespace NewProjectText {
constexpr int kCaptions = 100; // title, description, field label, OK, Cancel
constexpr int kHints = 108;    // field, OK, Cancel
} // namespace NewProjectText
} // namespace

TFNew_Project::TFNew_Project(QWidget* parent)
    : QDialog(parent, kFixedDialogFlags)
    , m_title(new TitlePanel(this))
    , m_label1(new QLabel(this))
    , m_name(new QLineEdit(this))
    , m_ok(new QPushButton(this))
    , m_cancel(new QPushButton(this))
{
    setObjectName(QStringLiteral("TFNew_Project"));
    m_name->setObjectName(QStringLiteral("E_New_Proj"));

    // Enter in the name field is OK and nothing else: no button may take it as
    // the dialog's default as well, or one key press would act twice.
    for (QPushButton* b : {m_ok, m_cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(m_name, &QLineEdit::returnPressed, this, &TFNew_Project::Btn_OKClick);
    connect(m_ok, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    frame().layOut(false);

    setFixedSize(331, 162);
    Set_Lang();
}

void TFNew_Project::Set_Lang()
{
    frame().setTexts(NewProjectText::kCaptions, NewProjectText::kHints);
    fitToTexts(this);
}

ProjectDialogFrame TFNew_Project::frame() { return {this, m_title, m_label1, m_name, m_ok, m_cancel}; }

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
    QString reason;
    const CheckFailure failure = Create_Project(appState(), m_name->text(), &reason);
    if (failure.entry >= 0) {
        showError(this, projectFailureText(failure, m_name->text(), reason));
        // The user corrects the name where it stands.
        m_name->setFocus();
        return;
    }
    accept();
}
