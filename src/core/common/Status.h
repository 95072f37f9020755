#pragma once

#include <QList>
#include <QString>

// Outcome of an operation that can fail with a text for the user (I/O, parsing).
struct Status {
    bool ok = true;
    QString error;

    static Status Ok() { return {}; }
    static Status Fail(const QString& text) { return {false, text}; }
    explicit operator bool() const { return ok; }
};

// A failed input check: the catalogue entry to show and the values for its
// "%d" placeholders, in order. Checks return this; the windows show it.
struct CheckFailure {
    int entry = -1;
    QList<qint64> args;

    bool operator==(const CheckFailure&) const = default;
};
