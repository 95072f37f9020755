/*
 * Sends firmware, the configuration or both to a device at the address typed into four fields,
 * running the device update on a worker thread. Btn_UpdateClick builds an UpdateRequest from the
 * fields, the option and read-back, then starts runDeviceUpdate on m_worker; the hooks it passes
 * post status changes back to the dialog's thread. When the thread finishes, updateFinished shows
 * the result and the updater's last lines and enables the buttons again. m_stop is shared with the
 * running update: Cancel, Escape and closing set it, and the destructor sets it and waits, because
 * the thread uses the echo client and the clock.
 */
#include "ui/update/TFBoot.h"
#include "ui/common/CatalogueText.h"

#include "core/app/AppState.h"
#include "core/app/StartProgram.h"
#include "core/common/ProjectLayout.h"
#include "core/common/SplitIpAddress.h"
#include "core/common/WaitClock.h"
#include "core/net/IcmpEchoClient.h"
#include "core/net/ReachabilityCheck.h"
#include "core/update/DeviceUpdate.h"
#include "core/update/UpdateJob.h"
#include "ui/common/FitToTexts.h"
#include "ui/common/MessageService.h"
#include "ui/common/TitlePanel.h"
#include "ui/common/WidgetSetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

namespace {

// The narrowest width the dialog takes; fitToShownPanels widens it when a panel's texts need more.
constexpr int kClientWidth = 449;

// Catalogue entries of the firmware state, the status line and the results.
enum Entry {
    kFirmwareFile = 5560,
    kPresent = 5561,
    kMissing = 5562,
    kChecking = 5565,
    kUpdating = 5566,
    kLogNotWritten = 5574,
    kExecuteConfiguration = 1910,
    kNotFoundHint = 1911,
    kUpdaterLines = 1958,
    kStopping = 1959,
};

// Catalogue entries of the window's captions and hints.
namespace BootText {
constexpr int kTitle = 1602;
constexpr int kDescription = 1603;
constexpr int kAddressLabel = 1606;
// Four consecutive entries, 1621 to 1624, give one tooltip to each address field in order.
constexpr int kFirstAddressByteHint = 1621; // one per byte of the address
constexpr int kSearchLabel = 1609;
constexpr int kSearchFirstHeading = 1610;
constexpr int kSearchSecondHeading = 1611;
constexpr int kSearch = 1612;
constexpr int kSearchOption = 1613;
constexpr int kSearchGridHint = 1629;
constexpr int kSearchHint = 1630;
constexpr int kSearchOptionHint = 1631;
constexpr int kOptionLabel = 1614;
constexpr int kFirmwareAndConfiguration = 1615;
constexpr int kFirmware = 1616;
constexpr int kConfiguration = 1617;
constexpr int kOptionHint = 1632;
constexpr int kReadBack = 1618;
constexpr int kReadBackHint = 1633;
constexpr int kCancel = 1619;
constexpr int kCancelHint = 1634;
constexpr int kUpdateHint = 1635;
constexpr int kExecuteUpdate = 1620;
} // namespace BootText
// Lines of the updater's output the dialog has room for.
constexpr int kUpdaterLinesShown = 6;

// The update option that sends the configuration alone.
constexpr int kOnlyConfiguration = 2;

// Lets the window paint while the check waits; clicks and keys wait their turn.
void keepPainting() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

} // namespace

// m_ping starts on the dialog's own ICMP client and m_clock on the steady clock; setEchoClient and
// setWaitClock can replace them.
TFBoot::TFBoot(QWidget* parent)
    : QDialog(parent, kFixedDialogFlags)
    , m_icmp(std::make_unique<IcmpEchoClient>())
    , m_ping(m_icmp.get())
    , m_clock(&steadyWaitClock())
{
    setObjectName(QStringLiteral("TFBoot"));
    m_title = new TitlePanel(this);

    m_addressPanel = named<QWidget>(this, "P_IP_Address");
    m_addressLabel = named<QLabel>(m_addressPanel, "L_IP_Address");
    const char* ipNames[] = {"E_IP1", "E_IP2", "E_IP3", "E_IP4"};
    auto* ipRow = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        m_ip[i] = named<QLineEdit>(m_addressPanel, ipNames[i]);
        m_ip[i]->setText(QStringLiteral("0"));
        m_ip[i]->setFixedWidth(60);
        m_ip[i]->setAlignment(Qt::AlignCenter);
        // An octet: up to three digits, typed or pasted.
        m_ip[i]->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), m_ip[i]));
        // The dialog filters each octet field's key presses, so that a typed dot moves focus to
        // the next field.
        m_ip[i]->installEventFilter(this);
        if (i > 0) {
            auto* dot = new QLabel(QStringLiteral("."), m_addressPanel);
            dot->setObjectName(QStringLiteral("L_Dot_%1").arg(i));
            ipRow->addWidget(dot);
        }
        ipRow->addWidget(m_ip[i]);
    }
    ipRow->addStretch();
    auto* addressLayout = new QVBoxLayout(m_addressPanel);
    addressLayout->setContentsMargins(12, 8, 12, 4);
    addressLayout->addWidget(m_addressLabel);
    addressLayout->addLayout(ipRow);

    // Device search: part of the form, but nothing in this product fills or shows it.
    m_searchPanel = named<QWidget>(this, "P_Eth_Search");
    m_searchLabel = named<QLabel>(m_searchPanel, "L_Eth_Search");
    m_searchGrid = named<QTableView>(m_searchPanel, "ASG_Eth_Search");
    m_searchModel = new QStandardItemModel(0, 2, m_searchGrid);
    m_searchGrid->setModel(m_searchModel);
    m_searchGrid->verticalHeader()->hide();
    m_searchGrid->setFixedHeight(120);
    m_search = named<QPushButton>(m_searchPanel, "Btn_Search");
    m_search->setAutoDefault(false);
    m_searchOption = named<QCheckBox>(m_searchPanel, "CB_Eth_Search");
    auto* searchLayout = new QVBoxLayout(m_searchPanel);
    searchLayout->setContentsMargins(12, 4, 12, 4);
    searchLayout->addWidget(m_searchLabel);
    searchLayout->addWidget(m_searchGrid);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(m_searchOption);
    searchRow->addStretch();
    searchRow->addWidget(m_search);
    searchLayout->addLayout(searchRow);

    m_optionsPanel = named<QWidget>(this, "P_Options");
    m_optionLabel = named<QLabel>(m_optionsPanel, "L_Update_Option");
    m_option = named<QComboBox>(m_optionsPanel, "CB_Update_Options");
    m_option->setEditable(false);
    m_readBack = named<QCheckBox>(m_optionsPanel, "CB_Update_Option_Read_Back");
    m_readBack->setChecked(true);
    // Whether MASTER holds the firmware, beside the choice that may need it.
    m_firmware = named<QLabel>(m_optionsPanel, "L_Firmware_File");
    m_firmware->setTextFormat(Qt::PlainText);
    // On a line of its own: beside the choice a long state squeezed it.
    m_firmware->setWordWrap(true);
    auto* optionsLayout = new QVBoxLayout(m_optionsPanel);
    optionsLayout->setContentsMargins(12, 4, 12, 4);
    optionsLayout->addWidget(m_optionLabel);
    optionsLayout->addWidget(m_option);
    optionsLayout->addWidget(m_firmware);
    optionsLayout->addWidget(m_readBack);
    // Each change of the chosen option renews the update button's caption.
    connect(m_option, &QComboBox::currentIndexChanged, this, &TFBoot::captionForOption);
    // The firmware may be copied into MASTER while the dialog is open.
    m_masterWatch = new QFileSystemWatcher(this);
    connect(m_masterWatch, &QFileSystemWatcher::directoryChanged, this, &TFBoot::showFirmwareState);
    connect(m_masterWatch, &QFileSystemWatcher::fileChanged, this, &TFBoot::showFirmwareState);

    m_buttonPanel = named<QWidget>(this, "P_Button");
    m_cancel = named<QPushButton>(m_buttonPanel, "Btn_Cancel");
    m_update = named<QPushButton>(m_buttonPanel, "Btn_Update");
    m_compare = named<QPushButton>(m_buttonPanel, "Btn_Compare");
    // Enter in an address field must not start an update on its own.
    for (QPushButton* b : {m_cancel, m_compare, m_update}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(m_cancel, &QPushButton::clicked, this, &TFBoot::reject);
    connect(m_update, &QPushButton::clicked, this, &TFBoot::Btn_UpdateClick);
    connect(m_compare, &QPushButton::clicked, this, &TFBoot::Btn_CompareClick);
    // What the update is doing now, or how the last one ended.
    m_status = named<QLabel>(m_buttonPanel, "L_Update_Status");
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    // What the updater itself said last, in its words: the detail of the result.
    m_updaterLabel = named<QLabel>(m_buttonPanel, "L_Updater_Output");
    m_updaterLines = named<QPlainTextEdit>(m_buttonPanel, "M_Updater_Output");
    m_updaterLines->setReadOnly(true);
    m_updaterLines->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Room for kUpdaterLinesShown lines, the frame on both sides and 8 pixels: with a line spacing
    // of 16 and a frame of 1, that is 6 × 16 + 2 + 8 = 106 pixels.
    m_updaterLines->setFixedHeight(m_updaterLines->fontMetrics().lineSpacing() * kUpdaterLinesShown
                                   + 2 * m_updaterLines->frameWidth() + 8);
    // Both stay hidden until setUpdaterLines has lines to show.
    m_updaterLabel->hide();
    m_updaterLines->hide();
    auto* buttonRow = buttonsAtRight({m_cancel, m_compare, m_update});
    auto* buttonLayout = new QVBoxLayout(m_buttonPanel);
    buttonLayout->setContentsMargins(12, 4, 12, 8);
    buttonLayout->addWidget(m_status);
    buttonLayout->addWidget(m_updaterLabel);
    buttonLayout->addWidget(m_updaterLines);
    buttonLayout->addLayout(buttonRow);

    // Update over a serial port: kept for the serial variant of the form, never shown here.
    m_serialPanel = named<QWidget>(this, "P_Serial");
    m_serialLabel = named<QLabel>(m_serialPanel, "L_Serial_Port");
    m_serialPort = named<QComboBox>(m_serialPanel, "CB_Serial_Port");
    auto* serialLayout = new QHBoxLayout(m_serialPanel);
    serialLayout->addWidget(m_serialLabel);
    serialLayout->addWidget(m_serialPort);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    for (QWidget* w :
         {static_cast<QWidget*>(m_title), m_addressPanel, m_searchPanel, m_optionsPanel, m_buttonPanel, m_serialPanel})
        outer->addWidget(w);

    // Tab follows the panels from top to bottom. The fields of the hidden search and serial panels
    // are in the chain, but focus passes over them while they are hidden.
    setTabOrder(m_title, m_ip[0]);
    for (int i = 1; i < 4; ++i)
        setTabOrder(m_ip[i - 1], m_ip[i]);
    setTabOrder(m_ip[3], m_searchGrid);
    setTabOrder(m_searchGrid, m_searchOption);
    setTabOrder(m_searchOption, m_search);
    setTabOrder(m_search, m_option);
    setTabOrder(m_option, m_readBack);
    setTabOrder(m_readBack, m_cancel);
    setTabOrder(m_cancel, m_compare);
    setTabOrder(m_compare, m_update);
    setTabOrder(m_update, m_serialPort);

    // The search and serial panels start hidden, and FormShow hides them again on every showing.
    m_searchPanel->hide();
    m_serialPanel->hide();
    Set_Lang();
}

TFBoot::~TFBoot()
{
    // The update's thread uses the echo client and the clock: it ends first.
    if (m_worker) {
        // Asks the running update to stop, then blocks until its thread has returned, before
        // m_icmp and the rest of the dialog are destroyed.
        m_stop = true;
        m_worker->wait();
    }
}

// A null client or clock restores the dialog's own default, so m_ping and m_clock are never null.
void TFBoot::setEchoClient(EchoClient* client) { m_ping = client ? client : m_icmp.get(); }
void TFBoot::setWaitClock(WaitClock* clock) { m_clock = clock ? clock : &steadyWaitClock(); }

void TFBoot::Set_Lang()
{
    setWindowTitle(catalogueText(BootText::kTitle));
    m_title->setDescription(catalogueText(BootText::kDescription));
    m_addressLabel->setText(catalogueText(BootText::kAddressLabel));
    // Field i gets entry 1621 + i, so the tooltips of the four fields are 1621 to 1624.
    for (int i = 0; i < 4; ++i)
        m_ip[i]->setToolTip(catalogueText(BootText::kFirstAddressByteHint + i));

    m_searchLabel->setText(catalogueText(BootText::kSearchLabel));
    m_searchModel->setHorizontalHeaderLabels(
        {catalogueText(BootText::kSearchFirstHeading), catalogueText(BootText::kSearchSecondHeading)});
    m_search->setText(catalogueText(BootText::kSearch));
    m_searchOption->setText(catalogueText(BootText::kSearchOption));
    m_searchGrid->setToolTip(catalogueText(BootText::kSearchGridHint));
    m_search->setToolTip(catalogueText(BootText::kSearchHint));
    m_searchOption->setToolTip(catalogueText(BootText::kSearchOptionHint));

    m_optionLabel->setText(catalogueText(BootText::kOptionLabel));
    // Refilling the list puts the option back on the first choice; FormShow restores the saved
    // choice afterwards.
    m_option->clear();
    m_option->addItems({catalogueText(BootText::kFirmwareAndConfiguration), catalogueText(BootText::kFirmware),
                        catalogueText(BootText::kConfiguration)});
    m_option->setCurrentIndex(0);
    m_option->setToolTip(catalogueText(BootText::kOptionHint));
    m_readBack->setText(catalogueText(BootText::kReadBack));
    m_readBack->setToolTip(catalogueText(BootText::kReadBackHint));
    m_cancel->setText(catalogueText(BootText::kCancel));
    captionForOption();
    m_cancel->setToolTip(catalogueText(BootText::kCancelHint));
    m_update->setToolTip(catalogueText(BootText::kUpdateHint));
    m_updaterLabel->setText(catalogueText(kUpdaterLines));
    setCompareTexts();
    fitToShownPanels();
}

void TFBoot::fitToShownPanels()
{
    relayoutForTexts(this);
    // The form's width, or wider where the texts of the language in use need it.
    // Asked of each panel: the dialog's own layout learns of new texts only
    // once the event loop has run.
    int width = kClientWidth;
    int height = 0;
    // Only these four panels count, so the search and serial panels add no height. If they ask 60,
    // 70, 120 and 90 pixels of height and the widest needs 420 pixels, the dialog is fixed at 449
    // by 340.
    for (const QWidget* p : {static_cast<QWidget*>(m_title), m_addressPanel, m_optionsPanel, m_buttonPanel}) {
        width = qMax(width, p->minimumSizeHint().width());
        height += p->sizeHint().height();
    }
    setFixedSize(width, height);
}

void TFBoot::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFBoot::FormShow()
{
    const AppState& s = appState();
    Set_Lang();
    // The title shows SW_Code, or kSwCode when the app state has none.
    m_title->codeLabel()->setText(s.SW_Code.isEmpty() ? QString::fromLatin1(kSwCode) : s.SW_Code);

    // Every showing hides all four optional panels and then shows the address and options panels
    // again, so search and serial never appear.
    for (QWidget* p : {m_addressPanel, m_searchPanel, m_optionsPanel, m_serialPanel})
        p->hide();
    m_addressPanel->show();
    m_optionsPanel->show();

    std::array<QString, 4> parts;
    // The fields keep their earlier texts when no address was saved or the saved one does not
    // split into four parts.
    if (!s.Last_IP_Address.isEmpty() && Split_IP_Address(s.Last_IP_Address, parts))
        for (int i = 0; i < 4; ++i)
            m_ip[i]->setText(parts[i]);

    m_option->setCurrentIndex(s.Update_Option);
    m_readBack->setChecked(s.Read_Back);
    showFirmwareState();
    setStatus(QString());
    setUpdaterLines({});
    // While an update started in an earlier showing still runs, all three buttons stay disabled.
    setButtonsEnabled(!m_worker);
    // Sized once its texts are in: the firmware state line is one of them.
    fitToShownPanels();

    // Focus goes to the first octet with its text selected, so typing replaces it.
    if (m_ip[0]->isVisibleTo(this) && m_ip[0]->isEnabled()) {
        m_ip[0]->setFocus(Qt::TabFocusReason);
        m_ip[0]->selectAll();
    }
}

bool TFBoot::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // Only key presses on the four octet fields are handled here; everything else goes to the
        // default filter.
        for (QLineEdit* field : m_ip)
            if (watched == field)
                return KeyPress(field, static_cast<QKeyEvent*>(event)->text());
    }
    return QDialog::eventFilter(watched, event);
}

bool TFBoot::KeyPress(QLineEdit* field, const QString& typed)
{
    // Any key other than a dot returns false and reaches the field as usual.
    if (typed != QLatin1String("."))
        return false;
    // A dot in the last field moves focus nowhere but is still swallowed. The next field takes
    // focus only when it is visible and enabled.
    for (int i = 0; i < 3; ++i) {
        QLineEdit* next = m_ip[i + 1];
        if (field == m_ip[i] && next->isVisibleTo(this) && next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            next->selectAll();
        }
    }
    return true; // the dot itself is never typed
}

QString TFBoot::typedAddress() const
{
    QStringList parts;
    for (const QLineEdit* field : m_ip)
        parts << field->text();
    return parts.join(QLatin1Char('.'));
}

// 1 when any bytes came back, 2 otherwise.
void TFBoot::PingReply(int bytesReceived) { ping_res = bytesReceived > 0 ? 1 : 2; }

bool TFBoot::Send_Ping()
{
    // The check waits through m_clock and calls keepPainting while it waits. ping_res takes the
    // check's last reply, whether or not the device answered.
    ReachabilityCheck check(*m_ping, *m_clock);
    check.setWaitHandler(keepPainting);
    const bool answered = check.run(typedAddress());
    ping_res = check.lastReply();
    return answered;
}

Status TFBoot::Compile_XML_Parameter_New_Boot()
{
    const AppState& s = appState();
    // The same job that Btn_UpdateClick builds, written to the job file under Data_Path; the
    // Status from writeUpdateJob is returned as it is.
    const UpdateJob job{typedAddress(), m_option->currentIndex(), m_readBack->isChecked(), s.Master_Path,
                        s.Project_Path};
    return writeUpdateJob(updateJobFilePath(s.Data_Path), job);
}

void TFBoot::setButtonsEnabled(bool enabled)
{
    m_update->setEnabled(enabled);
    m_compare->setEnabled(enabled);
    m_cancel->setEnabled(enabled);
}

void TFBoot::captionForOption()
{
    // The caption says what will be sent: no "firmware" when only the configuration goes.
    m_update->setText(catalogueText(m_option->currentIndex() == kOnlyConfiguration ? kExecuteConfiguration
                                                                                   : BootText::kExecuteUpdate));
}

void TFBoot::showFirmwareState()
{
    const AppState& s = appState();
    // The master folder is added to the watcher only when it is set and not yet watched. Later
    // changes in it call this method again through the watcher's signals.
    if (!s.Master_Path.isEmpty() && !m_masterWatch->directories().contains(s.Master_Path))
        m_masterWatch->addPath(s.Master_Path);
    const bool present = firmwarePresent(s.Master_Path);
    // Reads as the catalogue's firmware text, the firmware file name, then present or missing; the
    // tooltip gives the full path with the platform's separators.
    m_firmware->setText(QStringLiteral("%1 %2: %3")
                            .arg(catalogueText(kFirmwareFile), ProjectLayout::firmwareFileName(),
                                 catalogueText(present ? kPresent : kMissing)));
    m_firmware->setToolTip(QDir::toNativeSeparators(ProjectLayout::firmwareFile(s.Master_Path)));
}

void TFBoot::setStatus(const QString& text)
{
    m_status->setText(text);
    // A status of two lines makes the dialog taller rather than being cut.
    if (isVisible())
        fitToShownPanels();
}

QStringList TFBoot::updaterArguments() const
{
    // The updater speaks our language and opens its window in the middle of the screen we are on.
    QStringList arguments;
    // The language argument is left out when no language is set, and the centre is left out when
    // the dialog has no screen.
    if (!appState().Language.isEmpty())
        arguments << QStringLiteral("--language=%1").arg(appState().Language);
    if (const QScreen* s = screen()) {
        const QPoint centre = s->availableGeometry().center();
        arguments << QStringLiteral("--centre=%1,%2").arg(centre.x()).arg(centre.y());
    }
    return arguments;
}

void TFBoot::setUpdaterLines(const QStringList& lines)
{
    const QStringList shown = lines.mid(qMax<qsizetype>(0, lines.size() - kUpdaterLinesShown));
    m_updaterLines->setPlainText(shown.join(QLatin1Char('\n')));
    // Empty output hides both the label and the box, so they take no room.
    m_updaterLabel->setVisible(!shown.isEmpty());
    m_updaterLines->setVisible(!shown.isEmpty());
    if (isVisible())
        fitToShownPanels();
}

void TFBoot::Btn_UpdateClick()
{
    // Does nothing unless Form_Type is 1, and nothing while an update is already running.
    if (Form_Type != 1 || m_worker)
        return;
    // Cancel stays: it stops the update.
    m_update->setEnabled(false);
    m_compare->setEnabled(false);
    m_cancel->setEnabled(true);
    setUpdaterLines({});
    showFirmwareState();
    const AppState& s = appState();
    UpdateRequest request;
    request.job = UpdateJob{typedAddress(), m_option->currentIndex(), m_readBack->isChecked(), s.Master_Path,
                            s.Project_Path};
    request.exePath = s.Exe_Path;
    request.dataPath = s.Data_Path;
    request.updaterArguments = updaterArguments();
    request.waitLimitMs = m_waitLimitMs;
    // Reset before the thread starts, so a stop left from the last update does not end this one at
    // once; the request carries a pointer to this same flag.
    m_stop = false;
    request.stop = &m_stop;

    // The hooks run on the update's thread; what they show is done here.
    const auto here = [this](std::function<void()> f) {
        QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
    };
    const UpdateJob job = request.job;
    UpdateHooks hooks;
    hooks.checking = [this, here, job] {
        here([this, job] {
            // Once a stop has been asked for, later hooks leave the status alone, so the stopping
            // text stays.
            if (!m_stop)
                setStatus(QStringLiteral("%1 %2…").arg(catalogueText(kChecking), job.IP_Address_Dev));
        });
    };
    hooks.reachable = [this, here, job] {
        here([this, job] {
            // Once the device has answered, the address, option and read-back are kept in the app
            // state, and FormShow preloads them the next time.
            ping_res = ReachabilityCheck::Answered;
            AppState& state = appState();
            state.Last_IP_Address = job.IP_Address_Dev;
            state.Update_Option = job.Update_Option;
            state.Read_Back = job.Read_Back;
        });
    };
    hooks.updating = [this, here] {
        here([this] {
            if (!m_stop)
                setStatus(catalogueText(kUpdating));
        });
    };
    // Shared by the thread, which writes the result, and the finished handler, which reads it; the
    // thread's function has returned before finished is emitted.
    auto attempt = std::make_shared<UpdateAttempt>();
    // The thread gets references to the client and clock in use now, so a later setEchoClient or
    // setWaitClock does not reach a running update; the destructor waits for the thread before
    // m_icmp is destroyed.
    EchoClient& echo = *m_ping;
    WaitClock& clock = *m_clock;
    m_worker.reset(QThread::create(
        [request, hooks, attempt, &echo, &clock] { *attempt = runDeviceUpdate(request, echo, hooks, clock); }));
    // With the dialog as context, the handler runs on the dialog's thread after the thread's
    // function has returned.
    connect(m_worker.get(), &QThread::finished, this, [this, attempt] { updateFinished(*attempt); });
    m_worker->start();
}

void TFBoot::updateFinished(const UpdateAttempt& attempt)
{
    // Waits until the thread has fully ended before deleting it. m_worker is then null again,
    // which lets FormShow enable the buttons and lets reject close.
    m_worker->wait();
    m_worker.reset();
    // For a device that was not found, ping_res is also set to Silent, and the hint follows the
    // result text.
    if (attempt.result == UpdateResult::DeviceNotFound)
        ping_res = ReachabilityCheck::Silent;

    QString text = updateResultText(attempt, appState().catalogue);
    if (attempt.result == UpdateResult::DeviceNotFound)
        text += QStringLiteral("\n") + catalogueText(kNotFoundHint);
    // The result stays in the dialog, with the updater's own lines, until it is closed.
    setStatus(text);
    setUpdaterLines(attempt.lastLines);
    // An information box on success, a warning for DeviceNotFound and StillRunning, no box when
    // the update was stopped from here, and an error for any other result.
    switch (attempt.result) {
    case UpdateResult::Ok: showInformation(this, text); break;
    case UpdateResult::Interrupted: break; // asked for here; the status says so
    case UpdateResult::DeviceNotFound:
    case UpdateResult::StillRunning: showWarning(this, text); break;
    default: showError(this, text); break;
    }
    // The update itself went as shown; only the record of it is missing.
    if (!attempt.logged)
        showWarning(this, catalogueText(kLogNotWritten) + QLatin1Char('\n') + attempt.logged.error);
    // Every button is enabled again, including Cancel, which stopUpdate had disabled.
    setButtonsEnabled(true);
    emit updateEnded();
}

void TFBoot::stopUpdate()
{
    m_stop = true;
    // Disabled so that a stop is asked for only once; updateFinished enables Cancel again.
    m_cancel->setEnabled(false);
    setStatus(catalogueText(kStopping));
}

void TFBoot::reject()
{
    // While an update runs, Cancel, Escape and closing ask it to stop instead of closing. A
    // further request while stopping does nothing, and the dialog stays open until updateFinished.
    if (m_worker) {
        if (!m_stop)
            stopUpdate();
        return;
    }
    QDialog::reject();
}
