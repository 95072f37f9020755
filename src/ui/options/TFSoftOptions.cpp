/*
 * Options dialog with three tabs: a paged language picker showing six language files at a time,
 * internet and update choices, and table settings. showEvent copies the current settings from
 * appState into the widgets and Language_In_Use. The widgets then hold the edits until Btn_OKClick
 * writes them back; Cancel leaves the stored settings unchanged. Picking a language asks first,
 * loads its catalogue at once and emits languageChanged. Set_Lang sets every caption from the
 * catalogue and refits the dialog to the longest one.
 */
#include "ui/options/TFSoftOptions.h"
#include "core/common/ProjectLayout.h"
#include "ui/common/CatalogueText.h"

#include "core/app/AppState.h"
#include "core/app/MakerSite.h"
#include "core/common/Paths.h"
#include "core/options/LanguageFiles.h"
#include "core/version/UpdateCheckTimer.h"
#include "core/version/VersionCheck.h"
#include "ui/common/FitToTexts.h"
#include "ui/common/MessageService.h"
#include "ui/common/TitlePanel.h"
#include "ui/common/WidgetSetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Language slots per page; the image and name label arrays are indexed from 0 up to this.
constexpr int kSlots = 6;
// Each flag picture gets a square of this many pixels.
constexpr int kFlagSize = 48;

// Catalogue entries of the window.
namespace OptionsText {
constexpr int kTitle = 300;
constexpr int kDescription = 301;
constexpr int kLanguageTab = 302;
constexpr int kConnectionTab = 303;
constexpr int kSettingsTab = 319;
constexpr int kSelectedLanguage = 304; // the language follows
constexpr int kPage = 305;             // the page, kPageOf and the count follow
constexpr int kPageOf = 306;
constexpr int kPrevious = 307;
constexpr int kNext = 308;
constexpr int kEnableInternet = 309;
constexpr int kCheckUpdateAtStart = 310;
constexpr int kCheckUpdateNow = 311;
constexpr int kOk = 312;
constexpr int kCancel = 313;
constexpr int kNewVersion = 314;
constexpr int kNoUpdate = 315;
constexpr int kUpdateServerUnreachable = 5463;
constexpr int kAskLanguageFrom = 316; // the language in use, kAskLanguageTo, the new one, kAskLanguageEnd
constexpr int kAskLanguageTo = 317;
constexpr int kAskLanguageEnd = 318;
constexpr int kEnterJumpsToNextField = 320;
constexpr int kAutoSizeColumns = 321;
} // namespace OptionsText

} // namespace

// The pages are built before Set_Lang runs, because it writes captions into their widgets.
TFSoftOptions::TFSoftOptions(QWidget* parent)
    : QDialog(parent, kFixedDialogFlags)
{
    setObjectName(QStringLiteral("TFSoftOptions"));
    setModal(true);

    m_title = new TitlePanel(this);
    m_title->codeLabel()->setText(appState().SW_Code);

    m_pages = named<QTabWidget>(this, "PC_Options");
    m_tsLanguage = makeLanguagePage();
    m_tsConOptions = makeConnectionPage();
    m_tsSoftSettings = makeSettingsPage();
    // Tabs start without text; Set_Lang finds each tab by its page widget and names it.
    m_pages->addTab(m_tsLanguage, QString());
    m_pages->addTab(m_tsConOptions, QString());
    m_pages->addTab(m_tsSoftSettings, QString());

    auto* buttons = named<QWidget>(this, "P_Buttons");
    m_ok = named<QPushButton>(buttons, "Btn_OK");
    m_ok->setDefault(true);
    m_cancel = named<QPushButton>(buttons, "Btn_Cancel");
    buttonsAtRight({m_ok, m_cancel}, buttons);
    connect(m_ok, &QPushButton::clicked, this, &TFSoftOptions::Btn_OKClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 8, 8, 0);
    body->addWidget(m_pages);
    layout->addLayout(body);
    layout->addWidget(buttons);

    Set_Lang();
}

QWidget* TFSoftOptions::makeLanguagePage()
{
    // The page has no parent until addTab takes it into the tab widget.
    auto* page = named<QWidget>(nullptr, "TS_Language");
    m_selLang = named<QLabel>(page, "L_Sel_Lang");

    auto* grid = new QGridLayout;
    for (int i = 0; i < kSlots; ++i) {
        m_images[i] = new QLabel(page);
        m_images[i]->setObjectName(QStringLiteral("I_L%1").arg(i + 1));
        m_images[i]->setFixedSize(kFlagSize, kFlagSize);
        m_names[i] = new QLabel(page);
        m_names[i]->setObjectName(QStringLiteral("L_L%1").arg(i + 1));
        m_names[i]->setMinimumWidth(150);
        m_names[i]->setTextFormat(Qt::PlainText); // a language file's name
        for (QLabel* clickable : {m_images[i], m_names[i]}) {
            clickable->setCursor(Qt::PointingHandCursor);
            clickable->installEventFilter(this);
        }
        // Slots 1 to 3 down the left column, 4 to 6 down the right one.
        const int row = i % 3;
        const int column = (i / 3) * 2;
        grid->addWidget(m_images[i], row, column);
        grid->addWidget(m_names[i], row, column + 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    m_prev = named<QPushButton>(page, "Btn_Prev");
    m_next = named<QPushButton>(page, "Btn_Next");
    m_pageLang = named<QLabel>(page, "L_Page_Lang");
    m_pageLang->setAlignment(Qt::AlignCenter);
    // Both buttons share Btn_NextClick, which tells them apart by the button passed in.
    connect(m_prev, &QPushButton::clicked, this, [this] { Btn_NextClick(m_prev); });
    connect(m_next, &QPushButton::clicked, this, [this] { Btn_NextClick(m_next); });
    auto* nav = new QHBoxLayout;
    nav->addWidget(m_prev);
    nav->addStretch();
    nav->addWidget(m_pageLang);
    nav->addStretch();
    nav->addWidget(m_next);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_selLang);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(nav);
    return page;
}

QWidget* TFSoftOptions::makeConnectionPage()
{
    auto* page = named<QWidget>(nullptr, "TS_Con_Options");
    m_enCon = named<QCheckBox>(page, "CB_En_Con");
    m_update = named<QCheckBox>(page, "CB_Update");
    m_checkUpdate = named<QPushButton>(page, "Btn_Check_Update");
    m_checkUpdateLink = named<QLabel>(page, "LL_Check_Update");
    // Rich text lets the label hold the download link; plain answers are escaped before they go
    // in.
    m_checkUpdateLink->setTextFormat(Qt::RichText);
    m_checkUpdateLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(m_checkUpdate, &QPushButton::clicked, this, &TFSoftOptions::Btn_Check_UpdateClick);
    connect(m_checkUpdateLink, &QLabel::linkActivated, this, &TFSoftOptions::LL_Check_UpdateLinkClick);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_enCon);
    layout->addWidget(m_update);
    auto* row = new QHBoxLayout;
    // Kept at its natural width, so the answer label sits right beside it.
    m_checkUpdate->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    row->addWidget(m_checkUpdate);
    row->addWidget(m_checkUpdateLink);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    return page;
}

// Must run after makeConnectionPage, because it also connects the internet and update boxes made
// there.
QWidget* TFSoftOptions::makeSettingsPage()
{
    auto* page = named<QWidget>(nullptr, "TS_Soft_Settings");
    m_jumpTable = named<QCheckBox>(page, "CB_Soft_Set_Jump_Table");
    m_autoSize = named<QCheckBox>(page, "CB_DoubleClick_Auto_Size");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_jumpTable);
    layout->addWidget(m_autoSize);
    layout->addStretch();

    // One click handler for the four boxes; it also runs when a box is set from code.
    for (QCheckBox* box : {m_enCon, m_update, m_jumpTable, m_autoSize})
        connect(box, &QCheckBox::toggled, this, &TFSoftOptions::CB_En_ConClick);
    return page;
}

void TFSoftOptions::Set_Lang()
{
    setWindowTitle(catalogueText(OptionsText::kTitle));
    m_title->setDescription(catalogueText(OptionsText::kDescription));
    m_pages->setTabText(m_pages->indexOf(m_tsLanguage), catalogueText(OptionsText::kLanguageTab));
    m_pages->setTabText(m_pages->indexOf(m_tsConOptions), catalogueText(OptionsText::kConnectionTab));
    m_pages->setTabText(m_pages->indexOf(m_tsSoftSettings), catalogueText(OptionsText::kSettingsTab));
    m_prev->setText(catalogueText(OptionsText::kPrevious));
    m_next->setText(catalogueText(OptionsText::kNext));
    m_enCon->setText(catalogueText(OptionsText::kEnableInternet));
    m_update->setText(catalogueText(OptionsText::kCheckUpdateAtStart));
    m_checkUpdate->setText(catalogueText(OptionsText::kCheckUpdateNow));
    m_ok->setText(catalogueText(OptionsText::kOk));
    m_cancel->setText(catalogueText(OptionsText::kCancel));
    m_jumpTable->setText(catalogueText(OptionsText::kEnterJumpsToNextField));
    m_autoSize->setText(catalogueText(OptionsText::kAutoSizeColumns));
    // The page's own labels join catalogue texts with values; re-join them in the new language.
    showSelectedLanguage();
    // Uses the current page and page count, so a language change keeps the page the user was on.
    m_pageLang->setText(catalogueText(OptionsText::kPage) + QString::number(Show_Page)
                        + catalogueText(OptionsText::kPageOf) + QString::number(pageCount()));
    // Fixed size, but wide enough for the longest caption of the language in use
    // (and no wider than that when a shorter language follows).
    setFixedSize(relayoutForTexts(this).expandedTo(QSize(520, 400)));
}

// Only shows started by the program reload the settings, so a restore from the window system does
// not discard unsaved edits.
void TFSoftOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    const AppState& s = appState();
    Language_In_Use = s.Language;
    Create_Lang_List();
    Update_CheckBox();
    m_checkUpdateLink->hide();
    m_pages->setCurrentWidget(m_tsLanguage);
    // setChecked emits toggled only when the state changes, and toggled runs Update_CheckBox. The
    // call after these lines covers the boxes whose state stayed the same.
    m_enCon->setChecked(s.Enable_Internet);
    m_update->setChecked(s.Enable_Update);
    m_jumpTable->setChecked(s.Enable_Jump_Field_Tables);
    m_autoSize->setChecked(s.Double_Click_Auto_Size);
    Update_CheckBox();
}

// The language list is read again on every show, and the picker goes back to page 1.
void TFSoftOptions::Create_Lang_List()
{
    SL_Languages = listLanguageFiles(appState().languageFolders());
    Show_Page = 1;
    Update_Lang_Page(Show_Page);
}

// Rounds up: 7 files give (7 + 5) / 6 = 2 pages, 6 files give 1, and no files still give 1.
int TFSoftOptions::pageCount() const
{
    // An empty LANGUAGE folder still shows one (empty) page.
    return qMax(1, (static_cast<int>(SL_Languages.size()) + kSlots - 1) / kSlots);
}

void TFSoftOptions::showSelectedLanguage()
{
    m_selLang->setText(catalogueText(OptionsText::kSelectedLanguage) + Language_In_Use);
}

void TFSoftOptions::Update_Lang_Page(int Num_Page)
{
    const int pages = pageCount();
    showSelectedLanguage();
    m_pageLang->setText(catalogueText(OptionsText::kPage) + QString::number(Num_Page)
                        + catalogueText(OptionsText::kPageOf) + QString::number(pages));
    // The previous button is hidden on page 1 and the next button on the last page; with one page
    // both are hidden.
    m_prev->setVisible(Num_Page != 1);
    m_next->setVisible(Num_Page != pages);

    const int first = (Num_Page - 1) * kSlots;
    // Slots filled on this page: with 8 files, page 2 starts at 6 and fills 8 - 6 = 2 slots. The
    // bound keeps the count between 0 and 6.
    const int k = qBound(0, static_cast<int>(SL_Languages.size()) - first, kSlots);
    const QStringList folders = appState().languageFolders();
    for (int i = 0; i < kSlots; ++i) {
        const bool used = i < k;
        m_images[i]->setVisible(used);
        m_names[i]->setVisible(used);
        if (!used)
            continue;
        const QString name = languageOfFile(SL_Languages.at(first + i));
        m_names[i]->setText(name);
        const QString picture = languageFlagFile(folders, name);
        const QPixmap flag = picture.isEmpty() ? QPixmap() : QPixmap(picture);
        m_images[i]->setPixmap(flag);
        // A language without a flag file, or whose picture fails to load, keeps its name but hides
        // its image.
        m_images[i]->setVisible(!flag.isNull());
    }
}

void TFSoftOptions::Btn_NextClick(QObject* Sender)
{
    // Steps stay between 1 and pageCount, and the page is redrawn even when no step was taken.
    if (Sender == m_next && pageCount() >= Show_Page + 1)
        ++Show_Page;
    else if (Sender == m_prev && Show_Page - 1 > 0)
        --Show_Page;
    Update_Lang_Page(Show_Page);
}

bool TFSoftOptions::eventFilter(QObject* watched, QEvent* event)
{
    // The filter is installed only on the slot images and names, so any left release here is a
    // language click, and it is consumed.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        LangClick(watched);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFSoftOptions::LangClick(QObject* Sender)
{
    int slot = -1;
    for (int i = 0; i < kSlots; ++i) {
        if (Sender == m_images[i] || Sender == m_names[i])
            slot = i;
    }
    // Position in the whole list: page 2, slot 1 gives 7. A click on no slot, or on a slot past
    // the end of the list, does nothing.
    const int position = (Show_Page - 1) * kSlots + slot;
    if (slot < 0 || position >= SL_Languages.size())
        return;
    const QString name = languageOfFile(SL_Languages.at(position));
    if (!askYesNo(this, catalogueText(OptionsText::kAskLanguageFrom) + Language_In_Use
                            + catalogueText(OptionsText::kAskLanguageTo) + name
                            + catalogueText(OptionsText::kAskLanguageEnd)))
        return;

    // The new choice stays in Language_In_Use even if its catalogue then fails to load, and OK
    // stores it.
    Language_In_Use = name;
    // Load_Language reads the name from Language; the setting itself changes only on OK.
    AppState& s = appState();
    const QString kept = s.Language;
    s.Language = name;
    const Status loaded = s.catalogue.Load_Language(s.languageFolders(), s.Language);
    s.Language = kept;
    if (!loaded)
        showError(this, loaded.error);

    // Sent whenever the user confirmed, whether or not the load succeeded.
    emit languageChanged();
    showSelectedLanguage();
}

void TFSoftOptions::Update_CheckBox()
{
    // Unchecking internet disables the update box but keeps its checked state, so the box comes
    // back as it was when internet is checked again.
    if (m_enCon->isChecked()) {
        m_update->setEnabled(true);
    } else {
        m_update->setEnabled(false);
        m_checkUpdate->setEnabled(false);
    }
    // Check now is enabled only when the update box is both enabled and checked, which also needs
    // internet to be on.
    m_checkUpdate->setEnabled(m_update->isEnabled() && m_update->isChecked());
}

void TFSoftOptions::CB_En_ConClick() { Update_CheckBox(); }

void TFSoftOptions::Btn_Check_UpdateClick()
{
    // Ask_Version runs before the cursor is restored, so the wait cursor covers the whole request.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const VersionAnswer answer = Ask_Version();
    QApplication::restoreOverrideCursor();
    if (answer == VersionAnswer::Newer) {
        // A newer version shows a link to the encoded download address. Activating it calls
        // LL_Check_UpdateLinkClick, which opens the link with the desktop's handler.
        m_checkUpdateLink->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                                       .arg(makerDownloadUrl().toString(QUrl::FullyEncoded),
                                            catalogueText(OptionsText::kNewVersion).toHtmlEscaped()));
    } else {
        // Unreachable: say so, rather than claim there is no newer version.
        m_checkUpdateLink->setText(catalogueText(answer == VersionAnswer::Unreachable
                                                     ? OptionsText::kUpdateServerUnreachable
                                                     : OptionsText::kNoUpdate)
                                       .toHtmlEscaped());
    }
    m_checkUpdateLink->show();
}

void TFSoftOptions::LL_Check_UpdateLinkClick(const QString& Link) { QDesktopServices::openUrl(QUrl(Link)); }

void TFSoftOptions::Btn_OKClick()
{
    AppState& s = appState();
    s.Language = Language_In_Use;
    s.Enable_Internet = m_enCon->isChecked();
    s.Enable_Update = m_update->isChecked();
    if (m_timer)
        UpdateCheckTimer::follow(*m_timer, s);
    s.Enable_Jump_Field_Tables = m_jumpTable->isChecked();
    s.Double_Click_Auto_Size = m_autoSize->isChecked();
    accept();
}
