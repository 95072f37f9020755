/*
 * Brings CSV bytes to UTF-8. Valid UTF-8 passes through unchanged unless another set is named.
 * Otherwise the named set, or the one uchardet detects, decodes the bytes with QStringDecoder and
 * the text is encoded again as UTF-8. Detected ISO Latin sets are swapped for their Windows pages
 * when bytes in the C1 range occur.
 */
#include "core/lorawan/bulk/SheetEncoding.h"

#include <QStringDecoder>

#include <uchardet/uchardet.h>

#include <algorithm>
#include <memory>

namespace {
bool validUtf8(const QByteArray& bytes)
{
    // Stateless decoding of the whole buffer, so hasError reflects any invalid or cut-off
    // sequence.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return !utf8.hasError();
}

QString detected(const QByteArray& bytes)
{
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(uchardet_new(),
                                                                                            uchardet_delete);
    // An empty name comes back when the detector cannot be made or rejects the data, and
    // decodeSheetText then refuses.
    if (!detector || uchardet_handle_data(detector.get(), bytes.constData(), static_cast<size_t>(bytes.size())) != 0)
        return {};
    uchardet_data_end(detector.get());
    return QString::fromLatin1(uchardet_get_charset(detector.get()));
}

// Bytes 0x80-0x9F are controls in the ISO sets but letters in the Windows
// code pages spreadsheets save in ("Ž", "š", "ť" in Windows-1250).
QString windowsPageFor(const QString& name, const QByteArray& bytes)
{
    const bool c1 = std::any_of(bytes.begin(), bytes.end(), [](char b) {
        const auto u = static_cast<unsigned char>(b);
        return u >= 0x80 && u <= 0x9F;
    });
    if (!c1)
        return name;
    if (name.compare(QLatin1String("ISO-8859-2"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("WINDOWS-1250");
    if (name.compare(QLatin1String("ISO-8859-1"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("ISO-8859-15"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("WINDOWS-1252");
    return name;
}

bool isUtf8Name(const QString& name)
{
    return name.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
}
} // namespace

Status decodeSheetText(const QByteArray& bytes, const QString& encoding, QByteArray& utf8, QString& used)
{
    used.clear();
    // A given name other than UTF-8 decodes with that set even when the bytes are valid UTF-8.
    const bool given = !encoding.trimmed().isEmpty();
    if (!given || isUtf8Name(encoding)) {
        if (validUtf8(bytes)) {
            utf8 = bytes;
            return Status::Ok();
        }
        if (given)
            return Status::Fail(QStringLiteral("the text is not valid UTF-8"));
    }
    QString name = given ? encoding.trimmed() : windowsPageFor(detected(bytes), bytes);
    // Plain ASCII or UTF-8 cannot be the answer for bytes that are not UTF-8.
    if (name.isEmpty() || isUtf8Name(name) || name.compare(QLatin1String("ASCII"), Qt::CaseInsensitive) == 0)
        return Status::Fail(QStringLiteral("the text is not UTF-8 and its character set could not be told; give it "
                                           "(for example windows-1250)"));
    // The name is passed as Latin-1; a name the decoder does not know gives an invalid decoder and
    // a refusal.
    QStringDecoder decoder(name.toLatin1().constData());
    if (!decoder.isValid())
        return Status::Fail(QStringLiteral("unknown character set %1").arg(name));
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return Status::Fail(QStringLiteral("the text is not valid %1").arg(name));
    // utf8 and used are written only on success; on failure utf8 keeps the caller's value and used
    // stays cleared.
    utf8 = text.toUtf8();
    used = name;
    return Status::Ok();
}
