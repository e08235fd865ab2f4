/*
 * Describes the egg components to the type registry: their base types, their designer fields and
 * the checks on those values. One call to RegisterEggTypes declares them all. The component
 * headers are included because the member pointers need the complete types.
 */
#include "game/egg/egg_types.h"

#include "assets/type_registry.h"
#include "game/core/resources_manager.h"
#include "game/egg/incubator.h"
#include "game/egg/incubator_ui.h"
#include "game/egg/monster_egg.h"
#include "game/egg/monster_egg_nest.h"
#include "physics/collider.h"
#include "ui/button.h"
#include "ui/slider.h"
#include "ui/text.h"

namespace menagerie {

void RegisterEggTypes(eng::TypeRegistry& reg) {
    reg.Component<MonsterEgg>("MonsterEgg").Base<OVBehaviour>();
    // The core layer cannot name the egg's type; its designer field is declared from here.
    reg.Component<ResourcesManager>("ResourcesManager").Field("monsterEggPrefab", &ResourcesManager::monsterEggPrefab);
    reg.Component<MonsterEggNest>("MonsterEggNest")
        .Base<OfflineElement>()
        .Field("eggParent", &MonsterEggNest::eggParent)
        .Field("myCollider", &MonsterEggNest::myCollider)
        .Field("respawnDelay", &MonsterEggNest::respawnDelay)
        .Field("currentEgg", &MonsterEggNest::currentEgg);
    // The test is negated so that NaN is reported too: a delay of 0 passes, while -1 and NaN both
    // fail the >= comparison.
    reg.AddValidator<MonsterEggNest>([](const MonsterEggNest& n, eng::ValidationContext& ctx) {
        if (!(n.respawnDelay >= 0.0f)) ctx.Error("respawnDelay", "the delay to the next egg is 0 s or more");
        if (!n.myCollider) ctx.Error("myCollider", "a nest needs its trigger collider");
    });
    reg.Component<IncubatorUI>("IncubatorUI")
        .Base<OVBehaviour>()
        .Field("plusIcon", &IncubatorUI::plusIcon)
        .Field("eggVisual", &IncubatorUI::eggVisual)
        .Field("collectButton", &IncubatorUI::collectButton)
        .Field("slider", &IncubatorUI::slider)
        .Field("sliderTimerText", &IncubatorUI::sliderTimerText)
        .Field("exitButton", &IncubatorUI::exitButton);
    // The panel is not a field here, because Incubator::Awake finds it among the children.
    reg.Component<Incubator>("Incubator")
        .Base<OfflineElement>()
        .Field("maxTimeInSeconds", &Incubator::maxTimeInSeconds)
        .Field("eggVisual", &Incubator::eggVisual);
    // Unlike the nest's delay, 0 is refused: an egg would be finished as soon as it went in, and
    // GetPercent has no length to divide by.
    reg.AddValidator<Incubator>([](const Incubator& i, eng::ValidationContext& ctx) {
        if (!(i.maxTimeInSeconds > 0.0f)) ctx.Error("maxTimeInSeconds", "an incubation takes more than 0 s");
    });
}

}  // namespace menagerie
