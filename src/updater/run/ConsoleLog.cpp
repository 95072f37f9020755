/*
 * Writes observer events as console lines, each flushed at once, and prints an operation's
 * progress only when it enters a new tenth.
 */
#include "updater/run/ConsoleLog.h"

#include <cstdio>

void printLine(const QString& line, bool error)
{
    FILE* out = error ? stderr : stdout;
    std::fputs(line.toLocal8Bit().constData(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

void ConsoleLog::log(const QString& line) { printLine(line); }

void ConsoleLog::progress(int operation, int done, int total)
{
    // A new operation's slot starts at -1, which no tenth equals, so its first report always
    // prints.
    while (m_shown.size() <= operation)
        m_shown.append(-1);
    // A total of 0 counts as complete (100%). For 7 done of 20, the tenth is 3 and the line shows
    // 30%.
    const int tenth = total > 0 ? done * 10 / total : 10;
    if (tenth == m_shown[operation])
        return;
    m_shown[operation] = tenth;
    printLine(QStringLiteral("Operation %1: %2% (%3/%4)").arg(operation + 1).arg(tenth * 10).arg(done).arg(total));
}

void ConsoleLog::operationFinished(int operation, bool ok)
{
    printLine(QStringLiteral("Operation %1: %2")
                  .arg(operation + 1)
                  .arg(ok ? QStringLiteral("done") : QStringLiteral("FAILED")));
}
