#pragma once

#include "core/common/Status.h"

#include <QByteArray>
#include <QString>
#include <pugixml.hpp>

class ParGenForm;

// ParGen.xml, the project's communication settings, read into and written
// from the dialog's form.
namespace ParGenFile {

// Every field to its value for a missing element.
void applyDefaults(ParGenForm& form);

// The file as read() parses it; `present` false when there is none.
Status readDocument(const QString& path, pugi::xml_document& doc, bool& present);
// A missing file gives the defaults. A file that does not parse fails before
// any field is touched.
Status read(const QString& path, ParGenForm& form);
// Applies a loaded document, element by element from its first element.
void apply(const pugi::xml_document& doc, ParGenForm& form);

void build(const ParGenForm& form, pugi::xml_document& doc);
QByteArray toBytes(const ParGenForm& form);
// Replaces the file whole, or leaves the old one as it was when that fails.
Status write(const QString& path, const ParGenForm& form);

} // namespace ParGenFile
