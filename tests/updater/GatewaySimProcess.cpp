/*
 * Drives the gateway emulator as a child process. start launches it on a random loopback address
 * with a temporary dump folder and waits for its "listening on" line. stop ends it with terminate
 * and loads every file of that folder into regions, while kill ends it without reading anything.
 * The destructor calls kill, so a test that returns early leaves no emulator running.
 */
#include "GatewaySimProcess.h"

#include <QDir>
#include <QFile>

GatewaySimProcess::~GatewaySimProcess() { kill(); }

bool GatewaySimProcess::start(const QStringList& extraArgs)
{
    // Up to five addresses are tried. Only exit code 3 leads to another try; any other early end
    // fails at once.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_address = randomLoopbackAddress();
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral(KX_GATEWAYSIM_EXE),
                        QStringList{QStringLiteral("--address"), m_address, QStringLiteral("--dump"), m_dump.path()}
                            + extraArgs);
        if (!m_process.waitForStarted(5000))
            return false;
        while (m_process.state() == QProcess::Running && !m_output.contains(QLatin1String("listening on"))) {
            m_process.waitForReadyRead(200);
            m_output += QString::fromLocal8Bit(m_process.readAllStandardOutput());
        }
        if (m_output.contains(QLatin1String("listening on")))
            return true;
        // Waiting lets exitCode report the run that just ended. The text is cleared so a retry
        // cannot find a stale "listening on".
        m_process.waitForFinished(2000);
        m_output.clear();
        if (m_process.exitCode() != 3) // 3: the address was taken, try another
            return false;
    }
    return false;
}

bool GatewaySimProcess::stop()
{
    if (m_process.state() != QProcess::Running)
        return false;
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        return false;
    m_output += QString::fromLocal8Bit(m_process.readAllStandardOutput());
    const QDir dir(m_dump.path());
    // Files are read in name order, and one that cannot be opened is left out. Regions are loaded
    // even when the exit below turns out not to be clean.
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            m_regions.insert(name, f.readAll());
    }
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

void GatewaySimProcess::kill()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}
