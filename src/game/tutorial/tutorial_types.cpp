/*
 * Describes the step enum, the guide motion and the tutorial component to the type registry,
 * pairing a text name with each enum value and with each listed member.
 */
#include "assets/type_registry.h"
#include "game/grid/grid_manager.h"
#include "game/merge/merge_grid_object.h"
#include "game/resource/resource_zone.h"
#include "game/services/i18n_manager.h"
#include "game/spawn/monster_spawn_point.h"
#include "game/tutorial/game_tutorial.h"
#include "game/tutorial/tutorial_guide_motion.h"
#include "game/world/monster_behaviour.h"
#include "game/zone/unlock_zone_condition.h"
#include "ui/image.h"

namespace menagerie {

// `GameTutorial` declares this function a friend, which is what lets it take pointers to the
// private `_worldFinger` and `_imgWorldFinger`.
void RegisterTutorialTypes(eng::TypeRegistry& reg) {
    // The pairs are written by hand, so a step added to the enum needs its own pair here.
    reg.Enum<TutoSteps_OnBoard>("TutoSteps_OnBoard",
                                {{"NONE", TutoSteps_OnBoard::NONE},
                                 {"One_CatchMonster", TutoSteps_OnBoard::One_CatchMonster},
                                 {"Two_DestroyResource", TutoSteps_OnBoard::Two_DestroyResource},
                                 {"Three_MergeMonsterWithResource", TutoSteps_OnBoard::Three_MergeMonsterWithResource},
                                 {"One_MergeMonsterWithMonster", TutoSteps_OnBoard::One_MergeMonsterWithMonster},
                                 {"Completed", TutoSteps_OnBoard::Completed}});
    // The registered name differs from the C++ one: the nested `Mode` is known to the registry as
    // TutorialGuideMode.
    reg.Enum<TutorialGuideMotion::Mode>(
        "TutorialGuideMode", {{"Bob", TutorialGuideMotion::Mode::Bob}, {"Press", TutorialGuideMotion::Mode::Press}});
    reg.Component<TutorialGuideMotion>("TutorialGuideMotion")
        .Base<OVBehaviour>()
        .Field("mode", &TutorialGuideMotion::mode)
        .Field("amplitude", &TutorialGuideMotion::amplitude)
        .Field("period", &TutorialGuideMotion::period);
    // State built up during play is left out: `firstPlayerPompomMonster`,
    // `firstWildPompomMonster`, `resourceDrops`, the crystal count and the current step have no
    // entry. The wild monster is represented by its spawn point instead, because the monster
    // itself only exists once spawned.
    reg.Component<GameTutorial>("GameTutorial")
        .Base<OVBehaviour>()
        .Field("fingerParent", &GameTutorial::fingerParent)
        .Field("iFinger", &GameTutorial::iFinger)
        .Field("_worldFinger", &GameTutorial::_worldFinger)
        .Field("_imgWorldFinger", &GameTutorial::_imgWorldFinger)
        .Field("animFingerPressInventoryBtn", &GameTutorial::animFingerPressInventoryBtn)
        .Field("hint", &GameTutorial::hint)
        .Field("firstWildPompomSpawnPoint", &GameTutorial::firstWildPompomSpawnPoint)
        .Field("firstResourceZone", &GameTutorial::firstResourceZone)
        .Field("arrowPrefab", &GameTutorial::arrowPrefab)
        .Field("arrowMonster", &GameTutorial::arrowMonster)
        .Field("arrowGrid", &GameTutorial::arrowGrid)
        .Field("arrowResource", &GameTutorial::arrowResource)
        .Field("wallStepOne", &GameTutorial::wallStepOne)
        .Field("wallStepTwo", &GameTutorial::wallStepTwo)
        .Field("firstBarrier", &GameTutorial::firstBarrier);
}

}  // namespace menagerie
