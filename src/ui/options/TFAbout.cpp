/*
 * Builds a fixed-size modal about box with widgets placed at absolute positions rather than by
 * layouts. The constructor sets the fixed captions. The description, software code, version and
 * document code are set in showEvent. The picture and the maker address label share one event
 * filter, which opens the maker's home page on a left click.
 */
#include "ui/options/TFAbout.h"

#include "core/app/AppState.h"
#include "core/app/MakerSite.h"
#include "ui/common/WidgetSetup.h"
#include "ui/options/ProductPicture.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {
// Client area size; label widths and the OK button's position are worked out from it.
constexpr int kClientWidth = 425;
constexpr int kClientHeight = 148;
constexpr int kPictureSize = 81;
} // namespace

TFAbout::TFAbout(QWidget* parent)
    : QDialog(parent, kFixedDialogFlags)
{
    setObjectName(QStringLiteral("TFAbout"));
    setModal(true);
    setWindowTitle(QStringLiteral("About..."));

    m_image2 = named<QLabel>(this, "Image2");
    m_image2->setGeometry(12, 12, kPictureSize, kPictureSize);
    m_image2->setScaledContents(true);
    m_image2->setPixmap(productPicture(kPictureSize));
    m_image2->setCursor(Qt::PointingHandCursor);
    m_image2->installEventFilter(this);

    // Captions start at x 110, to the right of the 81-pixel picture placed at x 12.
    QLabel* title = label("Label1", QStringLiteral("Software Tessaro "), 110, 10);
    QFont big = title->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    title->setFont(big);
    title->adjustSize();

    m_label2 = label("Label2", QString(), 110, 36);
    label("Label6", QStringLiteral("Software Code : "), 110, 58);
    m_label9 = label("Label9", QString(), 230, 58);
    label("Label3", QStringLiteral("Version :"), 110, 76);
    m_label10 = label("Label10", QString(), 230, 76);
    label("Label8", QStringLiteral("Document Code :"), 110, 94);
    m_label12 = label("Label12", QString(), 230, 94);

    m_label4 = label("Label4", makerAddress(), 12, 120);
    QFont link = m_label4->font();
    link.setUnderline(true);
    m_label4->setFont(link);
    m_label4->setStyleSheet(QStringLiteral("color: blue;"));
    m_label4->setCursor(Qt::PointingHandCursor);
    m_label4->installEventFilter(this);
    m_label4->adjustSize();

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("LbButton1"));
    // The button sits at the bottom right: x 425 - 92 = 333, y 148 - 36 = 112.
    ok->setGeometry(kClientWidth - 92, kClientHeight - 36, 80, 26);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(kClientWidth, kClientHeight);
}

QLabel* TFAbout::label(const char* name, const QString& text, int x, int y)
{
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    l->move(x, y);
    l->resize(kClientWidth - x - 12, l->sizeHint().height());
    return l;
}

void TFAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows started by the program refill the texts; a show from the window system, such as a
    // restore, skips this.
    if (event->spontaneous())
        return;
    m_label2->setText(QString::fromLatin1(kSwDesc));
    m_label9->setText(QString::fromLatin1(kSwCode));
    m_label10->setText(QString::fromLatin1(kSwVersion));
    m_label12->setText(QStringLiteral("DX48R21"));
    setFixedSize(kClientWidth, kClientHeight);
}

bool TFAbout::eventFilter(QObject* watched, QEvent* event)
{
    // The release is consumed, so the label does not also handle the click.
    if ((watched == m_image2 || watched == m_label4) && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Label4Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFAbout::Label4Click() { QDesktopServices::openUrl(makerHomeUrl()); }
