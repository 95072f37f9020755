/*
 * Lets the user pick a configuration from the folders under the projects path, and rename,
 * duplicate or delete one in place. Each non-spontaneous showing reloads SL and the list from disk
 * and selects the open configuration. Selecting a row sets Name_Conf, which the caller reads after
 * accept. Every change that succeeds reloads through the same path, so the list rows and SL keep
 * the same order and row i shows SL[i].
 */
#include "ui/projects/TFOpenConf.h"
#include "ui/common/CatalogueText.h"
#include "ui/common/WindowSize.h"

#include "core/app/AppState.h"
#include "core/projects/ProjectManagement.h"
#include "core/projects/Projects.h"
#include "ui/common/FitToTexts.h"
#include "ui/common/MessageService.h"
#include "ui/common/TitlePanel.h"
#include "ui/projects/ProjectDialogFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>

namespace {
// Catalogue entries of the window.
namespace OpenConfText {
constexpr int kCaptions = 200; // title, description, list label, OK, Cancel
constexpr int kHints = 205;    // list, OK, Cancel
constexpr int kRename = 5516;
constexpr int kDuplicate = 5517;
constexpr int kDelete = 5518;
constexpr int kRenameHint = 5519;
constexpr int kDuplicateHint = 5520;
constexpr int kDeleteHint = 5521;
constexpr int kAskName = 5522;
constexpr int kAskMoveToTrash = 5523; // the name follows
} // namespace OpenConfText
} // namespace

TFOpenConf::TFOpenConf(QWidget* parent)
    : QDialog(parent)
    , m_title(new TitlePanel(this))
    , m_label1(new QLabel(this))
    , m_list(new QListWidget(this))
    , m_ok(new QPushButton(this))
    , m_cancel(new QPushButton(this))
    , m_rename(new QPushButton(this))
    , m_duplicate(new QPushButton(this))
    , m_delete(new QPushButton(this))
{
    setObjectName(QStringLiteral("TFOpenConf"));
    m_list->setObjectName(QStringLiteral("ListBox1"));
    m_rename->setObjectName(QStringLiteral("Btn_Rename"));
    m_duplicate->setObjectName(QStringLiteral("Btn_Duplicate"));
    m_delete->setObjectName(QStringLiteral("Btn_Delete"));

    // One row at a time, so the current row is the only selection and maps to exactly one name in
    // SL.
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_list, &QListWidget::currentRowChanged, this, &TFOpenConf::ListBox1Click);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    // A double-click first records the clicked row's name, then closes with accept, just as OK
    // does.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (item) {
            ListBox1Click(m_list->row(item));
            accept();
        }
    });
    connect(m_rename, &QPushButton::clicked, this, &TFOpenConf::Btn_RenameClick);
    connect(m_duplicate, &QPushButton::clicked, this, &TFOpenConf::Btn_DuplicateClick);
    connect(m_delete, &QPushButton::clicked, this, &TFOpenConf::Btn_DeleteClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* manage = new QHBoxLayout;
    manage->setContentsMargins(0, 0, 0, 0);
    manage->addWidget(m_rename);
    manage->addWidget(m_duplicate);
    manage->addWidget(m_delete);
    manage->addStretch();
    frame().layOut(true, manage);

    rememberWindowSize(this, QSize(377, 351));
    Set_Lang();
}

void TFOpenConf::Set_Lang()
{
    frame().setTexts(OpenConfText::kCaptions, OpenConfText::kHints);
    m_rename->setText(catalogueText(OpenConfText::kRename));
    m_duplicate->setText(catalogueText(OpenConfText::kDuplicate));
    m_delete->setText(catalogueText(OpenConfText::kDelete));
    m_rename->setToolTip(catalogueText(OpenConfText::kRenameHint));
    m_duplicate->setToolTip(catalogueText(OpenConfText::kDuplicateHint));
    m_delete->setToolTip(catalogueText(OpenConfText::kDeleteHint));
    fitToTexts(this);
}

ProjectDialogFrame TFOpenConf::frame() { return {this, m_title, m_label1, m_list, m_ok, m_cancel}; }

void TFOpenConf::Load_Existing_Configuration() { SL = ::Load_Existing_Configuration(appState().Projects_Path); }

int TFOpenConf::Search_Open_Conf(const QString& snc) const { return ::Search_Open_Conf(SL, snc); }

void TFOpenConf::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restored from minimised: the same showing goes on.
    if (event->spontaneous())
        return;
    reload(openConfigurationName(appState()));
    m_list->setFocus();
}

void TFOpenConf::ListBox1Click(int row)
{
    // Rows outside SL, such as -1 on an emptied list, leave Name_Conf unchanged.
    if (row >= 0 && row < SL.size())
        Name_Conf = SL.at(row);
}

QString TFOpenConf::selectedName() const
{
    // Read from the list's current row rather than from Name_Conf, so rename, duplicate and delete
    // act on the row shown as selected; the result is empty when no row is current.
    const int row = m_list->currentRow();
    return row >= 0 && row < SL.size() ? SL.at(row) : QString();
}

void TFOpenConf::reload(const QString& name)
{
    Load_Existing_Configuration();
    {
        // Blocked so that clearing and refilling do not call ListBox1Click with rows of the
        // half-built list.
        const QSignalBlocker quiet(m_list);
        m_list->clear();
        m_list->addItems(SL);
    }
    int row = Search_Open_Conf(name);
    // A name not in the list falls back to the first row: with SL {"A", "B"} and name "X", row 0
    // is selected and Name_Conf becomes "A".
    if (row < 0 && !SL.isEmpty())
        row = 0;
    // Cleared first because ListBox1Click ignores row -1, so an empty SL leaves Name_Conf empty
    // instead of holding a name from the earlier list.
    Name_Conf.clear();
    if (row >= 0)
        m_list->setCurrentRow(row);
    ListBox1Click(row);
}

void TFOpenConf::applyChange(const CheckFailure& failure, const QString& select, const QString& reason)
{
    // On failure the list is not reloaded and the selection stays as it was.
    if (failure.entry >= 0) {
        showError(this, projectFailureText(failure, select, reason));
        return;
    }
    reload(select);
}

void TFOpenConf::askNewName(NameChange change, bool sameNameIsNoChange)
{
    const QString from = selectedName();
    if (from.isEmpty())
        return;
    QString to = from;
    // askText returns false when the question is cancelled. `to` keeps what was typed, so each new
    // prompt starts from the last refused name.
    while (messages().askText(this, catalogueText(OpenConfText::kAskName), to)) {
        // Only rename passes true: an unchanged name then ends the loop without calling
        // Rename_Project, while a duplicate under the same name is left to Duplicate_Project to
        // judge.
        if (sameNameIsNoChange && to == from)
            return;
        QString reason;
        const CheckFailure failure = change(from, to, &reason);
        if (failure.entry < 0) {
            reload(to);
            return;
        }
        showError(this, projectFailureText(failure, to, reason));
    }
}

void TFOpenConf::Btn_RenameClick()
{
    // The main window follows a rename of the open configuration.
    askNewName([](const QString& from, const QString& to,
                  QString* reason) { return Rename_Project(appState(), from, to, reason); },
               true);
}

void TFOpenConf::Btn_DuplicateClick()
{
    askNewName([](const QString& from, const QString& to,
                  QString* reason) { return Duplicate_Project(appState(), from, to, reason); },
               false);
}

void TFOpenConf::Btn_DeleteClick()
{
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    // Refused before the question: a yes that then does nothing misleads.
    if (isOpenConfiguration(appState(), name)) {
        showError(this, catalogueText(kErrOpenNotDeletable));
        return;
    }
    if (!askYesNo(this, catalogueText(OpenConfText::kAskMoveToTrash) + QStringLiteral("\n\n") + name))
        return;
    QString reason;
    const CheckFailure failure = Delete_Project(appState(), name, {}, &reason);
    // The deleted row is gone, so the list is reloaded with the open configuration selected;
    // reload falls back to the first row if that name is not listed.
    applyChange(failure, openConfigurationName(appState()), reason);
}
