#include "ui/projects/TFOpenConf.h"

#include "core/app/AppState.h"
#include "core/projects/ProjectManagement.h"
#include "core/projects/Projects.h"
#include "ui/common/FitToTexts.h"
#include "ui/common/MessageService.h"
#include "ui/common/TitlePanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
QString txt(int entry) { return appState().catalogue.text(entry); }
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
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_list->setObjectName(QStringLiteral("ListBox1"));
    m_ok->setObjectName(QStringLiteral("Btn_OK"));
    m_cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    m_rename->setObjectName(QStringLiteral("Btn_Rename"));
    m_duplicate->setObjectName(QStringLiteral("Btn_Duplicate"));
    m_delete->setObjectName(QStringLiteral("Btn_Delete"));

    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_list, &QListWidget::currentRowChanged, this, &TFOpenConf::ListBox1Click);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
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

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 4);
    body->addWidget(m_label1);
    body->addWidget(m_list, 1);

    auto* manage = new QHBoxLayout;
    manage->setContentsMargins(0, 0, 0, 0);
    manage->addWidget(m_rename);
    manage->addWidget(m_duplicate);
    manage->addWidget(m_delete);
    manage->addStretch();
    body->addLayout(manage);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 4, 12, 8);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_title);
    outer->addLayout(body, 1);
    outer->addLayout(buttons);

    resize(377, 351);
    Set_Lang();
}

void TFOpenConf::Set_Lang()
{
    setWindowTitle(txt(200));
    m_title->setDescription(txt(201));
    m_label1->setText(txt(202));
    m_ok->setText(txt(203));
    m_cancel->setText(txt(204));
    m_list->setToolTip(txt(205));
    m_ok->setToolTip(txt(206));
    m_cancel->setToolTip(txt(207));
    m_rename->setText(txt(5516));
    m_duplicate->setText(txt(5517));
    m_delete->setText(txt(5518));
    m_rename->setToolTip(txt(5519));
    m_duplicate->setToolTip(txt(5520));
    m_delete->setToolTip(txt(5521));
    fitToTexts(this);
}

void TFOpenConf::Load_Existing_Configuration() { SL = ::Load_Existing_Configuration(appState().Projects_Path); }

int TFOpenConf::Search_Open_Conf(const QString& snc) const { return ::Search_Open_Conf(SL, snc); }

void TFOpenConf::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restored from minimised: the same showing goes on.
    if (event->spontaneous())
        return;
    Load_Existing_Configuration();
    Name_Conf.clear();
    {
        const QSignalBlocker quiet(m_list);
        m_list->clear();
        m_list->addItems(SL);
    }
    int row = Search_Open_Conf(openConfigurationName(appState()));
    if (row < 0 && !SL.isEmpty())
        row = 0;
    if (row >= 0)
        m_list->setCurrentRow(row);
    ListBox1Click(row);
    m_list->setFocus();
}

void TFOpenConf::ListBox1Click(int row)
{
    if (row >= 0 && row < SL.size())
        Name_Conf = SL.at(row);
}

QString TFOpenConf::selectedName() const
{
    const int row = m_list->currentRow();
    return row >= 0 && row < SL.size() ? SL.at(row) : QString();
}

void TFOpenConf::reload(const QString& name)
{
    Load_Existing_Configuration();
    {
        const QSignalBlocker quiet(m_list);
        m_list->clear();
        m_list->addItems(SL);
    }
    int row = Search_Open_Conf(name);
    if (row < 0 && !SL.isEmpty())
        row = 0;
    Name_Conf.clear();
    m_list->setCurrentRow(row);
    ListBox1Click(row);
}

void TFOpenConf::Btn_RenameClick()
{
    const QString from = selectedName();
    if (from.isEmpty())
        return;
    QString to = from;
    if (!messages().askText(this, txt(5522), to) || to == from)
        return;
    // The main window follows a rename of the open configuration.
    if (const CheckFailure f = Rename_Project(appState(), from, to); f.entry >= 0) {
        showError(this, appState().catalogue.format(f));
        return;
    }
    reload(to);
}

void TFOpenConf::Btn_DuplicateClick()
{
    const QString from = selectedName();
    if (from.isEmpty())
        return;
    QString to = from;
    if (!messages().askText(this, txt(5522), to))
        return;
    if (const CheckFailure f = Duplicate_Project(appState(), from, to); f.entry >= 0) {
        showError(this, appState().catalogue.format(f));
        return;
    }
    reload(to);
}

void TFOpenConf::Btn_DeleteClick()
{
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    if (!askYesNo(this, txt(5523) + QStringLiteral("\n\n") + name))
        return;
    if (const CheckFailure f = Delete_Project(appState(), name); f.entry >= 0) {
        showError(this, appState().catalogue.format(f));
        return;
    }
    reload(openConfigurationName(appState()));
}
