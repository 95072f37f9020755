#include "CheckCommunication.h"
#include "CheckLoRaWAN.h"
#include "Commands.h"

#include "core/texts/Catalogue.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

int cmdCheck(const QStringList& args)
{
    QTextStream err(stderr);
    if (args.size() != 1) {
        err << "usage: kx48r21-cli check PROJECT_DIR\n";
        return 2;
    }
    const QString projectDir = QDir::toNativeSeparators(args.first());
    if (!QFileInfo(projectDir).isDir()) {
        err << "kx48r21-cli check: no project folder " << projectDir << "\n";
        return 2;
    }

    // Messages as the windows show them: the built-in English texts.
    Catalogue texts;
    texts.Fill_Default_Texts();

    // The project's files are checked one after the other, as their dialogs
    // would on OK; the first failure ends the command.
    if (const int rc = checkCommunicationSettings(projectDir, texts); rc != 0)
        return rc;
    if (const int rc = checkLoRaWANGateway(projectDir, texts); rc != 0)
        return rc;

    return 0;
}
