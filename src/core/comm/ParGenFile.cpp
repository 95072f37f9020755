#include "core/comm/ParGenFile.h"

#include "core/app/AppState.h"
#include "core/comm/ParGenElements.h"
#include "core/comm/ParGenFields.h"
#include "core/comm/ParGenForm.h"
#include "core/common/IntConv.h"
#include "core/common/XmlFile.h"

namespace ParGenFile {
namespace {

void applyDefault(const ParGenElement& e, FormField& f)
{
    switch (e.form) {
    case ValueForm::Flag: f.checked = isSetFlagText(e.defaultText); break;
    case ValueForm::Text: f.text = QString::fromUtf8(e.defaultText); break;
    case ValueForm::TextChoice:
    case ValueForm::IndexChoice: f.select(e.defaultIndex); break;
    }
}

// False when the value cannot be applied and the field needs its default.
bool applyValue(const ParGenElement& e, const QString& value, FormField& f)
{
    switch (e.form) {
    case ValueForm::Flag: f.checked = isSetFlagText(value); return true;
    case ValueForm::Text: f.text = value; return true;
    case ValueForm::TextChoice:
        f.index = -1;
        for (qsizetype i = 0; i < f.items.size(); ++i)
            if (f.items.at(i).compare(value, Qt::CaseInsensitive) == 0) {
                f.index = static_cast<int>(i);
                break;
            }
        return true;
    case ValueForm::IndexChoice: {
        int32_t position = 0;
        if (!TryStrToInt(value, position))
            return false;
        f.select(position);
        return true;
    }
    }
    return false;
}

// The element's text when it holds nothing but text (or nothing at all).
bool plainText(const pugi::xml_node& node, QString& out)
{
    QByteArray bytes;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_pcdata && c.type() != pugi::node_cdata)
            return false;
        bytes += c.value();
    }
    out = QString::fromUtf8(bytes);
    return true;
}

// Both the band-dependent lists and the mode follow the element just applied.
void afterElement(const ParGenElement& e, ParGenForm& form)
{
    if (e.id == ParGenElementId::LoRaWAN_Mode)
        form.field(pg::Mode).select(0);
    else if (e.id == ParGenElementId::LoRaWAN_RF_Band)
        form.Change_LoRaWAN_DataRate();
}

void applyElements(const pugi::xml_node* root, ParGenForm& form)
{
    for (const ParGenElement& e : parGenElements()) {
        FormField& f = form.field(e.field);
        if (e.id == ParGenElementId::Eth_Conn_DHCP_WiFi) {
            // Written but never read back: this product keeps the box unticked.
            f.checked = false;
            continue;
        }
        QString value;
        const pugi::xml_node node = root ? root->child(e.element) : pugi::xml_node();
        if (!node || !plainText(node, value) || !applyValue(e, value, f))
            applyDefault(e, f);
        afterElement(e, form);
    }
}

} // namespace

void applyDefaults(ParGenForm& form) { applyElements(nullptr, form); }

void apply(const pugi::xml_document& doc, ParGenForm& form)
{
    // The first element is the root whatever its name; a declaration or a
    // comment in front of it must not turn every value into its default.
    const pugi::xml_node root = firstElement(doc);
    applyElements(&root, form);
}

Status readDocument(const QString& path, pugi::xml_document& doc, bool& present)
{
    // Keep a text of blanks alone in an element: text fields read back verbatim.
    return loadProjectXmlFile(path, doc, present,
                              pugi::parse_default | pugi::parse_comments | pugi::parse_ws_pcdata_single);
}

Status read(const QString& path, ParGenForm& form)
{
    pugi::xml_document doc;
    bool present = false;
    const Status loaded = readDocument(path, doc, present);
    if (!loaded)
        return loaded;
    if (present)
        apply(doc, form);
    else
        applyDefaults(form);
    return Status::Ok();
}

void build(const ParGenForm& form, pugi::xml_document& doc)
{
    doc.reset();
    pugi::xml_node root = doc.append_child(kParGenRoot);
    const QByteArray version = projectFileVersionComment();
    doc.append_child(pugi::node_comment).set_value(version.constData());
    for (const ParGenElement& e : parGenElements()) {
        const FormField& f = form.field(e.field);
        QString value;
        switch (e.form) {
        case ValueForm::Flag: value = QLatin1String(flagText(f.checked)); break;
        case ValueForm::Text: value = f.text; break;
        case ValueForm::TextChoice: value = f.selectedText(); break;
        case ValueForm::IndexChoice: value = QString::number(f.index); break;
        }
        pugi::xml_node node = root.append_child(e.element);
        if (!value.isEmpty())
            node.text().set(value.toUtf8().constData());
    }
}

QByteArray toBytes(const ParGenForm& form)
{
    pugi::xml_document doc;
    build(form, doc);
    return xmlToBytes(doc);
}

Status write(const QString& path, const ParGenForm& form)
{
    pugi::xml_document doc;
    build(form, doc);
    return saveXmlFile(path, doc);
}

} // namespace ParGenFile
