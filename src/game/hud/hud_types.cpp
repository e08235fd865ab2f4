/*
 * Describes the HUD components to the type registry: the base of each one, and the fields that are
 * exposed under a name. Two validators add rules on field values, one for the ring bar's fills,
 * lag and image, the other for the length of the rank badge's list. They report through the
 * validation context and change nothing themselves.
 */
#include "game/hud/hud_types.h"

#include "assets/type_registry.h"
#include "game/hud/hp_bar.h"
#include "game/hud/minimap.h"
#include "game/hud/ui_monster_rank.h"
#include "ui/image.h"
#include "ui/slider.h"

namespace menagerie {

void RegisterHudTypes(eng::TypeRegistry& reg) {
    reg.Component<HPBar>("HPBar").Base<OVBehaviour>();
    reg.Component<CircleHPBar>("CircleHPBar")
        .Base<OVBehaviour>()
        .Field("maxFill", &CircleHPBar::maxFill)
        .Field("minFill", &CircleHPBar::minFill)
        .Field("_enableDelayedLifeBar", &CircleHPBar::_enableDelayedLifeBar)
        .Field("_delay", &CircleHPBar::_delay)
        .Field("_imageLife", &CircleHPBar::_imageLife)
        .Field("_imageLifeDelayed", &CircleHPBar::_imageLifeDelayed)
        .Field("_imageBackground", &CircleHPBar::_imageBackground)
        .Field("_imageBackgroundFillerLeft", &CircleHPBar::_imageBackgroundFillerLeft)
        .Field("_imageBackgroundFillerRight", &CircleHPBar::_imageBackgroundFillerRight);
    reg.AddValidator<CircleHPBar>([](const CircleHPBar& b, eng::ValidationContext& ctx) {
        // The negated form also reports a NaN fill, since comparisons with NaN are false. For
        // example, minFill 0.1 with maxFill 0.9 passes, while 0.6 with 0.5 fails on the middle
        // test; equal fills pass.
        if (!(b.minFill >= 0.0f && b.minFill <= b.maxFill && b.maxFill <= 1.0f))
            ctx.Error("maxFill", "the fills need 0 <= minFill <= maxFill <= 1");
        if (!(b._delay >= 0.0f)) ctx.Error("_delay", "the trailing ring's lag is a time of 0 s or more");
        // Only the health ring is demanded; the delayed ring and the background images may stay
        // unset without a report.
        if (!b._imageLife) ctx.Error("_imageLife", "a ring bar needs its health ring image");
    });
    reg.Component<CircleHPBar_Monster>("CircleHPBar_Monster").Base<CircleHPBar>();
    reg.Component<UIMonsterRank>("UIMonsterRank").Base<OVBehaviour>().Field("listRankUI", &UIMonsterRank::listRankUI);
    reg.AddValidator<UIMonsterRank>([](const UIMonsterRank& r, eng::ValidationContext& ctx) {
        // UIMonsterRank::UpdateUI uses the rank as an index into this list, so a shorter list
        // would leave the top ranks without a badge.
        if (r.listRankUI.size() != 9) ctx.Error("listRankUI", "the rank badge needs nine objects, F to SSS in order");
    });
    reg.Component<UIMinimap>("UIMinimap").Base<OVBehaviour>();
    // Both fields are private: the friend declaration in UIMinimap_Icon lets this function take
    // their addresses, so its name and signature must match that declaration.
    reg.Component<UIMinimap_Icon>("UIMinimap_Icon")
        .Base<OVBehaviour>()
        .Field("_lockRotation", &UIMinimap_Icon::_lockRotation)
        .Field("_desiredLockedForward", &UIMinimap_Icon::_desiredLockedForward);
    reg.Component<UIMinimap_IconMonster>("UIMinimap_IconMonster")
        .Base<UIMinimap_Icon>()
        .Field("uiWild", &UIMinimap_IconMonster::uiWild)
        .Field("uiAlly", &UIMinimap_IconMonster::uiAlly)
        .Field("uiCapturable", &UIMinimap_IconMonster::uiCapturable);
    reg.Component<UIMinimap_IconMonsterBoss>("UIMinimap_IconMonsterBoss")
        .Base<UIMinimap_IconMonster>()
        .Field("uiBoss", &UIMinimap_IconMonsterBoss::uiBoss);
    reg.Component<UIMinimap_ResourceNode>("UIMinimap_ResourceNode")
        .Base<OVBehaviour>()
        .Field("uiCollectable", &UIMinimap_ResourceNode::uiCollectable)
        .Field("uiCollected", &UIMinimap_ResourceNode::uiCollected);
    // An empty target is valid, because LateUpdate then falls back to the player.
    reg.Component<MinimapCameraFollow>("MinimapCameraFollow")
        .Base<OVBehaviour>()
        .Field("target", &MinimapCameraFollow::target);
}

}  // namespace menagerie
