#pragma once

#include <QList>
#include <QString>

// Outcome of an operation that can fail with a text for the user (I/O, parsing).
// A dropped result is a failure nobody hears of, so the compiler flags it.
struct [[nodiscard]] Status {
    bool ok = true;
    QString error;

    static Status Ok() { return {}; }
    static Status Fail(const QString& text) { return {false, text}; }
    explicit operator bool() const { return ok; }
};

// Where a failed check points, so that a window can take the user there.
// A form check names its field; a table check names the table, its row and
// column (1-based rows; `device` is the device row whose rules are meant).
struct CheckPlace {
    QString field;
    int table = -1;
    int device = 0;
    int row = 0;
    int column = -1;

    bool isEmpty() const { return field.isEmpty() && table < 0; }
    bool operator==(const CheckPlace&) const = default;
};

// A failed input check: the catalogue entry to show and the values for its
// "%d" placeholders, in order, and the place of the fault. Checks return
// this; the windows show it.
struct CheckFailure {
    int entry = -1;
    QList<qint64> args;
    CheckPlace place = {};

    // The same message is the same failure; the place is compared on its own.
    bool operator==(const CheckFailure& other) const { return entry == other.entry && args == other.args; }
};
