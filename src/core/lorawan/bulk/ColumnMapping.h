#pragma once

#include "core/common/Status.h"
#include "core/lorawan/bulk/DeviceFields.h"
#include "core/lorawan/bulk/DeviceSheet.h"

#include <QList>

#include <optional>

// A heading as headings are compared: lower case, without '_', '-' and blanks.
QString headingKey(const QString& heading);

// Which device field each column of a sheet fills. Several columns may fill
// the same field (a network server's "name", else its "id"): the one with the
// lowest rank that holds a value wins, ties going to the leftmost column.
class ColumnMapping {
public:
    struct Target {
        std::optional<DeviceField> field; // nothing: the column is ignored
        int rank = 0;
    };

    ColumnMapping() = default;
    explicit ColumnMapping(qsizetype columns)
        : m_targets(columns)
    {
    }

    // The mapping the headings of `sheet` give: our own list's names and the
    // network servers' headings and JSON paths, whatever the format. With
    // DeviceListFormat::Auto the sheet's format is decided here from its
    // headings (JSON is decided by the reader).
    static ColumnMapping recognise(DeviceSheet& sheet);

    qsizetype size() const { return m_targets.size(); }
    const Target& target(qsizetype column) const { return m_targets.at(column); }
    void set(qsizetype column, std::optional<DeviceField> field);
    // `column` is a heading of the sheet (any case), `field` an attribute name,
    // or empty or "none" for no field. Fails with a text naming the wrong part.
    Status set(const DeviceSheet& sheet, const QString& column, const QString& field);

    // The columns that fill no field, in file order.
    QList<qsizetype> unused() const;
    // The columns that fill `field`, best first.
    QList<qsizetype> columnsOf(DeviceField field) const;

private:
    QList<Target> m_targets;
};
