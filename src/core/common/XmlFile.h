#pragma once

#include "core/common/Status.h"

#include <QString>
#include <pugixml.hpp>

// Project and settings files: read through QFile (any path the platform allows),
// written without declaration or indentation, UTF-8, atomically.
Status loadXmlFile(const QString& path, pugi::xml_document& doc,
                   unsigned options = pugi::parse_default | pugi::parse_comments);
QByteArray xmlToBytes(const pugi::xml_document& doc);
Status saveXmlFile(const QString& path, const pugi::xml_document& doc);

// The document's first top-level node, whatever its name; readers that take
// "the first node as the root" skip a declaration or leading comments (they
// would otherwise read every value as missing).
pugi::xml_node firstElement(const pugi::xml_document& doc);

inline QString xmlText(const pugi::xml_node& node) { return QString::fromUtf8(node.child_value()); }
inline QString xmlAttr(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}
