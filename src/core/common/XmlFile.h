#pragma once

#include "core/common/Status.h"

#include <QByteArrayView>
#include <QString>
#include <pugixml.hpp>

// Project, settings and job files: read whole (a folder, FIFO or device in
// their place is refused), with text that is not valid UTF-8 refused by name;
// written without declaration or indentation, UTF-8, atomically.
Status loadXmlFile(const QString& path, pugi::xml_document& doc,
                   unsigned options = pugi::parse_default | pugi::parse_comments);
// A project file that may not exist yet: `present` tells whether it was
// there. Only a missing file is taken as absent; a folder or FIFO in its place
// is refused as by loadXmlFile.
Status loadProjectXmlFile(const QString& path, pugi::xml_document& doc, bool& present, unsigned options);
// Text that is not valid UTF-8 would turn into replacement characters: the
// first such element or attribute is named in the error.
Status checkUtf8Text(const pugi::xml_document& doc, const QString& path);
// True when a file's bytes cannot hold such text, so the parsed document need not be walked.
bool plainUtf8(QByteArrayView bytes);
QByteArray xmlToBytes(const pugi::xml_document& doc);
Status saveXmlFile(const QString& path, const pugi::xml_document& doc);

// The document's first top-level node, whatever its name; readers that take
// "the first node as the root" skip a declaration or leading comments (they
// would otherwise read every value as missing).
pugi::xml_node firstElement(const pugi::xml_document& doc);

// Flags of the files that keep values as element text (ParGen.xml, settings,
// job file): written as "1" or "0"; set only by exactly "1".
inline bool isSetFlagText(QStringView text) { return text == u"1"; }
inline bool isSetFlagText(const char* text) { return text[0] == '1' && text[1] == '\0'; }
inline const char* flagText(bool set) { return set ? "1" : "0"; }

// The element children of `parent`: the entries a list element holds.
qsizetype elementChildCount(pugi::xml_node parent);

inline QString xmlText(const pugi::xml_node& node) { return QString::fromUtf8(node.child_value()); }
inline QString xmlAttr(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}
