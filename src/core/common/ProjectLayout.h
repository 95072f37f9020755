#pragma once

#include "core/common/Paths.h"

#include <QString>

// Every name of the program folder and of a configuration folder, spelled once.
// Readers, writers, the command-line tool and the tests all take them from here.
namespace ProjectLayout {

// Beside the program.
inline QString masterFolderName() { return QStringLiteral("MASTER"); }
inline QString projectsFolderName() { return QStringLiteral("PROJECTS"); }
inline QString languageFolderName() { return QStringLiteral("LANGUAGE"); }
inline QString settingsFileName() { return QStringLiteral("Tessaro.xml"); }
inline QString jobFileName() { return QStringLiteral("Ethernet_Update.xml"); }
inline QString updaterBaseName() { return QStringLiteral("Ethernet_Update"); }
inline QString firmwareFileName() { return QStringLiteral("Duz48E21.sim"); }
inline QString defaultFlagFileName() { return QStringLiteral("DefaultFlag.bmp"); }

// Installed: the shipped files under <prefix>/share/kx48r21 (the executables in
// <prefix>/bin), the user's own under kx48r21 in the user's data and config folders.
inline QString installFolderName() { return QStringLiteral("kx48r21"); }
inline QString sharedFolderFromProgram() { return QStringLiteral("../share/kx48r21"); }

// Inside a configuration folder.
inline QString parGenFileName() { return QStringLiteral("ParGen.xml"); }
inline QString loRaWANGatewayFileName() { return QStringLiteral("LoRaWAN_Gateway.xml"); }
inline QString binFolderName() { return QStringLiteral("bin"); }
inline QString bank1FileName() { return QStringLiteral("bank1.bin"); }
inline QString bank2FileName() { return QStringLiteral("bank2.bin"); }
inline QString updateLogFileName() { return QStringLiteral("update.log"); }
// Where a new image pair is put together before it replaces bin as a whole
// (beside bin), or, where bin cannot be swapped, inside bin before and after
// it is complete.
inline QString binSwapFolderName() { return QStringLiteral(".bin.swap"); }
inline QString pairStagingFolderName() { return QStringLiteral(".pair.new"); }
inline QString pairReadyFolderName() { return QStringLiteral(".pair.ready"); }

// Locks: held while a configurator has the configuration open, and while one
// writer reads and writes its files.
inline QString openLockFileName() { return QStringLiteral(".kx48r21.open.lock"); }
inline QString writeLockFileName() { return QStringLiteral(".kx48r21.write.lock"); }
inline bool isLockFileName(const QString& name) { return name == openLockFileName() || name == writeLockFileName(); }

inline QString parGenFile(const QString& projectPath) { return joinPath(projectPath, parGenFileName()); }
inline QString loRaWANGatewayFile(const QString& projectPath)
{
    return joinPath(projectPath, loRaWANGatewayFileName());
}
inline QString binFolder(const QString& projectPath) { return joinPath(projectPath, binFolderName()); }
inline QString bank1File(const QString& projectPath) { return joinPath(binFolder(projectPath), bank1FileName()); }
inline QString bank2File(const QString& projectPath) { return joinPath(binFolder(projectPath), bank2FileName()); }
inline QString binSwapFolder(const QString& projectPath) { return joinPath(projectPath, binSwapFolderName()); }
inline QString updateLogFile(const QString& projectPath) { return joinPath(projectPath, updateLogFileName()); }
inline QString openLockFile(const QString& projectPath) { return joinPath(projectPath, openLockFileName()); }
inline QString writeLockFile(const QString& projectPath) { return joinPath(projectPath, writeLockFileName()); }

inline QString firmwareFile(const QString& masterPath) { return joinPath(masterPath, firmwareFileName()); }

} // namespace ProjectLayout
