#include "core/app/AppState.h"
#include "ui/app/TFTessaroneFirmWare.h"
#include "ui/comm/TFParGen.h"
#include "ui/lorawan/TFLoRaWAN_Gateway.h"
#include "ui/options/TFAbout.h"
#include "ui/options/TFSoftOptions.h"
#include "ui/projects/TFNew_Project.h"
#include "ui/projects/TFOpenConf.h"
#include "ui/update/TFBoot.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The name, not the display name: a display name is appended to every
    // window title, and the titles must read exactly as given.
    QApplication::setApplicationName(QString::fromLatin1(kSwCode));

    // The main window comes first: creating it reads the settings and loads the
    // catalogue, which every later window needs when it is created.
    TFTessaroneFirmWare mainWindow(QCoreApplication::applicationDirPath());

    // Every other window is created once here, in this order, owned by the main
    // window, and handed to it with its set...Dialog() call (which also makes a
    // language switch re-text it). Add new windows the same way.
    mainWindow.setLoRaWANDialog(new TFLoRaWAN_Gateway(&mainWindow));
    mainWindow.setNewProjectDialog(new TFNew_Project(&mainWindow));
    mainWindow.setOpenConfDialog(new TFOpenConf(&mainWindow));
    mainWindow.setAboutDialog(new TFAbout(&mainWindow));
    mainWindow.setOptionsDialog(new TFSoftOptions(&mainWindow));
    mainWindow.setBootDialog(new TFBoot(&mainWindow));
    mainWindow.setParGenDialog(new TFParGen(&mainWindow));

    mainWindow.show();
    return app.exec();
}
