/*
 * Runs the communication-settings dialog: four foldable category panels in a scrolling group. Each
 * panel holds rows of a label and one or more widgets, built from the fields of the ParGenForm
 * model. Widgets carry their field's name and are kept in m_fields, so values travel by name.
 * pushField copies model to widget under the m_pushing guard; the change handlers pull a value
 * back and, for some fields, have the model recompute which fields are shown or enabled before
 * layoutRows places the rows again. Each opening rereads the settings file; OK checks the values
 * with Controllo_Dati and writes them, and Cancel asks first when Is_Change is set.
 */
#include "ui/comm/TFParGen.h"
#include "ui/common/CatalogueText.h"
#include "ui/common/WindowSize.h"

#include "core/app/AppState.h"
#include "core/comm/CommText.h"
#include "core/comm/ParGenFields.h"
#include "core/comm/ParGenFile.h"
#include "core/texts/WindowText.h"
#include "ui/comm/CategoryPanel.h"
#include "ui/comm/CategoryPanelGroup.h"
#include "ui/comm/ParGenFieldTexts.h"
#include "ui/common/ConfigurationWrite.h"
#include "ui/common/MessageService.h"
#include "ui/common/TitlePanel.h"
#include "ui/common/WidgetSetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QValidator>
#include <QWheelEvent>

#include <algorithm>

namespace {
constexpr int kLabelX = 12;
constexpr int kLabelWidth = 184;
constexpr int kFieldX = 200;
constexpr int kFieldWidth = 220;
constexpr int kFieldHeight = 22;
constexpr int kLabelHeight = 16;
// A check box alone on its row reaches to the row's end, a margin short of the scroll bar.
constexpr int kFullRowWidth = 422;
// Each octet is 40 px wide and the next one starts 52 px on, which leaves 12 px for the dot. Octet
// i sits at 200 + 52i, so the fourth starts at 356 and ends at 396.
constexpr int kOctetWidth = 40;
constexpr int kOctetStep = 52;
// First label 12 px below the content top, each label 3 px below its field's top.
constexpr int kFirstFieldTop = 9;
constexpr int kLabelDrop = 3;
// Space left under the last shown row when a panel's content height is set.
constexpr int kBottomMargin = 12;

// Catalogue entries of the window; the fields' own are in kParGenFieldTexts.
namespace ParGenText {
constexpr int kTitle = 400;
constexpr int kDescription = 401;
constexpr int kOk = 402;
constexpr int kCancel = 403;
constexpr int kOkHint = 404;
constexpr int kCancelHint = 405;
constexpr int kEthernetConnection = 406;
constexpr int kLoRaWAN = 1337;
constexpr int kSerial = 446;
constexpr int kEthernet = 425;
} // namespace ParGenText

QString str(const char* s) { return QString::fromLatin1(s); }
// "E_Ethernet_IP" from "E_Ethernet_IP1", "L_..." from any field prefix.
QString labelNameFor(const QString& field)
{
    // Keeps everything from the first underscore on behind an L, so E_Ethernet_TCP_Port gets the
    // label L_Ethernet_TCP_Port.
    const qsizetype underscore = field.indexOf(QLatin1Char('_'));
    return QStringLiteral("L") + field.mid(underscore);
}

// The end-node hex fields show what is typed in capitals.
class UpperCaseValidator final : public QValidator {
public:
    using QValidator::QValidator;
    // Only changes the case and accepts everything; OnKeyPress, in the event filter, decides which
    // characters may be typed.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};
namespace ChoiceText {
inline constexpr int kPrivate = 1914;
inline constexpr int kPublic = 1915;
inline constexpr int kParityNone = 1916;
inline constexpr int kParityOdd = 1917;
inline constexpr int kParityEven = 1918;
inline constexpr int kOneStopBit = 1919;
inline constexpr int kTwoStopBits = 1920;
} // namespace ChoiceText

// Drop-downs whose items are shown in the chosen language; ParGen.xml keeps
// the items themselves (a name or a position), whatever the language.
struct ChoiceTexts {
    const char* field;
    std::array<int, 3> entries; // one per item, in the items' order; 0 past the last
};
const ChoiceTexts kChoiceTexts[] = {
    {pg::Network_Type, {ChoiceText::kPrivate, ChoiceText::kPublic}},
    {pg::Serial_Parity, {ChoiceText::kParityNone, ChoiceText::kParityOdd, ChoiceText::kParityEven}},
    {pg::Serial_StopBits, {ChoiceText::kOneStopBit, ChoiceText::kTwoStopBits}},
};

// What the drop-down of `field` shows for its items.
QStringList shownItems(const FormField& field)
{
    // Replaces only the leading items that have a nonzero entry in the table. Further items, and
    // fields that are not in the table, show their stored text unchanged.
    for (const ChoiceTexts& c : kChoiceTexts) {
        if (field.name != QLatin1String(c.field))
            continue;
        QStringList shown = field.items;
        for (qsizetype i = 0; i < shown.size() && i < qsizetype(c.entries.size()) && c.entries[i] != 0; ++i)
            shown[i] = catalogueText(c.entries[i]);
        return shown;
    }
    return field.items;
}
} // namespace

TFParGen::TFParGen(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFParGen"));
    // A dialog frame with a title, a system menu and a close box, and no other title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    FormCreate();
}

// ---------------------------------------------------------------- creation

void TFParGen::FormCreate()
{
    m_title = new TitlePanel(this);
    m_group = new CategoryPanelGroup(QStringLiteral("CPG_Panels"), this);

    auto* buttons = named<QWidget>(this, "P_Buttons");
    Btn_OK = named<QPushButton>(buttons, "Btn_OK");
    Btn_Cancel = named<QPushButton>(buttons, "Btn_Cancel");
    buttonsAtRight({Btn_OK, Btn_Cancel}, buttons)->setContentsMargins(12, 8, 12, 8);
    connect(Btn_OK, &QPushButton::clicked, this, &TFParGen::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFParGen::Btn_CancelClick);

    // Title panel, scrolling group and button bar are stacked vertically; only the group stretches
    // when the dialog grows.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addWidget(m_group, 1);
    layout->addWidget(buttons);

    // Each build step creates its panel, its rows and their widgets, and registers the widgets in
    // m_fields and m_labels by name.
    buildEthernetConnection();
    buildLoRaWAN();
    buildSerial();
    buildEthernet();

    // The wheel scrolls the group wherever the pointer is inside it, also
    // over lists that would otherwise change their choice.
    m_group->viewport()->installEventFilter(this);
    // Runs once, after every panel is built; a widget created later would not be filtered.
    for (QWidget* w : m_group->findChildren<QWidget*>())
        w->installEventFilter(this);

    // The group scrolls: a screen lower than the form shows it all the same.
    rememberWindowSize(this, QSize(kClientWidth, kClientHeight));
    // All panels are hidden first; Order_TAB_Panels then shows the ones this model uses, in its
    // order.
    for (CategoryPanel* p : m_group->panels())
        p->hide();
    Order_TAB_Panels();
    Move_GroupBoxs();
    m_form.connectionKind = ParGenForm::ConnectionKind::OnlyCable;
    // Texts come last, once every widget and label exists to receive them.
    Set_Lang();
}

// Creates the widget for the field's kind and connects its change signal: text fields and lists to
// On_Change, boxes to On_Click. It registers the widget in m_fields under the field's name, and
// pullField later finds the model field by that name.
QWidget* TFParGen::makeField(const FormField& field, QWidget* parent)
{
    QWidget* w = nullptr;
    switch (field.kind) {
    case FormField::Kind::Text: {
        auto* e = new QLineEdit(parent);
        if (field.maxLength > 0)
            e->setMaxLength(field.maxLength);
        connect(e, &QLineEdit::textChanged, this, [this, e] { On_Change(e); });
        w = e;
        break;
    }
    case FormField::Kind::Check: {
        auto* c = new QCheckBox(parent);
        connect(c, &QCheckBox::toggled, this, [this, c] { On_Click(c); });
        w = c;
        break;
    }
    case FormField::Kind::Choice: {
        auto* c = new QComboBox(parent);
        c->setEditable(false);
        c->addItems(shownItems(field));
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { On_Change(c); });
        w = c;
        break;
    }
    }
    w->setObjectName(field.name);
    // Placed in the field column at top 0; layoutRows sets the vertical position later.
    w->setGeometry(kFieldX, 0, kFieldWidth, kFieldHeight);
    m_fields.insert(field.name, w);
    return w;
}

QLabel* TFParGen::makeLabel(const QString& name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(kLabelX, 0, kLabelWidth, kLabelHeight);
    m_labels.insert(name, l);
    return l;
}

// An empty labelName gives a row without a label. A check box without a label widens across the
// label column, since its own text is the caption.
TFParGen::Row TFParGen::fieldRow(CategoryPanel* panel, const char* field, const QString& labelName)
{
    Row row;
    row.field = str(field);
    const FormField& f = m_form.field(field);
    if (!labelName.isEmpty())
        row.label = makeLabel(labelName, panel->content());
    QWidget* w = makeField(f, panel->content());
    if (f.kind == FormField::Kind::Check && !row.label)
        w->setGeometry(kLabelX, 0, kFullRowWidth, kFieldHeight);
    row.widgets << w;
    return row;
}

// Builds a four-part dotted address row whose key is the first octet. Either a lead widget stands
// in the label column, or a label is named from the first octet minus its last character:
// E_Ethernet_IP1 gives L_Ethernet_IP.
TFParGen::Row TFParGen::octetRow(CategoryPanel* panel, const std::array<const char*, 4>& fields, QWidget* lead)
{
    Row row;
    row.field = str(fields[0]);
    if (lead)
        row.widgets << lead;
    else
        row.label = makeLabel(labelNameFor(str(fields[0]).chopped(1)), panel->content());
    for (int i = 0; i < 4; ++i) {
        // Assumes the model declares each octet as a Text field, so that makeField made a
        // QLineEdit.
        auto* e = static_cast<QLineEdit*>(makeField(m_form.field(fields[i]), panel->content()));
        e->setGeometry(kFieldX + i * kOctetStep, 0, kOctetWidth, kFieldHeight);
        e->setAlignment(Qt::AlignRight);
        // Filtered so that a typed "." jumps to the next octet (see KeyPress).
        e->installEventFilter(this);
        row.widgets << e;
        if (i < 3) {
            auto* dot = new QLabel(QStringLiteral("."), panel->content());
            // The dot fills the gap after octet i: x = 200 + 52i + 44, width 52 - 40 - 4 = 8.
            dot->setGeometry(kFieldX + i * kOctetStep + kOctetWidth + 4, 0, kOctetStep - kOctetWidth - 4, kFieldHeight);
            row.widgets << dot;
        }
    }
    return row;
}

void TFParGen::buildEthernetConnection()
{
    CP_Ethernet_Connection = new CategoryPanel(QStringLiteral("CP_Ethernet_Connection"));
    m_group->addPanel(CP_Ethernet_Connection);
    CategoryPanel* p = CP_Ethernet_Connection;
    // Only Device_Name has a label of its own; the three check boxes carry their caption in their
    // own text.
    m_ethConnRows << fieldRow(p, pg::Device_Name, labelNameFor(str(pg::Device_Name))) << fieldRow(p, pg::DHCP_Cable, {})
                  << fieldRow(p, pg::DHCP_WiFi, {}) << fieldRow(p, pg::Enable_DNS, {})
                  << octetRow(p, pg::Pri_DNS, nullptr) << octetRow(p, pg::Sec_DNS, nullptr);
}

void TFParGen::buildLoRaWAN()
{
    CP_LoRaWAN = new CategoryPanel(QStringLiteral("CP_LoRaWAN"));
    m_group->addPanel(CP_LoRaWAN);
    // The panel holds every LoRaWAN field; Move_GroupBoxs and layoutRows decide which of them
    // show.
    for (const char* f : {pg::Mode,
                          pg::RF_Band,
                          pg::Network_Type,
                          pg::Server_Address,
                          pg::Server_Port_Up,
                          pg::Server_Port_Down,
                          pg::KeepAlive,
                          pg::Adaptive_DataRate,
                          pg::DataRate,
                          pg::Transmission_Type,
                          pg::Join_EUI,
                          pg::Activation_Method,
                          pg::Device_Address,
                          pg::Network_Session_Key,
                          pg::Application_Session_Key,
                          pg::Application_Key,
                          pg::Class,
                          pg::Diag_Pos,
                          pg::RX2_Datarate,
                          pg::FreqSubBand}) {
        const bool box = m_form.field(f).kind == FormField::Kind::Check;
        m_loraRows << fieldRow(CP_LoRaWAN, f, box ? QString() : labelNameFor(str(f)));
    }
    // The hex fields are looked up in m_fields, so they must be among the fields built by the loop
    // above.
    for (const char* f : pg::Hex_Fields) {
        auto* e = static_cast<QLineEdit*>(m_fields.value(str(f)));
        e->setValidator(new UpperCaseValidator(e));
        e->installEventFilter(this);
        m_hexFields << e;
    }
}

void TFParGen::buildSerial()
{
    CP_Serial = new CategoryPanel(QStringLiteral("CP_Serial"));
    m_group->addPanel(CP_Serial);
    for (const char* f : {pg::Serial_Serial, pg::Serial_Baudrate, pg::Serial_Parity, pg::Serial_StopBits})
        m_serialRows << fieldRow(CP_Serial, f, labelNameFor(str(f)));
}

void TFParGen::buildEthernet()
{
    CP_Ethernet = new CategoryPanel(QStringLiteral("CP_Ethernet"));
    m_group->addPanel(CP_Ethernet);
    CategoryPanel* p = CP_Ethernet;
    m_ethernetRows << octetRow(p, pg::Ethernet_IP, nullptr) << octetRow(p, pg::Ethernet_SM, nullptr);

    // The Gateway box leads its own octet row.
    FormField gat = m_form.field(pg::Ethernet_En_GAT);
    QWidget* box = makeField(gat, p->content());
    // The box takes the label column's place and width instead of a label, so its caption lines up
    // with the other labels.
    box->setGeometry(kLabelX, 0, kLabelWidth, kFieldHeight);
    m_ethernetRows << octetRow(p, pg::Ethernet_GAT, box);

    // Port rows of other models: present, never shown, not stored.
    for (const char* name : {"E_Ethernet_TCP_Port", "E_Ethernet_UDP_Port"}) {
        Row row;
        // alwaysHidden keeps layoutRows from showing these rows. They are not in m_fields, so they
        // are never pushed or pulled, and Set_Lang finds them by object name.
        row.alwaysHidden = true;
        row.label = makeLabel(labelNameFor(str(name)), p->content());
        auto* e = new QLineEdit(p->content());
        e->setObjectName(str(name));
        e->setGeometry(kFieldX, 0, kFieldWidth, kFieldHeight);
        row.widgets << e;
        m_ethernetRows << row;
    }
}

// ---------------------------------------------------------------- panels and layout

void TFParGen::Order_TAB_Panels() { Order_TAB_Panels_48R21(); }

void TFParGen::Order_TAB_Panels_48R21()
{
    // Shows the four panels, stacks them in this order, and then numbers their captions by that
    // order.
    const QList<CategoryPanel*> order{CP_Ethernet_Connection, CP_LoRaWAN, CP_Serial, CP_Ethernet};
    for (CategoryPanel* p : order)
        p->show();
    m_group->setOrder(order);
    setPanelCaptions();
    // The panels were created in this order, so Tab already walks them 1 to 4.
}

void TFParGen::setPanelCaptions()
{
    // Numbered by their place in the stack; the number stays when the language changes.
    const std::pair<CategoryPanel*, int> captions[] = {{CP_Ethernet_Connection, ParGenText::kEthernetConnection},
                                                       {CP_LoRaWAN, ParGenText::kLoRaWAN},
                                                       {CP_Serial, ParGenText::kSerial},
                                                       {CP_Ethernet, ParGenText::kEthernet}};
    for (const auto& [panel, entry] : captions) {
        // place is the panel's index in the group, so the third panel's caption starts with "3. ".
        const qsizetype place = m_group->panels().indexOf(panel);
        panel->setCaption(QStringLiteral("%1. ").arg(place + 1) + catalogueText(entry));
    }
}

void TFParGen::Move_GroupBoxs()
{
    // The model recomputes which fields are shown and enabled. The widgets then follow: enabled
    // states first, positions second.
    m_form.Move_GroupBoxs();
    applyStates();
    RePosition_Objects_48R21();
}

void TFParGen::RePosition_Objects_48R21()
{
    RePosition_Object_Ethernet_Connection();
    RePosition_Object_LoRaWAN();
    RePosition_Object_Serial();
    RePosition_Object_Ethernet();
}

void TFParGen::RePosition_Object_Ethernet_Connection() { layoutRows(CP_Ethernet_Connection, m_ethConnRows); }
void TFParGen::RePosition_Object_LoRaWAN() { layoutRows(CP_LoRaWAN, m_loraRows); }
void TFParGen::RePosition_Object_Serial() { layoutRows(CP_Serial, m_serialRows); }
void TFParGen::RePosition_Object_Ethernet() { layoutRows(CP_Ethernet, m_ethernetRows); }

// Stacks the visible rows. The top of the n-th visible row is 9 + n x kRowPitch, plus the extra
// height of taller visible rows above it; hidden rows keep their place in the list but take no
// space. A row is hidden when it is alwaysHidden or its model field is invisible; a row without a
// model field shows.
void TFParGen::layoutRows(CategoryPanel* panel, const QList<Row>& rows)
{
    int shown = 0;
    int bottom = 0;
    int taller = 0; // what two-line captions above add to the pitch
    for (const Row& row : rows) {
        const FormField* f = m_form.find(row.field);
        const bool visible = !row.alwaysHidden && (!f || f->visible);
        const int top = kFirstFieldTop + shown * kRowPitch + taller;
        int height = kFieldHeight;
        // A row is as tall as its tallest widget, for example a check box that setBoxCaption
        // wrapped onto two lines.
        for (QWidget* w : row.widgets)
            height = std::max(height, w->height());
        if (row.label) {
            row.label->setVisible(visible);
            row.label->move(row.label->x(), top + kLabelDrop);
        }
        for (QWidget* w : row.widgets) {
            w->setVisible(visible);
            w->move(w->x(), top);
        }
        if (visible) {
            bottom = top + height;
            // A 40 px box in a 22 px row pushes every later row down by 18 px.
            taller += height - kFieldHeight;
            ++shown;
        }
    }
    // The last visible row's bottom plus 12; with no visible row, the content height is 12.
    panel->setContentHeight(bottom + kBottomMargin);
}

void TFParGen::applyStates()
{
    // Enabling follows the model only; a disabled widget stays visible.
    for (const FormField& f : m_form.fields())
        if (QWidget* w = m_fields.value(f.name))
            w->setEnabled(f.enabled);
}

// ---------------------------------------------------------------- texts

void TFParGen::Set_Lang()
{
    // Re-texts everything from the catalogue, then places the rows again, because caption lengths
    // change row heights.
    setWindowTitle(catalogueText(ParGenText::kTitle));
    m_title->setDescription(catalogueText(ParGenText::kDescription));
    Btn_OK->setText(catalogueText(ParGenText::kOk));
    Btn_OK->setToolTip(catalogueText(ParGenText::kOkHint));
    Btn_Cancel->setText(catalogueText(ParGenText::kCancel));
    Btn_Cancel->setToolTip(catalogueText(ParGenText::kCancelHint));
    setPanelCaptions();

    for (const ParGenFieldText& t : kParGenFieldTexts) {
        // Widgets built outside makeField, such as the two port fields, are not in m_fields and
        // are found by object name.
        QWidget* w = m_fields.value(str(t.field));
        if (!w)
            w = findChild<QWidget*>(str(t.field));
        if (!w)
            continue;
        w->setToolTip(catalogueText(t.hint));
        // With a -1 caption only the hint is set, because the row's label belongs to the first
        // octet.
        if (t.caption < 0)
            continue;
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            setBoxCaption(box, catalogueText(t.caption));
            continue;
        }
        // A caption goes to the row's label, named after the field without its trailing digit:
        // E_Ethernet_IP1 gives L_Ethernet_IP.
        QString name = str(t.field);
        if (name.back().isDigit())
            name.chop(1);
        if (QLabel* l = m_labels.value(labelNameFor(name)))
            l->setText(catalogueText(t.caption));
    }

    // The drop-downs show their items in the new language; the choices stay.
    const bool changed = Is_Change;
    // Rebuilding the list items fires On_Change, which sets Is_Change even while pushing. The
    // saved flag is put back, so a language change alone does not count as an edit.
    for (const FormField& f : m_form.fields())
        if (f.kind == FormField::Kind::Choice)
            pushField(f);
    Is_Change = changed;

    // fitCaption starts each label again from its parent's font and shrinks only as needed, so a
    // shorter text in the new language grows back.
    for (QLabel* l : std::as_const(m_labels))
        fitCaption(l);
    // A caption that now takes two lines makes its row taller.
    RePosition_Objects_48R21();
}

void TFParGen::setBoxCaption(QCheckBox* box, const QString& caption)
{
    // Check boxes keep the dialog's type: a caption too long for the row
    // goes on to a second line instead of being set smaller or cut off.
    box->setFont(font());
    box->setText(caption);
    // The height is reset to one row before measuring, so a caption that fits again drops back to
    // one line.
    box->resize(box->width(), kFieldHeight);
    if (box->sizeHint().width() <= box->width())
        return;
    // Break at the last blank that lets the first line fit.
    for (qsizetype cut = caption.lastIndexOf(QLatin1Char(' ')); cut > 0;
         cut = caption.lastIndexOf(QLatin1Char(' '), cut - 1)) {
        // Tries blanks from the right. If none lets the first line fit, the split at the first
        // blank is kept, which gives the shortest first line.
        box->setText(caption.left(cut) + QLatin1Char('\n') + caption.mid(cut + 1));
        if (box->sizeHint().width() <= box->width())
            break;
    }
    // The box grows to the height of the wrapped text, never below one row; layoutRows then gives
    // its row the extra height.
    box->resize(box->width(), std::max(kFieldHeight, box->sizeHint().height()));
}

void TFParGen::fitCaption(QWidget* w)
{
    // The rows have fixed places; a caption that a language makes longer is
    // set in smaller type rather than cut off.
    constexpr qreal kSmallestPointSize = 7.0;
    QFont type = w->parentWidget()->font();
    w->setFont(type);
    // Shrinks in half-point steps down to 7 pt: 9 pt can shrink at most four times. A font sized
    // in pixels reports -1 points, so it never shrinks.
    while (w->sizeHint().width() > w->width() && type.pointSizeF() - 0.5 >= kSmallestPointSize) {
        type.setPointSizeF(type.pointSizeF() - 0.5);
        w->setFont(type);
    }
}

// ---------------------------------------------------------------- showing

void TFParGen::showEvent(QShowEvent* event)
{
    // Only showings by the program itself, not ones from the window system, reload the file and
    // centre the dialog.
    if (!event->spontaneous()) {
        FormShow();
        centreOnScreen();
    }
    QDialog::showEvent(event);
}

void TFParGen::centreOnScreen()
{
    // Every opening starts in the middle of the screen, not over the main
    // window; a dialog taller than the screen keeps its title bar reachable.
    const QScreen* s = parentWidget() ? parentWidget()->screen() : screen();
    // Without a screen, the dialog keeps its position.
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    QRect frame(QPoint(), frameGeometry().size());
    frame.moveCenter(area.center());
    // For example, a 900 px frame on an 800 px area with top 0 would be centred at top about -50,
    // and qMax moves it to 0.
    move(qMax(frame.left(), area.left()), qMax(frame.top(), area.top()));
}

void TFParGen::FormShow()
{
    // A read failure is reported but does not stop the opening; the widgets are still filled from
    // the model.
    const Status loaded = ParGenFile::read(appState().ParGen_File, m_form);
    m_loaded.take(appState().ParGen_File);
    if (!loaded)
        showError(this, loaded.error);
    // A row marked by an earlier failed OK is unmarked before the values are loaded again.
    markRow(m_markedField, false);
    pushAll();
    // Loading fires the change handlers; only what the user does afterwards counts.
    Is_Change = false;
    // Visibility and layout follow the freshly loaded values.
    Move_GroupBoxs();
}

void TFParGen::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The width stays fixed at kClientWidth; only the height may change, and the group scrolls.
    if (width() != kClientWidth)
        resize(kClientWidth, height());
}

// ---------------------------------------------------------------- model <-> widgets

void TFParGen::pushField(const FormField& f)
{
    QWidget* w = m_fields.value(f.name);
    if (!w)
        return;
    // The previous flag is restored rather than cleared, so a push nested inside another push
    // keeps the guard on.
    const bool wasPushing = m_pushing;
    m_pushing = true;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // Only a different text is set, which spares the caret and a needless textChanged.
        if (e->text() != f.text)
            e->setText(f.text);
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
        c->setChecked(f.checked);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        QStringList shown;
        for (int i = 0; i < c->count(); ++i)
            shown << c->itemText(i);
        // The list is rebuilt only when its texts differ, as after a language change. The signals
        // fired by clear and addItems are absorbed by the guard.
        if (const QStringList wanted = shownItems(f); shown != wanted) {
            c->clear();
            c->addItems(wanted);
        }
        c->setCurrentIndex(f.index);
    }
    m_pushing = wasPushing;
}

void TFParGen::pushAll()
{
    for (const FormField& f : m_form.fields())
        pushField(f);
}

void TFParGen::pullField(QWidget* sender)
{
    // Finds the model field by the widget's object name; a widget whose name has no model field
    // changes nothing.
    FormField* f = m_form.find(sender->objectName());
    if (!f)
        return;
    if (auto* e = qobject_cast<QLineEdit*>(sender))
        f->text = e->text();
    else if (auto* c = qobject_cast<QCheckBox*>(sender))
        f->checked = c->isChecked();
    else if (auto* c = qobject_cast<QComboBox*>(sender))
        f->index = c->currentIndex();
}

void TFParGen::On_Change(QWidget* sender)
{
    // Set before the guard check, so loading and pushing set it too; this is why FormShow resets
    // the flag and Set_Lang restores it.
    Is_Change = true;
    // While fields are being filled from the model, the model is already right.
    if (m_pushing)
        return;
    pullField(sender);
    const QString name = sender->objectName();
    const bool band = name == QLatin1String(pg::RF_Band);
    // The band, the mode and the activation method change which fields show, so states and layout
    // are recomputed.
    if (band || name == QLatin1String(pg::Mode) || name == QLatin1String(pg::Activation_Method))
        Move_GroupBoxs();
    if (band) {
        // A new band changes the data-rate choices: the model adjusts DataRate and RX2_Datarate,
        // and both lists are filled again.
        m_form.Change_LoRaWAN_DataRate();
        pushField(m_form.field(pg::DataRate));
        pushField(m_form.field(pg::RX2_Datarate));
    }
}

void TFParGen::On_Click(QWidget* sender)
{
    Is_Change = true;
    if (m_pushing)
        return;
    pullField(sender);
    const QString name = sender->objectName();
    // The DHCP boxes can change which fields are enabled or shown, so states and layout are
    // recomputed.
    if (name == QLatin1String(pg::DHCP_Cable) || name == QLatin1String(pg::DHCP_WiFi))
        Move_GroupBoxs();
}

// ---------------------------------------------------------------- keys and wheel

bool TFParGen::KeyPress(QLineEdit* sender, QKeyEvent* event)
{
    // Only a typed "." is handled here; returning false lets every other key reach the field.
    if (event->text() != QLatin1String("."))
        return false;
    // With no successor, or a hidden or disabled one, the "." is still swallowed and the focus
    // stays.
    const QString next = ParGenForm::octetSuccessor(sender->objectName());
    if (!next.isEmpty()) {
        QWidget* w = m_fields.value(next);
        if (w && w->isVisible() && w->isEnabled())
            w->setFocus(Qt::TabFocusReason);
    }
    return true; // the "." is never typed
}

bool TFParGen::OnKeyPress(QLineEdit*, QKeyEvent* event)
{
    const QString text = event->text();
    // Keys whose text the hex check refuses are swallowed. Keys without text, such as arrows,
    // Backspace and Delete, pass.
    return !text.isEmpty() && !ParGenForm::hexFieldAccepts(text.front());
}

bool TFParGen::FormMouseWheel(QWheelEvent* event)
{
    QWidget* viewport = m_group->viewport();
    // A wheel turn outside the group's viewport, over the title or the buttons for example, is
    // left to the widget.
    if (!viewport->rect().contains(viewport->mapFromGlobal(event->globalPosition().toPoint())))
        return false;
    // Only a turn of the vertical wheel scrolls: sideways wheels and the empty
    // start and end events of touchpad gestures carry no vertical delta.
    if (event->angleDelta().y() == 0)
        return true;
    // Scrolls by the system's lines per notch, one single step of 28 px each; with 3 lines, a
    // notch moves 84 px.
    const int lines = QApplication::wheelScrollLines();
    const auto step = event->angleDelta().y() > 0 ? QAbstractSlider::SliderSingleStepSub
                                                  : QAbstractSlider::SliderSingleStepAdd;
    for (int i = 0; i < lines; ++i)
        m_group->verticalScrollBar()->triggerAction(step);
    return true;
}

bool TFParGen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        // The wheel is taken over only when FormMouseWheel handles it; otherwise the widget under
        // the pointer gets it.
        auto* w = qobject_cast<QWidget*>(watched);
        // Open list popups are windows of their own and scroll themselves.
        if (w && w->window() == this && FormMouseWheel(static_cast<QWheelEvent*>(event)))
            return true;
    } else if (event->type() == QEvent::KeyPress) {
        if (auto* e = qobject_cast<QLineEdit*>(watched)) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Only line edits are checked here: octet fields get the dot handling, hex fields the
            // character check.
            if (ParGenForm::isOctetField(e->objectName()))
                return KeyPress(e, key);
            if (m_hexFields.contains(e))
                return OnKeyPress(e, key);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFParGen::keyPressEvent(QKeyEvent* event)
{
    // Escape behaves like the Cancel button; only the close box skips the question.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Without this, QDialog's own Escape would reject at once and skip the question about
        // unsaved changes.
        Btn_CancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------- OK and Cancel

void TFParGen::Btn_OKClick()
{
    // The mark of an earlier failure is cleared before the values are checked again.
    markRow(m_markedField, false);
    // Controllo_Dati returns the first failure, if there is one; its place names the field to
    // point at.
    if (const auto failure = m_form.Controllo_Dati()) {
        QString message = appState().catalogue.format(*failure);
        const FormField* f = m_form.find(failure->place.field);
        // A failing field that is disabled while DHCP by cable is ticked gets an extra line, since
        // the user cannot edit it in that state.
        if (f && !f->enabled && m_form.field(pg::DHCP_Cable).checked)
            message += QStringLiteral("\n") + catalogueText(CommText::kDhcpTicked);
        showError(this, message);
        // goToField unfolds the panel, scrolls to the field and focuses it, or marks the field's
        // row when it is disabled.
        goToField(failure->place.field);
        return;
    }
    const QString& file = appState().ParGen_File;
    // The dialog is accepted only when writeConfigurationFile reports success. It receives
    // FormShow and a writer that saves the model to the settings file.
    if (writeConfigurationFile(
            this, file, m_loaded, [this] { FormShow(); }, [this, &file] { return ParGenFile::write(file, m_form); }))
        accept();
}

void TFParGen::Btn_CancelClick()
{
    // Nothing edited means no question; answering no keeps the dialog open.
    if (Is_Change && !askYesNo(this, catalogueText(WindowText::kAskExitWithoutSaving)))
        return;
    reject();
}

// ---------------------------------------------------------------- pointing at a field

void TFParGen::goToField(const QString& name)
{
    QWidget* w = m_fields.value(name);
    if (!w)
        return;
    m_group->bringIntoView(w);
    // A disabled field cannot take focus, so its whole row is highlighted instead.
    if (!w->isEnabled()) {
        markRow(name, true);
        return;
    }
    w->setFocus(Qt::OtherFocusReason);
    // Selecting the text lets the user type the correction over it.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->selectAll();
}

void TFParGen::markRow(const QString& field, bool on)
{
    if (field.isEmpty())
        return;
    // Looks through the rows of all four panels for the one that holds the field's widget.
    // m_markedField remembers the one marked row so it can be unmarked later.
    for (const QList<Row>* rows : {&m_ethConnRows, &m_loraRows, &m_serialRows, &m_ethernetRows}) {
        for (const Row& row : *rows) {
            QList<QWidget*> parts = row.widgets;
            if (row.label)
                parts << row.label;
            // An unknown name yields a null widget, which no row holds, so nothing is marked.
            if (!parts.contains(m_fields.value(field)))
                continue;
            for (QWidget* part : parts) {
                part->setProperty("pointedAt", on);
                part->setStyleSheet(on ? QStringLiteral("background-color: #ffe08a;") : QString());
            }
            // Unmarking clears m_markedField, so a second unmark returns at once.
            m_markedField = on ? field : QString();
            return;
        }
    }
}
