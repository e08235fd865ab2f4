/*
 * Describes the resource components to the type registry: field names bound to members, plus
 * checks on the designers' values. RegisterResourceTypes does all of it in one call. The
 * validators only report through the context and leave the values as they are.
 */
#include "game/resource/resource_types.h"

#include "assets/type_registry.h"
#include "game/resource/drop_base.h"
#include "game/resource/possible_drops.h"
#include "game/resource/resource_zone.h"

namespace menagerie {

void RegisterResourceTypes(eng::TypeRegistry& reg) {
    reg.Enum<ResourceNodeState>("ResourceNodeState", {{"Collectable", ResourceNodeState::Collectable},
                                                      {"Collected", ResourceNodeState::Collected}});
    reg.Component<ResourceZone>("ResourceZone")
        .Base<EntityDamageable>()
        .Field("resourcesAvailable", &ResourceZone::resourcesAvailable)
        .Field("resourceDropPrefab", &ResourceZone::resourceDropPrefab)
        .Field("respawnDelay", &ResourceZone::respawnDelay)
        .Field("healthParts", &ResourceZone::healthParts)
        .Field("vfx_partDestroyed", &ResourceZone::vfx_partDestroyed)
        .Field("radiusMax", &ResourceZone::radiusMax);
    // At run time these mistakes would be quiet: without a template Drop spawns nothing, and
    // without parts BreakParts returns before dropping. Zero resources and a zero delay both pass.
    reg.AddValidator<ResourceZone>([](const ResourceZone& z, eng::ValidationContext& ctx) {
        if (!z.resourceDropPrefab) ctx.Error("resourceDropPrefab", "a resource node needs the template it drops");
        if (z.healthParts.empty()) ctx.Error("healthParts", "a resource node needs at least one part to break");
        if (z.resourcesAvailable < 0) ctx.Error("resourcesAvailable", "a node cannot drop a negative number");
        if (z.respawnDelay < 0.0f) ctx.Error("respawnDelay", "a node cannot regrow before it breaks");
    });
    // _lifeTime is private; this function can bind it because DropBase names it a friend.
    reg.Component<DropBase>("DropBase")
        .Base<OVBehaviour>()
        .Field("canPickDelay", &DropBase::canPickDelay)
        .Field("pickVFXPrefab", &DropBase::pickVFXPrefab)
        .Field("_lifeTime", &DropBase::_lifeTime)
        .Field("isPicked", &DropBase::isPicked);
    reg.Component<HealingDrop>("HealingDrop").Base<DropBase>().Field("healingPower", &HealingDrop::healingPower);
    reg.Component<ResourceDrop>("ResourceDrop")
        .Base<DropBase>()
        .Field("mergeFamily", &ResourceDrop::mergeFamily)
        .Field("tier", &ResourceDrop::tier);
    reg.AddValidator<ResourceDrop>([](const ResourceDrop& d, eng::ValidationContext& ctx) {
        // None is the member's default, so a template whose family was never set is caught here.
        if (d.mergeFamily == MergeFamily::None) ctx.Error("mergeFamily", "a resource drop needs the family it becomes");
        if (d.tier < 0) ctx.Error("tier", "a resource drop needs its tier (0 or more)");
    });
    // Empty tables and empty entries need no check, as DropSomething returns without a drop for
    // both.
    reg.Component<PossibleDrops>("PossibleDrops")
        .Base<OVBehaviour>()
        .Field("possibleDrops", &PossibleDrops::possibleDrops);
}

}  // namespace menagerie
