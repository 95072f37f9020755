// The update dialog's comparison of the device with the open configuration.
#include "ui/update/TFBoot.h"

#include "core/app/AppState.h"
#include "core/readback/DeviceComparison.h"
#include "core/readback/DeviceReadback.h"
#include "ui/common/CatalogueText.h"
#include "ui/common/MessageService.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QPushButton>
#include <QThread>

namespace {
// Catalogue entry numbers handed to catalogueText for every text this file shows.
enum Entry {
    kCompare = 2000,
    kCompareHint = 2001,
    kReading = 2002,
    kSame = 2003,
    kDiffers = 2004,
    kNotRead = 2005,
    kCheckAddress = 1637,
};

// A message box has room for this many lines; the command line's diff gives them all.
constexpr int kShownLines = 40;
} // namespace

void TFBoot::setCompareTexts()
{
    m_compare->setText(catalogueText(kCompare));
    m_compare->setToolTip(catalogueText(kCompareHint));
}

void TFBoot::Btn_CompareClick()
{
    // Empty or malformed text fails here, before the buttons are disabled, so this early return
    // leaves the dialog as it was.
    const QHostAddress host(typedAddress());
    if (host.protocol() != QAbstractSocket::IPv4Protocol) {
        showError(this, catalogueText(kCheckAddress));
        return;
    }
    // The buttons stay off while the device is read so no second comparison or update can start;
    // every path below turns them back on.
    setButtonsEnabled(false);
    setStatus(QStringLiteral("%1 %2…").arg(catalogueText(kReading), host.toString()));

    // Read aside, so that the window keeps painting while the device answers.
    ImagePair device;
    Status read;
    QEventLoop wait;
    // The lambda captures read and device by reference; they stay valid because this function does
    // not go on until the thread has ended.
    QThread* reader = QThread::create([&] { read = readDeviceImages(host, DeviceReadbackOptions(), device); });
    connect(reader, &QThread::finished, &wait, &QEventLoop::quit);
    reader->start();
    // Painting goes on, but clicks and keys are held back, so the dialog cannot be acted on while
    // the read runs.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    // Joins the thread after its finished signal, so the delete below never meets a running
    // thread.
    reader->wait();
    delete reader;

    QStringList lines;
    // Starts as the read's result, so a failed read skips the comparison and is reported by the
    // first branch.
    Status compared = read;
    if (compared)
        compared = compareProjectWithImages(appState().Project_Path, appState().catalogue, device, false, lines);
    setStatus(QString());
    if (!read) {
        showError(this, catalogueText(kNotRead) + QLatin1Char('\n') + read.error);
    } else if (!compared) {
        showError(this, compared.error);
    } else if (lines.isEmpty()) {
        showInformation(this, catalogueText(kSame));
    } else {
        // With 55 differing lines, the first 40 are shown and then "… (+15)".
        QStringList shown = lines.mid(0, kShownLines);
        if (lines.size() > kShownLines)
            shown << QStringLiteral("… (+%1)").arg(lines.size() - kShownLines);
        showInformation(this, catalogueText(kDiffers) + QLatin1Char('\n') + shown.join(QLatin1Char('\n')));
    }
    setButtonsEnabled(true);
}
