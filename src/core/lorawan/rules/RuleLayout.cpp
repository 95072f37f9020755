/*
 * Plans copying one device's rules onto other devices, each target's copy moved along the data
 * area so the copies sit one after another. planRuleLayout checks the request and measures the
 * template's ranges per direction, then checks that every target's copy fits. It then builds
 * result from a copy of the list. Last, it maps each byte of a direction to the rules using it and
 * reports where new rules meet other rules or the diagnostic block. A refusal returns with refusal
 * set and the rest of the plan empty or partly filled.
 */
#include "core/lorawan/rules/RuleLayout.h"

#include "core/common/IntConv.h"
#include "core/map/DataAreaMap.h"

#include <QMap>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

namespace {
constexpr int kArea = DataAreaMap::kSize;

struct Range {
    int first = 0;
    int count = 0;
};

// The bytes a rule's position and length name, or none when either is not a
// number or they leave the area (the checks report those).
std::optional<Range> rangeOf(const TRuleLoRa& r)
{
    // Position 10 and length 4 give bytes 10 to 13, accepted only when 14 does not pass kArea; the
    // test is written as p > kArea - n so no sum can overflow.
    int32_t p = 0, n = 0;
    if (!TryStrToInt(r.FPosBit, p) || !TryStrToInt(r.FNumBits, n) || p < 0 || n < 1 || p > kArea - n)
        return std::nullopt;
    return Range{p, n};
}

QList<TRuleLoRa>& rulesOf(TDeviceLoRa& d, bool uplink) { return uplink ? d.UpLinkRules : d.DownLinkRules; }
const QList<TRuleLoRa>& rulesOf(const TDeviceLoRa& d, bool uplink) { return uplink ? d.UpLinkRules : d.DownLinkRules; }

// One direction of the template: its rules' ranges and the bytes they span.
struct TemplateArea {
    // Kept in the template's rule order, so ranges[k] belongs to rule k.
    QList<Range> ranges; // one per rule
    // first starts past every byte and end at 0, so the first range sets both and a direction
    // without rules has span 0.
    int first = kArea;
    int end = 0;
    // Gaps between ranges are inside the span: rules at bytes 4-5 and 8-9 span 6.
    int span() const { return end > first ? end - first : 0; }
};

// A rule of the result, as an overlap names it.
struct RuleRef {
    int slot = 0;
    int rule = 0; // 1-based
    // Set for rules this plan appended to a target.
    bool fresh = false;
};
} // namespace

RuleLayoutPlan planRuleLayout(const LoRaDeviceList& list, const RuleLayoutRequest& request, int diagnosticFirst,
                              int diagnosticCount)
{
    RuleLayoutPlan plan;
    // Returns a copy of plan with refusal set; args are 1-based numbers or limits for the
    // catalogue entry.
    const auto refuse = [&plan](int entry, QList<qint64> args = {}) {
        plan.refusal = CheckFailure{entry, std::move(args)};
        return plan;
    };
    const int tpl = request.templateSlot;
    if (tpl < 0 || tpl >= list.size() || !list[tpl].inUse())
        return refuse(RulesText::kTemplateUnused, {tpl + 1});
    const TDeviceLoRa& source = list[tpl];
    if (source.UpLinkRules.isEmpty() && source.DownLinkRules.isEmpty())
        return refuse(RulesText::kTemplateEmpty, {tpl + 1});

    // Targets come out in slot order, each once, whatever the order or repeats in request.targets;
    // the template and slots not in use are dropped.
    for (int slot = 0; slot < list.size(); ++slot)
        if (slot != tpl && list[slot].inUse() && request.targets.contains(slot))
            plan.targets << slot;
    if (plan.targets.isEmpty())
        return refuse(RulesText::kNoTargets);
    const int targetCount = static_cast<int>(plan.targets.size());

    // Both checks run before either direction is measured, and each value serves both directions.
    if (request.firstPosition && (*request.firstPosition < 0 || *request.firstPosition >= kArea))
        return refuse(RulesText::kBadFirstPosition, {kArea - 1});
    if (request.stride && (*request.stride < 1 || *request.stride > kArea))
        return refuse(RulesText::kBadStride, {kArea});

    std::array<TemplateArea, 2> areas; // [0] uplink, [1] downlink
    std::array<int, 2> start{}, stride{};
    for (const bool uplink : {true, false}) {
        TemplateArea& area = areas[uplink ? 0 : 1];
        const QList<TRuleLoRa>& rules = rulesOf(source, uplink);
        for (int k = 0; k < rules.size(); ++k) {
            const auto range = rangeOf(rules[k]);
            // Every template rule needs a usable range, or nothing is planned.
            if (!range)
                return refuse(uplink ? RulesText::kUplinkUnplaced : RulesText::kDownlinkUnplaced, {tpl + 1, k + 1});
            area.ranges << *range;
            area.first = std::min(area.first, range->first);
            area.end = std::max(area.end, range->first + range->count);
        }
        if (area.ranges.isEmpty())
            continue;

        // By default the copies follow every range of this direction still
        // in use afterwards: replaced rules free their bytes.
        int used = 0;
        // In Replace mode the targets' rules are about to be cleared, so they do not push the
        // start; the template's rules always count.
        for (int slot = 0; slot < list.size(); ++slot) {
            if (!list[slot].inUse() || (request.mode == RulesMode::Replace && plan.targets.contains(slot)))
                continue;
            for (const TRuleLoRa& r : rulesOf(list[slot], uplink))
                if (const auto range = rangeOf(r))
                    used = std::max(used, range->first + range->count);
        }
        const int i = uplink ? 0 : 1;
        start[i] = request.firstPosition.value_or(used);
        // The default stride is the span rounded up to even: span 5 gives 6, span 4 gives 4.
        stride[i] = request.stride.value_or((area.span() + 1) / 2 * 2);
        const int room = kArea - start[i] - area.span();
        // Copy t begins at start + t*stride and needs span bytes, so t can go up to room/stride:
        // with room 10 and stride 4, copies at offsets 0, 4 and 8 fit, giving 3.
        const int fits = room < 0 ? 0 : std::min(targetCount, room / stride[i] + 1);
        if (fits < targetCount)
            return refuse(RulesText::kAreaTooSmall, {fits, targetCount});
    }

    // The plan works on a copy; list itself is not changed.
    plan.result = list;
    for (int t = 0; t < targetCount; ++t) {
        TDeviceLoRa& target = plan.result[plan.targets[t]];
        for (const bool uplink : {true, false}) {
            QList<TRuleLoRa>& rules = rulesOf(target, uplink);
            // Replace clears a direction even when the template has no rules there.
            if (request.mode == RulesMode::Replace)
                rules.clear();
            const TemplateArea& area = areas[uplink ? 0 : 1];
            if (area.ranges.isEmpty())
                continue;
            // Checked per target after any clearing, so in Append mode the rules kept count toward
            // kMaxRules.
            if (rules.size() + area.ranges.size() > TDeviceLoRa::kMaxRules)
                return refuse(uplink ? RulesText::kTooManyUplinks : RulesText::kTooManyDownlinks,
                              {plan.targets[t] + 1, TDeviceLoRa::kMaxRules});
            const int i = uplink ? 0 : 1;
            // The shift keeps the template's own layout: ranges at 4 and 8 with start 20, stride 6
            // and t 1 give shift 22, so the copies sit at 26 and 30.
            const int shift = start[i] + t * stride[i] - area.first;
            const QList<TRuleLoRa>& from = rulesOf(source, uplink);
            for (int k = 0; k < from.size(); ++k) {
                // Only the position changes; every other field comes from the template rule.
                TRuleLoRa copy = from[k];
                copy.FPosBit = QString::number(area.ranges[k].first + shift);
                rules << copy;
            }
            // first and last are the block's bytes, both inclusive.
            plan.blocks << LaidOutBlock{plan.targets[t], uplink, start[i] + t * stride[i],
                                        start[i] + t * stride[i] + area.span() - 1};
        }
    }

    // Overlaps of the new rules, byte by byte against every rule of their
    // direction; new rules of one target are the template's own layout and
    // are not held against each other.
    for (const bool uplink : {true, false}) {
        const int fresh = static_cast<int>(areas[uplink ? 0 : 1].ranges.size());
        if (fresh == 0)
            continue;
        // One list of rule references per byte of the area, filled from every in-use device of
        // result.
        std::vector<QList<RuleRef>> byByte(kArea);
        for (int slot = 0; slot < plan.result.size(); ++slot) {
            const TDeviceLoRa& d = plan.result[slot];
            if (!d.inUse())
                continue;
            const QList<TRuleLoRa>& rules = rulesOf(d, uplink);
            // A target's new rules were appended last, so its final fresh entries are the new
            // ones; other slots have none.
            const int firstNew = plan.targets.contains(slot) ? static_cast<int>(rules.size()) - fresh : INT_MAX;
            for (int k = 0; k < rules.size(); ++k)
                if (const auto range = rangeOf(rules[k]))
                    for (int b = range->first; b < range->first + range->count; ++b)
                        byByte[b] << RuleRef{slot, k + 1, k >= firstNew};
        }
        // Walked rule by rule: each new rule's overlaps together, other rules in slot order.
        for (const int slot : std::as_const(plan.targets)) {
            const QList<TRuleLoRa>& rules = rulesOf(plan.result[slot], uplink);
            for (int k = static_cast<int>(rules.size()) - fresh; k < rules.size(); ++k) {
                // Dereferenced without a check: each copy lies inside the area by the fits check
                // and keeps the template rule's valid length.
                const Range range = *rangeOf(rules[k]);
                // QMap keeps its keys sorted, so overlaps come out by other slot, then rule, with
                // the diagnostic block (slot -1) first.
                QMap<std::pair<int, int>, std::pair<int, int>> met; // other slot and rule: first and last byte
                // Bytes are met in rising order, so the first byte is set on insertion and only
                // the last is updated afterwards.
                const auto meet = [&met](int otherSlot, int otherRule, int byte) {
                    auto it = met.find({otherSlot, otherRule});
                    if (it == met.end())
                        met.insert({otherSlot, otherRule}, {byte, byte});
                    else
                        it->second = byte;
                };
                for (int b = range.first; b < range.first + range.count; ++b) {
                    // The diagnostic block counts only for uplink and is empty when
                    // diagnosticCount is 0.
                    if (uplink && b >= diagnosticFirst && b < diagnosticFirst + diagnosticCount)
                        meet(-1, 0, b);
                    for (const RuleRef& other : byByte[b]) {
                        // Two new rules meet once, named from the earlier target.
                        if (other.slot == slot || (other.fresh && other.slot < slot))
                            continue;
                        meet(other.slot, other.rule, b);
                    }
                }
                // One overlap per other rule met, from its first to its last byte met; both ranges
                // are contiguous, so all bytes between overlap.
                for (auto it = met.cbegin(); it != met.cend(); ++it)
                    plan.overlaps << RuleOverlap{
                        slot, uplink, k + 1, it.key().first, it.key().second, it.value().first, it.value().second};
            }
        }
    }
    return plan;
}
