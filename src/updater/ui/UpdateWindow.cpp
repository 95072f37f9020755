/*
 * Builds the updater's window: a bold title, a labelled progress bar for each job operation, a
 * bounded log, a status line and a Close button. The slots address bars by operation index and
 * ignore indices that have no bar. Until finish() has run, a close attempt is refused and
 * cancelRequested is emitted instead, so the run has to end and call finish() before the window
 * can close.
 */
#include "updater/ui/UpdateWindow.h"

#include "updater/run/UpdaterTexts.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

UpdateWindow::UpdateWindow(const TransferJob* job, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TFEthernet_Update"));
    // With no job, or a job without a title, the window falls back to the catalogue's window
    // title.
    const QString title = job && !job->title.isEmpty() ? job->title : updaterText(UpdaterText::kWindowTitle);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("L_Title"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    layout->addWidget(m_title);
    if (job) {
        for (int i = 0; i < job->operations.size(); ++i) {
            const TransferOperation& op = job->operations[i];
            // Shows the file name without its folder and the start address in upper-case hex,
            // padded to five digits: 0x1A00 gives 01A00, while 0x123456 stays 123456.
            auto* label = new QLabel(
                QStringLiteral("%1 → 0x%2")
                    .arg(QFileInfo(op.fileName).fileName())
                    .arg(QString::number(op.startAddress, 16).toUpper().rightJustified(5, QLatin1Char('0'))),
                this);
            label->setObjectName(QStringLiteral("L_Operation_%1").arg(i + 1));
            auto* bar = new QProgressBar(this);
            bar->setObjectName(QStringLiteral("PB_Operation_%1").arg(i + 1));
            bar->setRange(0, 100);
            bar->setValue(0);
            layout->addWidget(label);
            layout->addWidget(bar);
            m_bars.append(bar);
        }
    }
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("M_Log"));
    m_log->setReadOnly(true);
    // Once 500 blocks are held, the oldest lines drop off.
    m_log->setMaximumBlockCount(500);
    layout->addWidget(m_log, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("L_Status"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    m_close = new QPushButton(updaterText(UpdaterText::kClose), this);
    m_close->setObjectName(QStringLiteral("Btn_Close"));
    // Only finish() enables it; before then, closeEvent would refuse to close anyway.
    m_close->setEnabled(false);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(m_close, 0, Qt::AlignRight);
    resize(520, 360);
}

void UpdateWindow::centreOn(const QPoint& centre)
{
    const QScreen* screen = QGuiApplication::screenAt(centre);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The size the window will have when shown: its layout may still grow it.
    if (layout())
        layout()->activate();
    const QRect area = screen->availableGeometry();
    QRect frame(QPoint(), frameGeometry().size());
    frame.moveCenter(centre);
    // Clamps each axis to the available area; qMax keeps the upper bound at or above the lower
    // one, so a window larger than the screen pins to its left or top edge. For example, with an
    // area 1920 wide, a frame 600 wide and centre x 1900, left 1600 becomes 1320.
    move(qBound(area.left(), frame.left(), qMax(area.left(), area.right() + 1 - frame.width())),
         qBound(area.top(), frame.top(), qMax(area.top(), area.bottom() + 1 - frame.height())));
}

void UpdateWindow::appendLog(const QString& line) { m_log->appendPlainText(line); }

void UpdateWindow::setProgress(int operation, int done, int total)
{
    // Indices without a bar are ignored, and a total of zero counts as complete. qint64 keeps
    // done*100 from overflowing int: 30,000,000 of 60,000,000 gives 50.
    if (operation >= 0 && operation < m_bars.size())
        m_bars[operation]->setValue(total > 0 ? int(qint64(done) * 100 / total) : 100);
}

void UpdateWindow::operationFinished(int operation, bool ok)
{
    // A failed operation leaves its bar where the last progress report put it.
    if (operation >= 0 && operation < m_bars.size() && ok)
        m_bars[operation]->setValue(100);
}

void UpdateWindow::finish(bool ok, const QString& error)
{
    m_finished = true;
    m_status->setText(ok ? updaterText(UpdaterText::kCompleted) : error);
    m_close->setEnabled(true);
    m_close->setFocus();
}

void UpdateWindow::closeEvent(QCloseEvent* event)
{
    if (!m_finished) {
        // Refused while the run goes on: the run has to end and call finish() before a later close
        // is accepted.
        appendLog(updaterText(UpdaterText::kStopping));
        emit cancelRequested();
        event->ignore();
        return;
    }
    event->accept();
}
