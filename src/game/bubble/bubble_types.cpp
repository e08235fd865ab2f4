/*
 * Makes the bubble's settings available to designer data and checks its lifetime.
 */
#include "game/bubble/bubble_types.h"

#include "assets/type_registry.h"
#include "game/bubble/base_bubble.h"
#include "ui/image.h"
#include "ui/text.h"

namespace menagerie {

// A friend of BaseBubble, which is how it reaches the private members; their registered names keep
// the leading underscore. Run-time state such as _totalTimePast is left out.
void RegisterBubbleTypes(eng::TypeRegistry& reg) {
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
    reg.AddValidator<BaseBubble>([](const BaseBubble& b, eng::ValidationContext& ctx) {
        // Written as a negated comparison so that NaN is rejected along with 0 and negative
        // values.
        if (!(b._timeToLive > 0.0f)) ctx.Error("_timeToLive", "a bubble lives a time above 0 s");
    });
}

}  // namespace menagerie
