#pragma once

#include "core/common/Status.h"
#include "core/lorawan/LoRaDeviceList.h"

#include <QString>

#include <cstdint>
#include <optional>

// 0: `text`, trimmed, has `n` characters, all hexadecimal digits (either case);
// 1: its length differs from n; 2: some character is not a hexadecimal digit.
int CheckStringHex(const QString& text, int n);

// A field's text as the checks read it. Holds a pointer: the text must outlive it.
class CheckText {
public:
    CheckText() = default;
    CheckText(const QString& text)
        : m_text(&text)
    {
    }

    // The number as StrToIntDef and StrToInt64Def read it; -1 for anything else.
    int32_t number() const;
    int64_t number64() const;
    // CheckStringHex of the text.
    int hex(int n) const;
    // Empty once trimmed.
    bool isBlank() const;
    // Length in the editor's characters (UTF-16 code units).
    qsizetype length() const;
    // 1-based place of the first character outside Latin-1, 0 when there is none.
    qsizetype firstBeyondLatin1() const;
    // Equal to an ASCII text.
    bool is(const char* ascii) const;

private:
    const QString& text() const;

    const QString* m_text = nullptr;
};

// The fields of a device and of a rule that the checks look at; missing ones
// are empty, as the editor holds them.
struct DeviceCheckFields {
    CheckText eui, joinEui, actMethod, netSessKey, appSessKey, appKey, devAdd, diagTimeOut, name;
};

// The device keeps a name in this many bytes, one Latin-1 byte per character.
inline constexpr int kMaxDeviceNameLength = 16;
struct RuleCheckFields {
    CheckText port, startTest, lenTest, valueTest, startBit, numBits, time, posBit;
    bool hexTest = false;
    bool onTimer = false;
};

// The first fault of a device's own fields, of one uplink and of one downlink
// rule (`rule` is its 1-based number in its list): the rules every check applies.
std::optional<CheckFailure> checkDeviceFields(const DeviceCheckFields& device, qint64 number);
std::optional<CheckFailure> checkUplinkFields(const RuleCheckFields& rule, qint64 device, qint64 number);
std::optional<CheckFailure> checkDownlinkFields(const RuleCheckFields& rule, qint64 device, qint64 number);

// The first fault of one rule, as rule `number` (1-based) of device `device`.
std::optional<CheckFailure> checkRule(const TRuleLoRa& rule, bool uplink, qint64 device, qint64 number);

// The first fault of one device's own fields (its rules aside); `number` is
// the device number the messages give.
std::optional<CheckFailure> Check_Device(const TDeviceLoRa& device, qint64 number);

// The first fault of one device, its enabled rules included, as Check_Data
// finds it for the device in that place; nothing for an unused device.
std::optional<CheckFailure> checkDeviceAndRules(const TDeviceLoRa& device, qint64 number, bool modeMaster = true);

// The first fault of the device list, or nothing when all passes. Unused slots
// and disabled rules are skipped. In END NODE mode (modeMaster false) the
// device fields cannot be edited, so only the rules are checked.
std::optional<CheckFailure> Check_Data(const LoRaDeviceList& list, bool modeMaster = true);
