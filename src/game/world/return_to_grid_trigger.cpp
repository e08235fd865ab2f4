/*
 * Runs a small state machine around a trigger volume. The start of an exploration disarms it, the
 * avatar's exit arms it, and a later entry starts a delay that ends in EnterGrid unless the avatar
 * steps out first. The pending delay is held in _entering, which the handlers stop before
 * replacing or clearing it.
 */
#include "game/world/return_to_grid_trigger.h"

#include "game/camera/cam.h"
#include "game/core/game.h"
#include "game/world/go_button.h"
#include "game/world/player.h"
#include "physics/collider.h"
#include "physics/rigidbody.h"
#include "scene/game_object.h"

namespace menagerie {

namespace {

bool IsAvatar(eng::Collider& other) {
    eng::Rigidbody* body = other.attachedRigidbody();
    // The tag is read from the rigidbody's object when there is one, so a collider on an untagged
    // child still counts as the avatar.
    const eng::GameObject& g = body ? body->gameObject() : other.gameObject();
    return g.tag == "Player";
}

}  // namespace

void ReturnToGridTrigger::Awake() {
    OVBehaviour::Awake();
    Instance = this;
}

void ReturnToGridTrigger::Start() {
    _startConnection = GoButton::onStartExploration.Connect([this] { SetupEvent(); });
}

void ReturnToGridTrigger::OnDestroy() {
    _startConnection.Disconnect();
    // A later instance may have taken the slot in its own Awake; it must keep it.
    if (Instance == this) Instance = nullptr;
    OVBehaviour::OnDestroy();
}

void ReturnToGridTrigger::SetupEvent() {
    isPlayerInGrid = false;
    // The avatar starts inside: it must leave once before the volume can bring it back.
    _canEnter = false;
}

void ReturnToGridTrigger::OnTriggerEnter(eng::Collider& other) {
    if (!IsAvatar(other) || !PLAYER || PLAYER->isDead() || !_canEnter || isPlayerInGrid) return;
    // A second avatar collider entering restarts the delay instead of adding another timer.
    StopRoutine(_entering);
    _entering = InvokeCallback(enterDelay, [this] { EnterGrid(); });
}

void ReturnToGridTrigger::OnTriggerExit(eng::Collider& other) {
    if (!IsAvatar(other)) return;
    StopRoutine(_entering);
    _entering = {};
    _canEnter = true;
}

void ReturnToGridTrigger::EnterGrid() {
    // A direct call may come while the delay is running; stopping it prevents a second entry.
    StopRoutine(_entering);
    _entering = {};
    _canEnter = false;
    if (GAME && GAME->joystick) GAME->joystick->SetActive(false);
    if (PLAYER) PLAYER->ResetPlayer();
    if (CAM) CAM->SetupVcamGame(true);
    isPlayerInGrid = true;
    // Raised last, so listeners find the avatar reset and isPlayerInGrid already true.
    onReturnToGrid();
}

}  // namespace menagerie
