#include "game/egg/monster_egg_nest.h"

#include "core/log.h"
#include "core/time.h"
#include "game/core/game.h"
#include "game/core/resources_manager.h"
#include "game/egg/monster_egg.h"
#include "game/grid/full_grid_indicator.h"
#include "game/grid/grid_manager.h"
#include "game/merge/merge_grid.h"
#include "game/util/extension_method_animation.h"
#include "game/world/player.h"
#include "physics/collider.h"
#include "physics/rigidbody.h"
#include "scene/game_object.h"
#include "scene/scene.h"
#include "scene/transform.h"
#include "tween/tween.h"

namespace menagerie {

void MonsterEggNest::Awake() {
    OfflineElement::Awake();
    if (myCollider) myCollider->SetEnabled(false);
}

void MonsterEggNest::Update() {
    if (currentEgg) return;
    _elementTimer -= eng::Time::deltaTime;
    if (_elementTimer <= 0.0f) SpawnEgg();
}

void MonsterEggNest::_SanitizeLoadedTimer() {
    _elementTimer = _Sanitized(_elementTimer, 0.0f, respawnDelay, respawnDelay, "time to the next egg");
}

void MonsterEggNest::ComputeThingWithElapsedTime(float elapsedTime) {
    if (currentEgg) return;
    _elementTimer -= std::max(0.0f, elapsedTime);
    if (_elementTimer <= 0.0f) SpawnEgg();
}

void MonsterEggNest::SpawnEgg() {
    if (currentEgg) return;
    // An egg in the nest is a timer at 0: the stored value then never runs below its range.
    _elementTimer = 0.0f;
    ResourcesManager* resources = RESOURCESMANAGER;
    eng::Transform& parent = eggParent ? eggParent->transform() : transform();
    MonsterEgg* egg =
        resources && resources->monsterEggPrefab
            ? resources->monsterEggPrefab.Instantiate(scene(), parent.position(), parent.rotation(), &parent)
            : nullptr;
    if (!egg) {
        // Once, and the next try after a full delay, not every frame.
        if (!_warnedNoTemplate)
            eng::Log::Error(gameObject().name() + " : no egg template (monsterEggPrefab of the ResourcesManager)");
        _warnedNoTemplate = true;
        _elementTimer = respawnDelay;
        return;
    }
    currentEgg.Reset(egg);
    if (myCollider) myCollider->SetEnabled(true);
}

void MonsterEggNest::OnTriggerEnter(eng::Collider& other) {
    if (IsAvatarCollider(other)) CollectEgg();
}

bool MonsterEggNest::CollectEgg() {
    MonsterEgg* egg = currentEgg.get();
    MergeGrid* inventory = GridManager::Instance ? GridManager::Instance->GetGridInventory() : nullptr;
    if (!egg || !inventory || !inventory->HasFreeSpace()) return false;
    if (myCollider) myCollider->SetEnabled(false);
    _elementTimer = respawnDelay;
    inventory->Add(MergeFamily::Egg, 0);
    FullGridIndicator::ShowIfInventoryFull();
    // The egg is on the grid and the countdown runs: stored together, so no second egg on a crash.
    Save();
    eng::Transform& e = egg->transform();
    if (GAME) e.SetParent(&GAME->transform(), true);
    eng::DOScale(e, 0.3f, 0.4f).SetEase(eng::Ease::InSine);
    if (PLAYER) {
        eng::GameObject* eggObject = &egg->gameObject();
        // Hosted here: the egg's own routines stop when the jump leaves it inactive.
        StartRoutine(ExtensionMethodAnimation::JumpIn(e, PLAYER->transform(), 0.4f, 6.0f, false, [eggObject] {
            eng::DOKill(eggObject->transform());
            eggObject->scene().Destroy(*eggObject);
        }));
    } else {
        scene().Destroy(egg->gameObject());
    }
    return true;
}

}  // namespace menagerie
