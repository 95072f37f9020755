#pragma once

#include "core/lorawan/RuleLoRa.h"

#include <QList>
#include <QString>

// Texts stored for the activation method (the drop-down texts themselves).
inline constexpr const char* kActMethodABP = "Activation by Personalization [ABP]";
inline constexpr const char* kActMethodOTAA = "Over-the-Air Activation [OTAA]";

// One LoRaWAN end device with its rules. The device owns its rules by value:
// copying a device copies its rules, destroying it frees them.
struct TDeviceLoRa {
    // Most rules a device can hold in either direction (the editor's table size).
    static constexpr int kMaxRules = 1024;

    bool FEnable = true;
    QString FDeviceEUI; // empty after trimming: the slot is unused
    QString FJoinEUI;
    QString FDeviceName;
    QString FActMethod;
    QString FNetSessKey;
    QString FAppSessKey;
    QString FAppKey;
    QString FDevAdd;
    QString FClassLoRa;
    QString FDiagTimeOut;
    QString FRX2Datarate;
    QString FMnemonic;
    QList<TRuleLoRa> UpLinkRules;
    QList<TRuleLoRa> DownLinkRules;

    bool inUse() const
    {
        // Asked of every slot on every pass over the list: most EUIs start with a digit.
        const QStringView eui(FDeviceEUI);
        return !eui.isEmpty() && (!eui.front().isSpace() || !eui.trimmed().isEmpty());
    }
    // Back to a freshly constructed device: enabled, empty texts, no rules.
    void clear() { *this = TDeviceLoRa(); }

    bool operator==(const TDeviceLoRa&) const = default;
};
