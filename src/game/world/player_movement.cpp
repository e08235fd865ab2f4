/*
 * Drives the avatar's rigidbody from the stick on fixed steps while the game is Playing. Awake
 * caches the components; FixedUpdate turns the stick axes into the camera's frame, moves the body
 * along its current forward while rotating it towards the stick, and shares the resulting velocity
 * with Player::isMoving and the animator. LockMovement resets that state from outside the step.
 */
#include "game/world/player_movement.h"

#include "anim/animator.h"
#include "camera/camera.h"
#include "core/log.h"
#include "core/time.h"
#include "game/camera/cam.h"
#include "game/core/game.h"
#include "game/world/player.h"
#include "physics/rigidbody.h"
#include "scene/transform.h"
#include "ui/joystick.h"

namespace menagerie {

const int PlayerMovement::SPEED_X = eng::Animator::StringToHash("SpeedX");
const int PlayerMovement::SPEED_Y = eng::Animator::StringToHash("SpeedY");

void PlayerMovement::Awake() {
    OVBehaviour::Awake();
    _rbCharacter = GetComponent<eng::Rigidbody>();
    _animator = GetComponentInChildren<eng::Animator>(true);
    _player = GetComponent<Player>();
    eng::Joystick* stick = nullptr;
    // With no stick found the reference stays empty, and FixedUpdate then reads zero axes, so the
    // avatar stands still.
    if (GAME && GAME->joystick) stick = GAME->joystick->GetComponent<eng::Joystick>();
    if (stick)
        _joystick.Reset(stick);
    else
        eng::Log::Error("No Joystick child of Game");
}

const eng::Transform* PlayerMovement::CameraTransform() const {
    // Steering follows the world camera the game's camera rig drives.
    eng::Camera* cam = CAM && CAM->ovCamera ? CAM->ovCamera.get() : eng::Camera::main();
    if (cam) return &cam->transform();
    return nullptr;
}

void PlayerMovement::FixedUpdate() {
    if (!GAME || GAME->state() != States::Playing) return;
    const eng::vec2 axes = _joystick ? _joystick->Direction() : eng::vec2(0.0f);
    _playerInputMovement = eng::vec3(axes.x, 0.0f, axes.y);
    const eng::Transform* cam = CameraTransform();
    const eng::vec3 direction = cam ? cam->TransformDirection(_playerInputMovement) : _playerInputMovement;
    eng::Transform& t = transform();
    // Deflection sets the speed and the current forward sets the course, so the path curves while
    // the body turns. At playerSpeed 5, a deflection of 0.5 gives 2.5 wu/s; 0.01 gives 0.05, under
    // kMoveThreshold, and the avatar stands.
    const eng::vec3 velocity = t.forward() * (playerSpeed * glm::length(_playerInputMovement));
    const bool moving = glm::length(velocity) > kMoveThreshold;
    if (_player) _player->isMoving = moving;
    if (_rbCharacter) {
        const float vertical = _rbCharacter->velocity().y;
        if (moving) {
            _rbCharacter->SetVelocity({velocity.x, vertical, velocity.z});
            // A pitched camera tilts direction, so y is dropped to keep the avatar upright; the
            // length test avoids normalising a zero vector.
            const eng::vec3 face(direction.x * playerSpeed, 0.0f, direction.z * playerSpeed);
            if (glm::length(face) > 1e-6f) _rbCharacter->MoveRotation(eng::LookRotation(glm::normalize(face)));
        } else {
            _rbCharacter->SetVelocity({0.0f, vertical, 0.0f});
        }
    }
    if (_animator) {
        const float dt = eng::Time::fixedDeltaTime;
        _animator->SetFloat(SPEED_X, glm::dot(velocity, t.right()), 0.1f, dt);
        _animator->SetFloat(SPEED_Y, glm::dot(velocity, t.forward()), 0.1f, dt);
    }
}

void PlayerMovement::LockMovement(bool b) {
    if (_joystick) {
        _joystick->ResetInput();
        _joystick->SetEnabled(!b);
    }
    _playerInputMovement = eng::vec3(0.0f);
    if (_rbCharacter) _rbCharacter->SetVelocity(eng::vec3(0.0f));
    // FixedUpdate returns early outside Playing and could not clear this flag there.
    if (_player) _player->isMoving = false;
}

}  // namespace menagerie
