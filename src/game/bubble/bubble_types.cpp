/*
 * Describes the bubble component, the spawner and its reward struct to the type registry, and adds
 * the checks their designer values must pass. The validators guard the ranges that the countdown
 * and the spawn timer count on.
 */
#include "game/bubble/bubble_types.h"

#include <string>
#include "assets/type_registry.h"
#include "game/bubble/base_bubble.h"
#include "game/bubble/bubble_spawner.h"

#include "game/merge/merge_grid.h"
#include "ui/image.h"
#include "ui/text.h"

namespace menagerie {

void RegisterBubbleTypes(eng::TypeRegistry& reg) {
    // Runtime state such as _totalTimePast, _expired and _popped is left out on purpose of the
    // field list: it starts from the class defaults.
    reg.Component<BaseBubble>("BaseBubble")
        .Base<MergeGridObject>()
        .Field("visualBubble", &BaseBubble::visualBubble)
        .Field("_shouldScaleObjWithBubble", &BaseBubble::_shouldScaleObjWithBubble)
        .Field("_timeToLive", &BaseBubble::_timeToLive)
        .Field("_vfxTransform", &BaseBubble::_vfxTransform)
        .Field("uiTimerParent", &BaseBubble::uiTimerParent)
        .Field("iBackground", &BaseBubble::iBackground)
        .Field("iFilled", &BaseBubble::iFilled)
        .Field("iFilled2", &BaseBubble::iFilled2)
        .Field("tTimer", &BaseBubble::tTimer);
    reg.Struct<BubbleReward>("BubbleReward")
        .Field("family", &BubbleReward::family)
        .Field("tier", &BubbleReward::tier)
        .Field("weight", &BubbleReward::weight);
    reg.Component<BubbleSpawner>("BubbleSpawner")
        .Base<OVBehaviour>()
        .Field("grid", &BubbleSpawner::grid)
        .Field("rewards", &BubbleSpawner::rewards)
        .Field("_firstDelay", &BubbleSpawner::_firstDelay)
        .Field("_interval", &BubbleSpawner::_interval)
        .Field("_maxBubbles", &BubbleSpawner::_maxBubbles);
    reg.AddValidator<BubbleSpawner>([](const BubbleSpawner& s, eng::ValidationContext& ctx) {
        // Written as a negated comparison so that NaN, which fails every comparison, is reported
        // too.
        if (!(s._interval > 0.0f)) ctx.Error("_interval", "bubbles come at an interval above 0 s");
        if (!(s._firstDelay >= 0.0f)) ctx.Error("_firstDelay", "the first bubble cannot come before the start");
        // The index goes into the path, so a bad third entry is reported as rewards[2].weight.
        // Zero passes; Draw simply never picks that entry.
        for (size_t i = 0; i < s.rewards.size(); ++i)
            if (s.rewards[i].weight < 0)
                ctx.Error("rewards[" + std::to_string(i) + "].weight", "a weight cannot be negative");
    });
    reg.AddValidator<BaseBubble>([](const BaseBubble& b, eng::ValidationContext& ctx) {
        // With a time of 0 Update would return at once on every frame, and the bubble would never
        // expire.
        if (!(b._timeToLive > 0.0f)) ctx.Error("_timeToLive", "a bubble lives a time above 0 s");
    });
}

}  // namespace menagerie
