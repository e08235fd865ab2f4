// Turns the joystick into the avatar's velocity, facing and animation on every physics step,
// relative to the camera that renders the world.
#pragma once
#include "core/math.h"
#include "game/core/ov_behaviour.h"

namespace eng {
class Animator;
class Joystick;
class Rigidbody;
class Transform;
class TypeRegistry;
}  // namespace eng

namespace menagerie {

class Player;

class PlayerMovement : public OVBehaviour {
public:
    static const int SPEED_X;
    static const int SPEED_Y;
    static constexpr float kMoveThreshold = 0.1f;  // slower than this the avatar stands [Units: wu/s]

    float playerSpeed = 5.0f;  // at full deflection [Units: wu/s] [Limit: >= 0]

    // Input off (locked) or on; the stick goes back to the centre and the body stops either way.
    void LockMovement(bool b);
    eng::vec3 playerInputMovement() const { return _playerInputMovement; }

    void Awake() override;
    void FixedUpdate() override;

private:
    friend void RegisterWorldTypes(eng::TypeRegistry&);
    // The camera steering is relative to: the world camera, or the scene's main camera.
    const eng::Transform* CameraTransform() const;

    eng::Animator* _animator = nullptr;
    eng::Ref<eng::Joystick> _joystick;
    eng::vec3 _playerInputMovement{0.0f};
    eng::Rigidbody* _rbCharacter = nullptr;
    Player* _player = nullptr;
};

}  // namespace menagerie
