/*
 * Builds the main window: fixed-position labels, three icon buttons in the corner and five step
 * buttons on four rows. Every button click goes through Btn_Click, which tells the buttons apart
 * by comparing pointers. The constructor lays out the widgets, prepares the update-check timer,
 * runs start-up and then fills the texts through Set_Lang. The dialogs arrive later through the
 * set...Dialog calls and may never arrive, so each dialog pointer is checked before use. Every
 * step except New and Open needs an open project, and closing the window saves the settings.
 */
#include "ui/app/TFTessaroneFirmWare.h"
#include "ui/common/CatalogueText.h"

#include "core/app/AppState.h"
#include "core/app/MakerSite.h"
#include "core/app/Startup.h"
#include "core/image/ImageBuilder.h"
#include "core/projects/ProjectBuild.h"
#include "core/projects/ProjectLock.h"
#include "core/projects/Projects.h"
#include "core/settings/Settings.h"
#include "core/version/UpdateCheckTimer.h"
#include "core/version/VersionCheck.h"
#include "ui/app/CornerIcons.h"
#include "ui/common/MessageService.h"
#include "ui/common/QtTranslations.h"
#include "ui/common/WidgetSetup.h"
#include "ui/options/TFSoftOptions.h"
#include "ui/projects/TFNew_Project.h"
#include "ui/projects/TFOpenConf.h"
#include "ui/update/TFBoot.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace {
// The client width is fixed; layOut derives the height from the last step button.
constexpr int kClientWidth = 694;
constexpr int kStepButtonWidth = 170;
constexpr int kStepButtonHeight = 36;
// Side of each corner button; its icon is drawn 10 px smaller.
constexpr int kCornerSize = 50;

// Catalogue entries of the main window.
constexpr int kTxtBegin = 0;
constexpr int kTxtStep1 = 1;
// kTxtNoConf and kTxtNoConfL2 fill the two name lines while no project is open.
constexpr int kTxtNoConf = 9;
constexpr int kTxtNoConfL2 = 10;
constexpr int kTxtOpenedConf = 11;
// Hint of Info; Options and Close use the two entries that follow it.
constexpr int kTxtHintInfo = 12;
constexpr int kTxtProjectNotValid = 18;
// Added after kTxtProjectNotValid, with a blank line between them, when a step is pressed without
// an open project.
constexpr int kTxtOpenFirst = 1900;
constexpr int kTxtTitle = 1912;
constexpr int kTxtDescription = 1913;
constexpr int kTxtNewConf = 15;
constexpr int kTxtOpenConf = 16;
constexpr int kTxtUpdateDevice = 17;
constexpr int kTxtSetCommunication = 20;
constexpr int kTxtLoRaWANAccess = 21;
// One per step button: New, Open, Set Communication, LoRaWAN Access, Update.
constexpr int kTxtFirstStepHint = 22;
constexpr int kTxtNewVersion = 19;

// A flat frame drawn as a box or a line.
QFrame* makeShape(QWidget* parent, const char* name, QFrame::Shape shape)
{
    // The parent widget owns the frame. In the plain shadow, the grey text colour draws the
    // frame's line.
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(shape);
    f->setFrameShadow(QFrame::Plain);
    f->setStyleSheet(QStringLiteral("color: #a0a0a0;"));
    return f;
}
} // namespace

// The flags give a title bar whose only button is the close box, plus a fixed-size frame on
// Windows.
TFTessaroneFirmWare::TFTessaroneFirmWare(const QString& exePath, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("TFTessaroneFirmWare"));
    AppState& s = appState();

    // The widgets must exist before anything below sets their texts or centres the window by its
    // size.
    layOut();

    // The timer must exist before Apply_Timer_State sets it from the state that Start_Up loads.
    m_timerUpdate = named<QTimer>(this, "Timer_Update");
    UpdateCheckTimer::setUp(*m_timerUpdate);
    connect(m_timerUpdate, &QTimer::timeout, this, &TFTessaroneFirmWare::Timer_UpdateTimer);

    // Start_Up fills the application state. Its problems are collected here and shown only once
    // the window is up.
    const QStringList problems = Start_Up(s, exePath);
    Apply_Timer_State();

    m_swCode->setText(s.SW_Code);

    loadQtTranslations(catalogueLanguageCode());
    // The window registers itself first, so Change_Language re-texts it before any dialog.
    m_translatables.append(this);
    Set_Lang();

    // Centres the window in the primary screen's free area, using the size that layOut fixed. With
    // no screen, the window keeps the place Qt gives it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Shown once the window is up, not from inside its construction.
    if (!problems.isEmpty())
        QTimer::singleShot(0, this, [this, problems] {
            // Runs later from the event loop; problems is captured by value because the
            // constructor's local is gone by then.
            for (const QString& problem : problems)
                showError(this, problem);
        });
}

QLabel* TFTessaroneFirmWare::makeLabel(const char* name)
{
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton* TFTessaroneFirmWare::makeStepButton(const char* name)
{
    auto* b = new QPushButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->resize(kStepButtonWidth, kStepButtonHeight);
    // Enter presses the focused step as Space does (a plain window has no default button).
    b->setAutoDefault(true);
    // The lambda passes the button itself, so Btn_Click can compare it with the stored pointers.
    connect(b, &QPushButton::clicked, this, [this, b] { Btn_Click(b); });
    return b;
}

void TFTessaroneFirmWare::layOut()
{
    // Positions are absolute throughout; the window height at the end follows from the last step
    // row.
    m_swCode = makeLabel("L_SW_Code");
    setBoldFont(m_swCode, 20);
    m_swCode->setStyleSheet(QStringLiteral("color: #808080;"));
    m_swCode->setGeometry(16, 8, 300, 34);

    m_swDesc = makeLabel("L_SW_Desc");
    setBoldFont(m_swDesc);
    m_swDesc->setGeometry(16, 42, 480, 20);

    // One table drives the three corner buttons. slot receives each new button so Btn_Click can
    // compare against it.
    const struct {
        const char* name;
        CornerIcon icon;
        int left;
        QPushButton** slot;
    } corners[] = {
        {"Btn_Info", CornerIcon::Info, 516, &m_btnInfo},
        {"Btn_Opz", CornerIcon::Options, 574, &m_btnOpz},
        {"Btn_Close", CornerIcon::Close, 632, &m_btnClose},
    };
    for (const auto& c : corners) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(c.name));
        b->setIcon(cornerIcon(c.icon));
        b->setIconSize(QSize(kCornerSize - 10, kCornerSize - 10));
        b->setFlat(true);
        // Reachable by keyboard: a visible mark when focused, and Enter presses it.
        b->setFocusPolicy(Qt::StrongFocus);
        b->setAutoDefault(true);
        // The transparent 2 px border keeps the icon in the same place when the dotted focus
        // border appears.
        b->setStyleSheet(QStringLiteral("QPushButton { border: 2px solid transparent; border-radius: 6px; }"
                                        "QPushButton:focus { border: 2px dotted palette(highlight); }"));
        b->setGeometry(c.left, 8, kCornerSize, kCornerSize);
        connect(b, &QPushButton::clicked, this, [this, b] { Btn_Click(b); });
        *c.slot = b;
    }

    // A box around the two lines that name the configuration.
    m_shape2 = makeShape(this, "Shape2", QFrame::Box);
    m_shape2->setGeometry(80, 70, 602, 36);
    m_begin = makeLabel("L_Begin");
    m_begin->setGeometry(16, 84, 60, 16);
    m_nameConf = makeLabel("L_Name_Conf");
    m_nameConf->setGeometry(87, 75, 590, 13);
    m_nameConfL2 = makeLabel("L_Name_Conf_L2");
    m_nameConfL2->setGeometry(87, 88, 590, 13);
    // The name is the user's own text, never markup.
    m_nameConfL2->setTextFormat(Qt::PlainText);
    for (QLabel* l : {m_nameConf, m_nameConfL2}) {
        QFont small = l->font();
        small.setPixelSize(11);
        l->setFont(small);
    }

    // Eight step labels are made, but only the first four are placed and shown below. The rest
    // stay hidden and still get texts in Set_Lang.
    for (int i = 1; i <= 8; ++i) {
        QLabel* l = makeLabel(QStringLiteral("L_Step_%1").arg(i).toLatin1().constData());
        setBoldFont(l);
        l->resize(60, 16);
        l->hide();
        m_steps.append(l);
    }
    m_btnNew = makeStepButton("Btn_New");
    m_btnOpen = makeStepButton("Btn_Open");
    m_btnPrmGen = makeStepButton("Btn_Prm_Gen");
    m_btnLoRaWAN = makeStepButton("Btn_LoRaWAN_Access");
    m_btnCreateBin = makeStepButton("Btn_CreateBin");

    // Four steps, one row each; step 1 holds two buttons.
    const int stepTop[] = {112, 156, 200, 244};
    // Each label sits 16 px below its row's top, near the middle of the 36 px button.
    for (int i = 0; i < 4; ++i) {
        m_steps[i]->move(16, stepTop[i] + 16);
        m_steps[i]->show();
    }
    m_btnNew->move(80, stepTop[0]);
    m_btnOpen->move(258, stepTop[0]);
    m_btnPrmGen->move(80, stepTop[1]);
    m_btnLoRaWAN->move(80, stepTop[2]);
    m_btnCreateBin->move(80, stepTop[3]);

    m_tarvex = makeLabel("L_Tarvex");
    m_tarvex->setTextFormat(Qt::RichText);
    // The link's text is the maker's address. A click goes to L_TarvexClick, which opens
    // makerHomeUrl and ignores the href.
    m_tarvex->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(makerHomeUrl().toString(), makerAddress()));
    m_tarvex->setGeometry(565, stepTop[3] + 16, 125, 16);
    connect(m_tarvex, &QLabel::linkActivated, this, &TFTessaroneFirmWare::L_TarvexClick);

    m_shape1 = makeShape(this, "Shape1", QFrame::HLine);
    // 51 px below the last step button's top, which is 15 px below its bottom edge.
    m_shape1->setGeometry(10, m_btnCreateBin->y() + 51, 674, 1);

    // Below the separator: the only free strip wide enough for the whole text
    // in every language; on the title rows it ran under the corner buttons.
    m_llUpdate = makeLabel("LL_Update");
    m_llUpdate->setTextFormat(Qt::RichText);
    // A full-width strip 10 px below the separator, aligned right and hidden until a version check
    // finds a newer version.
    m_llUpdate->setGeometry(10, m_shape1->y() + 10, 674, 20);
    m_llUpdate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(m_llUpdate, &QLabel::linkActivated, this, &TFTessaroneFirmWare::LL_UpdateLinkClick);
    m_llUpdate->hide();

    // Height = last button top 244 + 152 = 396 px, which leaves room under the separator for the
    // update link.
    setFixedSize(kClientWidth, m_btnCreateBin->y() + 152);
}

void TFTessaroneFirmWare::addDialog(QDialog*& slot, QDialog* dialog)
{
    // The dialog is always kept in its slot. It is re-texted only if it implements Translatable; a
    // plain QDialog is just shown.
    slot = dialog;
    if (auto* t = dynamic_cast<Translatable*>(dialog))
        registerTranslatable(t);
}

void TFTessaroneFirmWare::setNewProjectDialog(TFNew_Project* dialog)
{
    // The two typed dialogs are Translatable, so they are registered directly.
    m_newProject = dialog;
    registerTranslatable(dialog);
}

void TFTessaroneFirmWare::setOpenConfDialog(TFOpenConf* dialog)
{
    m_openConf = dialog;
    registerTranslatable(dialog);
}

void TFTessaroneFirmWare::setParGenDialog(QDialog* dialog) { addDialog(m_parGen, dialog); }
void TFTessaroneFirmWare::setLoRaWANDialog(QDialog* dialog) { addDialog(m_loRaWAN, dialog); }
void TFTessaroneFirmWare::setBootDialog(QDialog* dialog) { addDialog(m_boot, dialog); }
void TFTessaroneFirmWare::setAboutDialog(QDialog* dialog) { addDialog(m_about, dialog); }
void TFTessaroneFirmWare::setOptionsDialog(QDialog* dialog)
{
    addDialog(m_options, dialog);
    // Only a TFSoftOptions gets the update timer and the language signal. Any other QDialog is
    // just shown by Btn_Opz.
    if (auto* options = qobject_cast<TFSoftOptions*>(dialog)) {
        options->setUpdateTimer(m_timerUpdate);
        connect(options, &TFSoftOptions::languageChanged, this, &TFTessaroneFirmWare::Change_Language);
    }
}

void TFTessaroneFirmWare::registerTranslatable(Translatable* window)
{
    // Null is ignored and duplicates are skipped, so each window is re-texted once per language
    // change.
    if (window && !m_translatables.contains(window))
        m_translatables.append(window);
}

void TFTessaroneFirmWare::Set_Lang()
{
    // Fetches each text from the catalogue by its entry number. It runs at start, after a language
    // change, and after a project is created or opened, because the name lines depend on the open
    // project.
    const AppState& s = appState();
    // The product texts in the language in use; the built-in English ones are SW_Title and SW_Desc.
    setWindowTitle(catalogueText(kTxtTitle));
    m_swDesc->setText(catalogueText(kTxtDescription));
    m_begin->setText(catalogueText(kTxtBegin));
    // Label i gets entry kTxtStep1 + i, so the eight labels read entries 1 to 8.
    for (int i = 0; i < m_steps.size(); ++i)
        m_steps[i]->setText(catalogueText(kTxtStep1 + i));
    m_btnInfo->setToolTip(catalogueText(kTxtHintInfo));
    m_btnOpz->setToolTip(catalogueText(kTxtHintInfo + 1));
    m_btnClose->setToolTip(catalogueText(kTxtHintInfo + 2));
    m_btnNew->setText(catalogueText(kTxtNewConf));
    m_btnOpen->setText(catalogueText(kTxtOpenConf));
    m_btnCreateBin->setText(catalogueText(kTxtUpdateDevice));
    m_btnPrmGen->setText(catalogueText(kTxtSetCommunication));
    m_btnLoRaWAN->setText(catalogueText(kTxtLoRaWANAccess));
    // This order must match the entries from kTxtFirstStepHint: New 22, Open 23, Set Communication
    // 24, LoRaWAN Access 25, Update 26.
    QPushButton* const hinted[] = {m_btnNew, m_btnOpen, m_btnPrmGen, m_btnLoRaWAN, m_btnCreateBin};
    for (int i = 0; i < 5; ++i)
        hinted[i]->setToolTip(catalogueText(kTxtFirstStepHint + i));

    if (s.projectOpen()) {
        m_nameConf->setText(catalogueText(kTxtOpenedConf));
        m_nameConfL2->setText(s.Project_Name);
    } else {
        m_nameConf->setText(catalogueText(kTxtNoConf));
        m_nameConfL2->setText(catalogueText(kTxtNoConfL2));
    }
}

void TFTessaroneFirmWare::Change_Language()
{
    // Qt's translations follow the catalogue's language code, so the catalogue must already be
    // switched when this runs.
    loadQtTranslations(catalogueLanguageCode());
    for (Translatable* t : m_translatables)
        t->Set_Lang();
}

void TFTessaroneFirmWare::Btn_Click(QObject* sender)
{
    // New, Open, Close, Info and Options work without a project and return early. Every later
    // branch needs an open project; otherwise an error asks the user to open one first.
    if (sender == m_btnNew) {
        Create_New_Project();
        return;
    }
    if (sender == m_btnOpen) {
        Open_Project();
        return;
    }
    if (sender == m_btnClose) {
        close();
        return;
    }
    if (sender == m_btnInfo) {
        // A dialog that was never handed over makes the button do nothing.
        if (m_about)
            m_about->exec();
        return;
    }
    if (sender == m_btnOpz) {
        // Settings are saved and the timer is re-applied only when the options dialog is accepted.
        // Cancelling leaves both untouched.
        if (m_options && m_options->exec() == QDialog::Accepted) {
            Save_Setting();
            Apply_Timer_State();
        }
        return;
    }
    if (!appState().projectOpen()) {
        showError(this, catalogueText(kTxtProjectNotValid) + QStringLiteral("\n\n") + catalogueText(kTxtOpenFirst));
        return;
    }
    if (sender == m_btnPrmGen) {
        if (m_parGen)
            m_parGen->exec();
    } else if (sender == m_btnLoRaWAN) {
        if (m_loRaWAN)
            m_loRaWAN->exec();
    } else if (sender == m_btnCreateBin) {
        Update_Device();
    }
}

void TFTessaroneFirmWare::Create_New_Project()
{
    // After an accepted dialog, Set_Lang redraws the name lines from the project state.
    if (m_newProject && m_newProject->exec() == QDialog::Accepted)
        Set_Lang();
}

void TFTessaroneFirmWare::Open_Project()
{
    if (!m_openConf)
        return;
    // The configuration is opened only on OK; if Open_Configuration fails, the error entry
    // kErrOpenElsewhere is shown.
    if (m_openConf->exec() == QDialog::Accepted && !Open_Configuration(appState(), m_openConf->Name_Conf))
        showError(this, catalogueText(kErrOpenElsewhere));
    // The dialog may have renamed the open configuration, even when cancelled.
    Set_Lang();
}

void TFTessaroneFirmWare::Save_Setting()
{
    // The leading :: calls the free Save_Setting on the application state, not this method. A
    // failing Status shows its error text.
    const Status st = ::Save_Setting(appState());
    if (!st)
        showError(this, st.error);
}

// Step 4, with a configuration open: build bank1.bin and bank2.bin into the
// project's bin folder, then show the update dialog (m_boot) for an update
// over Ethernet. A check, build or write error ends the command with nothing
// shown but the error: the dialog would transfer stale or wrong images.
void TFTessaroneFirmWare::Update_Device()
{
    const AppState& s = appState();
    // Hand-edited files can hold what the editors would refuse on OK.
    ImageBuilder builder;
    const Status st = checkAndBuildProject(s.Project_Path, s.catalogue, builder);
    if (!st) {
        showError(this, st.error);
        return;
    }
    // Form_Type is set only when the boot dialog is a TFBoot; any other QDialog is shown as it is.
    if (auto* boot = qobject_cast<TFBoot*>(m_boot))
        boot->Form_Type = 1;
    if (m_boot)
        m_boot->exec();
}

// Called after start-up and after accepted options, so the timer runs or stops as the state asks.
void TFTessaroneFirmWare::Apply_Timer_State() { UpdateCheckTimer::follow(*m_timerUpdate, appState()); }

void TFTessaroneFirmWare::Timer_UpdateTimer()
{
    // Stopped first, so no timeout fires while Check_Version waits. startRepeating restarts the
    // timer afterwards, whether or not a check ran.
    m_timerUpdate->stop();
    // The check waits in a local event loop; a check already waiting there
    // (the options dialog's) is left to finish and the link stays as it is.
    if (!Version_Check_Running())
        Show_Update_Link(Check_Version());
    UpdateCheckTimer::startRepeating(*m_timerUpdate);
}

void TFTessaroneFirmWare::Show_Update_Link(bool newerVersion)
{
    if (newerVersion) {
        // The catalogue text is HTML-escaped and the URL fully encoded, so neither can break the
        // rich-text link.
        m_llUpdate->setText(
            QStringLiteral("<a href=\"%1\">%2</a>")
                .arg(makerDownloadUrl().toString(QUrl::FullyEncoded), catalogueText(kTxtNewVersion).toHtmlEscaped()));
        m_llUpdate->show();
    } else {
        m_llUpdate->hide();
    }
}

void TFTessaroneFirmWare::L_TarvexClick() { QDesktopServices::openUrl(makerHomeUrl()); }

// The link is the href that Show_Update_Link put into the label.
void TFTessaroneFirmWare::LL_UpdateLinkClick(const QString& link) { QDesktopServices::openUrl(QUrl(link)); }

void TFTessaroneFirmWare::closeEvent(QCloseEvent* event)
{
    // Runs on every close, by the Close button or the title-bar close box. A save error is shown,
    // and the window still closes.
    Save_Setting();
    event->accept();
}
