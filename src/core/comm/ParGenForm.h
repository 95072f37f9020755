#pragma once

#include "core/comm/FormField.h"
#include "core/common/Status.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// What the communication settings dialog shows, without the window: field
// values, list items, shown and enabled state, the band rules and the checks.
class ParGenForm {
public:
    // How the device is connected; this product fixes it to OnlyCable.
    enum class ConnectionKind { OnlyCable, OnlyWiFi, CableAndWiFi };

    // Every field at its value for a missing ParGen.xml, rows laid out.
    ParGenForm();

    FormField& field(const char* name);
    const FormField& field(const char* name) const;
    FormField* find(const QString& name);
    const QList<FormField>& fields() const { return m_fields; }

    ConnectionKind connectionKind = ConnectionKind::OnlyCable;

    // Refills the data-rate and RX2 lists for the selected band and selects
    // their first items.
    void Change_LoRaWAN_DataRate();
    // Which rows are shown and enabled, from the band, DHCP and connection kind.
    void Move_GroupBoxs();
    // The first failing check of OK, or nothing when all pass.
    std::optional<CheckFailure> Controllo_Dati() const;

    // The octet field that "." moves to from `name`; empty at the end of a chain
    // or for a field outside the chains.
    static QString octetSuccessor(const QString& name);
    static bool isOctetField(const QString& name);
    // Keys the hexadecimal end-node fields let through: hex digits and controls.
    static bool hexFieldAccepts(QChar c);

private:
    FormField& add(const char* name, FormField::Kind kind, const QStringList& items = {}, int maxLength = 0);

    QList<FormField> m_fields;
    QHash<QString, qsizetype> m_index;
};
