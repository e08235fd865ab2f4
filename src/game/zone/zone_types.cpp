/*
 * Tells the type registry under which names the zone components appear in asset files, which class
 * each builds on and which members the data may set. The enums come first, then one chained
 * registration per component, where Base brings in the inherited fields. The strings are part of
 * the file format: renaming one makes files with the old name report an unknown field or type.
 * Members that hold running state are left out, and WorldManager also gets a validator that runs
 * the world check.
 */
#include "game/zone/zone_types.h"

#include "assets/type_registry.h"
#include "camera/virtual_camera.h"
#include "game/boss/boss_monster.h"
#include "game/zone/base_camp.h"
#include "game/zone/cave.h"
#include "game/zone/havre_bag.h"
#include "game/zone/position_offset_world.h"
#include "game/zone/screen_fade.h"
#include "game/zone/unlock_zone_condition.h"
#include "game/zone/world_check.h"
#include "game/zone/world_manager.h"
#include "physics/collider.h"
#include "renderdata/particle_system.h"
#include "ui/image.h"
#include "ui/slider.h"

namespace menagerie {

void RegisterZoneTypes(eng::TypeRegistry& reg) {
    // Files write a zone by these names, while ToString keeps a second list for messages; a new
    // member needs an entry in both.
    reg.Enum<ZoneEnum>("ZoneEnum", {{"NONE", ZoneEnum::NONE},
                                    {"Zone0_GreenHill", ZoneEnum::Zone0_GreenHill},
                                    {"Zone1_Forest", ZoneEnum::Zone1_Forest},
                                    {"Zone2_Desert", ZoneEnum::Zone2_Desert},
                                    {"Zone3_Fantasy", ZoneEnum::Zone3_Fantasy},
                                    {"Zone4_SnowField", ZoneEnum::Zone4_SnowField},
                                    {"Zone5_Canyon", ZoneEnum::Zone5_Canyon}});
    // An enum used by a registered field has to be known here, or the registry's Problems() names
    // that field.
    reg.Enum<HavreZoneStates>("HavreZoneStates",
                              {{"Lock", HavreZoneStates::Lock}, {"Unlock", HavreZoneStates::Unlock}});

    // isShown stays out: ShowWorld and HideWorld set it while the game runs.
    reg.Component<WorldZone>("WorldZone").Base<OVBehaviour>().Field("zone", &WorldZone::zone);
    // No fields, since the manager collects its zones from its children in Awake.
    reg.Component<WorldManager>("WorldManager").Base<OVBehaviour>();
    // Each line of the world check becomes one error of its own; an empty list adds none.
    reg.AddValidator<WorldManager>([](const WorldManager& manager, eng::ValidationContext& ctx) {
        for (const std::string& problem : CheckWorld(manager)) ctx.Error(problem);
    });
    // The zone is not data either: the trigger takes it from the WorldZone above it.
    reg.Component<EnterWorldTrigger>("EnterWorldTrigger").Base<OVBehaviour>();
    reg.Component<ManagerScreenFade>("ManagerScreenFade")
        .Base<OVBehaviour>()
        .Field("imgFade", &ManagerScreenFade::imgFade);
    // The leading underscores belong to the names, so files have to write them too.
    reg.Component<TriggerCollider_EventCaller>("TriggerCollider_EventCaller")
        .Base<OVBehaviour>()
        .Field("_shouldForceTrigger", &TriggerCollider_EventCaller::_shouldForceTrigger)
        .Field("_showGizmoCollider", &TriggerCollider_EventCaller::_showGizmoCollider)
        .Field("_collider", &TriggerCollider_EventCaller::_collider);
    // The collider fields are inherited through Base. isFirstSpotOfTheGame marks the spot from
    // which the world check starts walking.
    reg.Component<GridSpot>("GridSpot")
        .Base<TriggerCollider_EventCaller>()
        .Field("isFirstSpotOfTheGame", &GridSpot::isFirstSpotOfTheGame)
        .Field("spotID", &GridSpot::spotID);
    reg.Component<ManagerBaseCamp>("ManagerBaseCamp")
        .Base<OVBehaviour>()
        .Field("_baseCamp", &ManagerBaseCamp::_baseCamp)
        .Field("_carriedWithBaseCamp", &ManagerBaseCamp::_carriedWithBaseCamp);
    // _vcamUnlock is private; the friend declaration in the class is what lets its address be
    // taken here. The event, the boss connection and the _unlocking flag are running state and
    // have no entry.
    reg.Component<UnlockZoneCondition>("UnlockZoneCondition")
        .Base<OVBehaviour>()
        .Field("worldZone", &UnlockZoneCondition::worldZone)
        .Field("gridSpotToUnlock", &UnlockZoneCondition::gridSpotToUnlock)
        .Field("visual", &UnlockZoneCondition::visual)
        .Field("confettiVFX", &UnlockZoneCondition::confettiVFX)
        .Field("unlockByDefeatingBoss", &UnlockZoneCondition::unlockByDefeatingBoss)
        .Field("boss", &UnlockZoneCondition::boss)
        .Field("lockedZoneID", &UnlockZoneCondition::lockedZoneID)
        .Field("_vcamUnlock", &UnlockZoneCondition::_vcamUnlock);
    // On a cave's exit, tpTarget is also the point from which the world check walks inside that
    // cave.
    reg.Component<CaveEntrance>("CaveEntrance")
        .Base<OVBehaviour>()
        .Field("tpTarget", &CaveEntrance::tpTarget)
        .Field("fadeDuration", &CaveEntrance::fadeDuration)
        .Field("blackScreenDuration", &CaveEntrance::blackScreenDuration);
    // Either link may be empty as far as loading goes: the world check then skips the door for a
    // lost entrance and reports the cave's contents for a lost exit.
    reg.Component<Cave>("Cave")
        .Base<OVBehaviour>()
        .Field("isCaveConnectedToOverWorld", &Cave::isCaveConnectedToOverWorld)
        .Field("entrance", &Cave::entrance)
        .Field("exit", &Cave::exit);
    reg.Component<PositionOffsetWorld>("PositionOffsetWorld")
        .Base<OVBehaviour>()
        .Field("customTarget", &PositionOffsetWorld::customTarget)
        .Field("_shouldUseOriginalPosition", &PositionOffsetWorld::_shouldUseOriginalPosition)
        .Field("worldPosOffset", &PositionOffsetWorld::worldPosOffset)
        .Field("_useTargetLocalScaleToComputeWorldPos", &PositionOffsetWorld::_useTargetLocalScaleToComputeWorldPos);
    reg.Component<ManagerTeleporter>("ManagerTeleporter").Base<OVBehaviour>();
    reg.Component<HavreBag>("HavreBag")
        .Base<OVBehaviour>()
        .Field("gridSpot", &HavreBag::gridSpot)
        .Field("playerSpawnPoint", &HavreBag::playerSpawnPoint);
    reg.Component<HavreZone>("HavreZone")
        .Base<OVBehaviour>()
        .Field("triggerCollider", &HavreZone::triggerCollider)
        .Field("camTransform", &HavreZone::camTransform)
        .Field("anchorCamera", &HavreZone::anchorCamera)
        .Field("goStateLock", &HavreZone::goStateLock)
        .Field("defaultState", &HavreZone::defaultState);
    reg.Component<InteractSlider>("InteractSlider")
        .Base<OVBehaviour>()
        .Field("enterSlider", &InteractSlider::enterSlider)
        .Field("enterZone", &InteractSlider::enterZone)
        .Field("enterDelay", &InteractSlider::enterDelay);
    reg.Component<HavreBagPortal>("HavreBagPortal").Base<OVBehaviour>().Field("enters", &HavreBagPortal::enters);
}

}  // namespace menagerie
