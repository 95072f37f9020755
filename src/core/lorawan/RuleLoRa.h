#pragma once

#include <QString>

// One uplink or downlink rule. Values are kept as typed; they are parsed only
// when checked or compiled. Despite their names, StartBit, NumBits and PosBit
// count bytes. Fields a direction does not use stay at their defaults.
struct TRuleLoRa {
    bool FEnable = true;
    QString FPort;
    QString FStartTest;    // uplink only; empty means no match test
    QString FLenTest;      // uplink only
    bool FHexTest = false; // uplink only
    QString FValueTest;    // uplink only
    QString FStartBit;
    QString FNumBits;
    bool FOnChange = false; // downlink only
    bool FOnCMD = false;    // downlink only
    bool FOnTimer = false;  // downlink only
    QString FTime;          // downlink only
    QString FPosBit;
    QString FMnemonic;

    bool operator==(const TRuleLoRa&) const = default;
};
