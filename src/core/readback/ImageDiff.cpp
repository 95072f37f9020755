/*
 * Compares two image pairs through their inspected form. inspect turns each pair into two record
 * lists: one as printed, with keys masked unless asked, and one with keys whole. It also keeps the
 * packet forwarder text. diffImagePairs compares the whole-key lists and prints from the printed
 * list at the same indices. Records are paired by place, fields by position, and text lines by
 * number.
 */
#include "core/readback/ImageDiff.h"

#include "core/image/ImageBuilder.h"
#include "core/image/ImageReport.h"

#include <QHash>

namespace {
// diffImagePairs reads shown at the indices of compared, so both lists must hold the same records
// in the same order.
struct Inspected {
    QList<NamedRecord> shown;    // as printed
    QList<NamedRecord> compared; // keys in full
    QByteArray conf;
};

Status inspect(const ImagePair& pair, bool withKeys, Inspected& out)
{
    ParamBlock block;
    InspectedTables tables;
    if (const Status st = inspectImagePair(pair, block, tables); !st)
        return st;
    const NamedRecord params = describeParamBlock(block);
    out.shown = QList<NamedRecord>{params} + describeTables(tables, withKeys);
    out.compared = QList<NamedRecord>{params} + describeTables(tables, true);
    // A device is known by its EUI as well as its place.
    for (QList<NamedRecord>* list : {&out.shown, &out.compared})
        for (NamedRecord& r : *list)
            if (r.title.startsWith(QLatin1String("device ")) && !r.fields.isEmpty())
                r.title += QStringLiteral(" (%1)").arg(r.fields.first().value);
    out.conf = tables.conf;
    return Status::Ok();
}

// Fields that follow from the others (sums, where the next table starts): a
// change shows in the field that caused it.
bool derived(const QString& name)
{
    // Sums and table start addresses. A difference in any of these is not listed on its own.
    static const LayoutField* const fields[] = {
        &kParamBlockLayout[PF_Checksum],     &kHeaderLayout[HF_Address_DevList], &kHeaderLayout[HF_Address_RuleList],
        &kHeaderLayout[HF_Address_ConfFile], &kRuleLayout[RF_data_test_add],
    };
    for (const LayoutField* f : fields) {
        const QLatin1StringView full(f->name);
        // Inspect names a field by its layout name up to the first comma.
        const qsizetype comma = full.indexOf(QLatin1Char(','));
        // Example: a layout name "X, note" matches a field named "X" as well as the full text.
        if (name == full || name == full.left(comma < 0 ? full.size() : comma))
            return true;
    }
    return false;
}

QString arrow(const QString& from, const QString& to) { return from + QStringLiteral(" → ") + to; }

// Records are matched by their place in the image ("device 3", "rule 12").
QString placeOf(const QString& title)
{
    // Example: "device 3" followed by " (" and its EUI gives "device 3". A title without " (" is
    // its own place.
    const qsizetype open = title.indexOf(QLatin1String(" ("));
    return open < 0 ? title : title.left(open);
}
} // namespace

Status inspectImagePair(const ImagePair& pair, ParamBlock& block, InspectedTables& tables)
{
    if (const Status st = Inspect_Bank1(pair.bank1, block); !st)
        return st;
    return Inspect_Bank2(pair.bank2, ImageBuilder::kTablesBase, tables);
}

Status diffImagePairs(const ImagePair& from, const ImagePair& to, bool withKeys, QStringList& lines,
                      const QString& onlyFrom, const QString& onlyTo)
{
    lines.clear();
    Inspected a, b;
    if (const Status st = inspect(from, withKeys, a); !st)
        return st;
    if (const Status st = inspect(to, withKeys, b); !st)
        return st;

    // If a place occurs twice in b, insert keeps the later index.
    QHash<QString, qsizetype> inB;
    for (qsizetype i = 0; i < b.compared.size(); ++i)
        inB.insert(placeOf(b.compared[i].title), i);
    QHash<QString, bool> matched;
    for (qsizetype i = 0; i < a.compared.size(); ++i) {
        const QString place = placeOf(a.compared[i].title);
        const auto j = inB.constFind(place);
        if (j == inB.cend()) {
            lines << a.shown[i].title + QStringLiteral(": ") + onlyFrom;
            continue;
        }
        matched.insert(place, true);
        const NamedRecord& ra = a.compared[i];
        const NamedRecord& rb = b.compared[*j];
        const QString& title = ra.title;
        // Fields are compared by position up to the shorter record's length. Extra fields on
        // either side produce no line.
        for (qsizetype f = 0; f < ra.fields.size() && f < rb.fields.size(); ++f) {
            // Values compare with keys whole. The printed forms are only used for the line's text.
            if (ra.fields[f].value == rb.fields[f].value || derived(ra.fields[f].name))
                continue;
            const QString shownA = a.shown[i].fields[f].value;
            const QString shownB = b.shown[*j].fields[f].value;
            // Masked keys look alike; say that they differ all the same.
            const QString change = shownA == shownB ? QStringLiteral("%1 (differs)").arg(shownA)
                                                    : arrow(shownA, shownB);
            lines << QStringLiteral("%1: %2: %3").arg(title, ra.fields[f].name, change);
        }
    }
    // Records of b whose place no record of a matched.
    for (qsizetype j = 0; j < b.shown.size(); ++j)
        if (!matched.contains(placeOf(b.shown[j].title)))
            lines << b.shown[j].title + QStringLiteral(": ") + onlyTo;

    const QList<QByteArray> confA = a.conf.split('\n');
    const QList<QByteArray> confB = b.conf.split('\n');
    // Lines are compared untrimmed but shown trimmed. A side that has run out of lines counts as
    // an empty line.
    for (qsizetype n = 0; n < std::max(confA.size(), confB.size()); ++n) {
        const QString la = n < confA.size() ? QString::fromLatin1(confA[n]) : QString();
        const QString lb = n < confB.size() ? QString::fromLatin1(confB[n]) : QString();
        if (la != lb)
            lines << QStringLiteral("packet forwarder text line %1: %2")
                         .arg(n + 1)
                         .arg(arrow(la.trimmed(), lb.trimmed()));
    }
    return Status::Ok();
}
