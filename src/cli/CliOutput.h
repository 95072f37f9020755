#pragma once

#include "CliCommon.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <concepts>

namespace cli {

// Standard output, the one way the commands write to it. Pieces are gathered
// and written in large blocks; the first failed or short write is kept, later
// pieces are dropped, and finish() reports it: output redirected to a full
// disk must not end as a cut file with exit code 0.
class Output {
public:
    Output() = default;
    // Best effort for a command that returns early: it has a fault of its own to report.
    ~Output() { flush(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    Output& operator<<(QByteArrayView bytes);
    Output& operator<<(const QByteArray& bytes) { return *this << QByteArrayView(bytes); }
    Output& operator<<(const char* text) { return *this << QByteArrayView(text); }
    Output& operator<<(const QString& text) { return *this << text.toUtf8(); } // UTF-8 whatever the locale
    template <std::integral T>
    requires(!std::same_as<T, char> && !std::same_as<T, bool>) Output& operator<<(T number)
    {
        return *this << QByteArray::number(number);
    }

    // Hands everything gathered to the system now (a line of progress).
    void flush();
    // `exitCode` when everything reached the system; otherwise kExitFailed after
    // "Cannot write standard output: <reason>" on stderr for `command`.
    int finish(const char* command, int exitCode = kExitOk);

private:
    QByteArray m_buffer;
    int m_error = 0;
};

// A command's whole result: into `file` through the atomic writer, or to
// standard output when no file is named. The exit code, after any message.
int writeResult(const char* command, const QString& file, const QByteArray& data);

} // namespace cli
