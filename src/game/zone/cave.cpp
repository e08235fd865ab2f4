/*
 * Moves the avatar between two linked entrances behind a black screen and switches the cave and
 * the overworld to match. A contact locks movement and fades out; Teleport() then moves the
 * avatar, fires OnPlayerEnter, waits blackScreenDuration and fades back in before movement
 * returns. Cave listens to OnPlayerEnter of both its entrances, so its own object and the worlds
 * change while the screen is black. Without a fade manager or GAME the same steps run without the
 * matching waits.
 */
#include "game/zone/cave.h"

#include "game/core/game.h"
#include "game/world/monster_behaviour.h"
#include "game/world/player.h"
#include "game/world/player_movement.h"
#include "game/zone/screen_fade.h"
#include "game/zone/world_manager.h"
#include "physics/collider.h"
#include "scene/game_object.h"
#include "scene/transform.h"

namespace menagerie {

void CaveEntrance::OnTriggerEnter(eng::Collider& other) {
    // Both ends are checked because the avatar may arrive inside the linked trigger: while this
    // passage runs, that contact must not send it straight back.
    if (!IsAvatarBody(other) || !_linkedCaveEntrance || _passing || _linkedCaveEntrance->_passing) return;
    _passing = true;
    if (PLAYER && PLAYER->playerMovement) PLAYER->playerMovement->LockMovement(true);
    if (ManagerScreenFade::Instance)
        ManagerScreenFade::Instance->StartFade(fadeDuration, eng::Ease::OutQuad, [self = eng::Ref<CaveEntrance>(this)] {
            if (self) self->Teleport();
        });
    else
        Teleport();
}

void CaveEntrance::Teleport() {
    if (PLAYER && _linkedCaveEntrance) {
        if (eng::GameObject* target = _linkedCaveEntrance->tpTarget.get())
            PLAYER->transform().SetPositionAndRotation(target->transform().position(), target->transform().rotation());
        // The recorded positions lie on the side just left, so they are dropped with the jump.
        PLAYER->previousPositions.clear();
        const eng::vec3 door = _linkedCaveEntrance->transform().position();
        for (const eng::Ref<MonsterBehaviour>& m : PLAYER->monsters)
            if (m) m->transform().SetPosition(door);
    }
    OnPlayerEnter();
    // Hosted elsewhere: the door may be gone by then.
    auto back = [self = eng::Ref<CaveEntrance>(this), duration = fadeDuration] {
        auto done = [self] {
            if (self) self->_passing = false;
            if (PLAYER && PLAYER->playerMovement) PLAYER->playerMovement->LockMovement(false);
        };
        if (ManagerScreenFade::Instance)
            ManagerScreenFade::Instance->EndFade(duration, eng::Ease::OutQuad, done, 0.0f);
        else
            done();
    };
    // On the game object, which stays active whatever the cave does to its own objects.
    if (GAME)
        GAME->InvokeCallback(blackScreenDuration, back);
    else
        back();
}

void Cave::Awake() {
    OVBehaviour::Awake();
    gameObject().SetActive(false);
    // Linked only as a pair: an entrance without a link ignores contacts.
    if (entrance && exit) {
        entrance->SetLinkedCaveEntrance(exit.get());
        exit->SetLinkedCaveEntrance(entrance.get());
    }
    if (entrance) _enter = entrance->OnPlayerEnter.Connect([this] { OnPlayerEnterCave(); });
    if (exit) _exit = exit->OnPlayerEnter.Connect([this] { OnPlayerExitCave(); });
}

void Cave::OnDestroy() {
    _enter.Disconnect();
    _exit.Disconnect();
    _deathInCave.Disconnect();
    OVBehaviour::OnDestroy();
}

void Cave::OnPlayerEnterCave() {
    gameObject().SetActive(true);
    if (WorldManager::Instance) WorldManager::Instance->HideAllWorlds();
    // This connection is also the state behind playerInside(), so each way out has to disconnect
    // it.
    if (PLAYER) _deathInCave = PLAYER->onDeath.Connect([this] { OnPlayerDeathInCave(); });
}

void Cave::OnPlayerExitCave() {
    gameObject().SetActive(false);
    if (isCaveConnectedToOverWorld && WorldManager::Instance)
        WorldManager::Instance->ChangeWorld(WorldManager::Instance->currentZone());
    _deathInCave.Disconnect();
}

void Cave::OnPlayerDeathInCave() {
    // playerInside() turns false here at once, while the cave object stays active for three more
    // seconds.
    _deathInCave.Disconnect();
    if (WorldManager::Instance) WorldManager::Instance->ChangeWorld(WorldManager::Instance->currentZone());
    // Hidden only once the black screen is up, so the avatar does not fall through meanwhile.
    if (GAME)
        GAME->InvokeCallback(3.0f, [self = eng::Ref<Cave>(this)] {
            if (self) self->gameObject().SetActive(false);
        });
}

}  // namespace menagerie
