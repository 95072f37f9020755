#pragma once

#include "core/common/Status.h"
#include "core/lorawan/LoRaDeviceList.h"

#include <QList>

#include <optional>

// Catalogue entries of rules applied in bulk and of the rules file.
namespace RulesText {
inline constexpr int kAreaTooSmall = 2140;     // targets that fit, targets
inline constexpr int kTemplateUnused = 2141;   // device
inline constexpr int kTemplateEmpty = 2142;    // device
inline constexpr int kUplinkUnplaced = 2143;   // device, rule
inline constexpr int kDownlinkUnplaced = 2144; // device, rule
inline constexpr int kNoTargets = 2145;
inline constexpr int kTooManyUplinks = 2146;   // device, most rules
inline constexpr int kTooManyDownlinks = 2147; // device, most rules
inline constexpr int kUnknownDevice = 2148;
inline constexpr int kBadDirection = 2149;
inline constexpr int kBadFlag = 2150;
inline constexpr int kNoEuiColumn = 2151;
inline constexpr int kNoDirectionColumn = 2152;
inline constexpr int kBadFirstPosition = 2153; // largest position
inline constexpr int kBadStride = 2154;        // largest stride
} // namespace RulesText

// What rules brought to a device do to the ones it has.
enum class RulesMode { Append, Replace };

// A device's rules copied to other devices, each copy moved along the data area.
struct RuleLayoutRequest {
    int templateSlot = -1; // 0-based
    QList<int> targets;    // 0-based slots; the template itself is left out
    RulesMode mode = RulesMode::Append;
    // Where the first target's copy begins, in both areas; by default each
    // area starts after the last byte its rules in use reach.
    std::optional<int> firstPosition;
    // How far each target's copy lies from the one before; by default the
    // template's span in that area, rounded up to an even byte.
    std::optional<int> stride;
};

// The bytes one target's new rules of one direction take, first to last.
struct LaidOutBlock {
    int slot = 0;
    bool uplink = true;
    int first = 0;
    int last = 0;
};

// A new rule whose bytes meet those of another rule of its direction, or the
// diagnostic block (`otherSlot` -1).
struct RuleOverlap {
    int slot = 0;
    bool uplink = true;
    int rule = 0; // 1-based in its table
    int otherSlot = -1;
    int otherRule = 0;
    int first = 0;
    int last = 0;
};

struct RuleLayoutPlan {
    std::optional<CheckFailure> refusal; // nothing can be applied
    LoRaDeviceList result;
    QList<int> targets; // in table order, as laid out
    QList<LaidOutBlock> blocks;
    QList<RuleOverlap> overlaps;
};

// Lays the template's rules out over the targets (taken in table order).
// `diagnosticFirst`/`diagnosticCount` give the gateway's diagnostic block in
// the area (count 0: none); uplink copies that write into it are overlaps.
RuleLayoutPlan planRuleLayout(const LoRaDeviceList& list, const RuleLayoutRequest& request, int diagnosticFirst,
                              int diagnosticCount);
