#include "ui/projects/TFOpenConf.h"

#include "core/app/AppState.h"
#include "core/projects/Projects.h"
#include "ui/common/TitlePanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
QString txt(int entry) { return appState().catalogue.text(entry); }
}

TFOpenConf::TFOpenConf(QWidget* parent)
    : QDialog(parent)
    , m_title(new TitlePanel(this))
    , m_label1(new QLabel(this))
    , m_list(new QListWidget(this))
    , m_ok(new QPushButton(this))
    , m_cancel(new QPushButton(this))
{
    setObjectName(QStringLiteral("TFOpenConf"));
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_list->setObjectName(QStringLiteral("ListBox1"));
    m_ok->setObjectName(QStringLiteral("Btn_OK"));
    m_cancel->setObjectName(QStringLiteral("Btn_Cancel"));

    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_list, &QListWidget::currentRowChanged, this, &TFOpenConf::ListBox1Click);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 4);
    body->addWidget(m_label1);
    body->addWidget(m_list, 1);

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
