// A virtual camera: a wish for where the real camera should be. The brain on the real camera
// picks the live one (active, highest priority, the most recently activated on a tie) and
// blends between them. A framing body and a noise on the same object shape the wish.
#pragma once
#include <cstdint>
#include <vector>

#include "camera/camera_state.h"
#include "scene/component.h"
#include "scene/object.h"
#include "scene/scene.h"

namespace eng {

class FramingTransposer;
class CameraNoise;

class VirtualCamera : public Component {
public:
    int priority = 10;              // higher wins among the active ones
    Ref<GameObject> follow;         // what the body keeps in frame
    Ref<GameObject> lookAt;         // turned towards every update when set
    float fieldOfView = 60.0f;      // [Units: degrees]
    float orthographicSize = 5.0f;  // [Units: wu]
    bool orthographic = false;
    // [Limit: >= 0] On a screen narrower than this width / height the lens widens so the view
    // keeps the width it has at this aspect (a view framed for 9:16 loses nothing at its sides on
    // a taller phone); 0 keeps the lens as set.
    float minAspect = 0.0f;

    // The state computed by the last update (the pose the brain reads).
    const CameraState& state() const { return _state; }
    // Runs the body and the noise for `deltaTime` game seconds. The first update after the
    // camera is enabled (or after InvalidateState) snaps instead of damping.
    void UpdateCameraState(float deltaTime);
    void InvalidateState() { _previousStateValid = false; }
    bool previousStateValid() const { return _previousStateValid; }

    // Makes this camera the most recently activated one, so it wins ties of priority.
    void Prioritize();
    uint64_t activationSequence() const { return _activationSequence; }

    FramingTransposer* body() const;
    CameraNoise* noise() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    CameraState _state;
    bool _previousStateValid = false;
    uint64_t _activationSequence = 0;
};

// The virtual cameras of one scene that are active and enabled, in activation order.
class VirtualCameraRegistry : public SceneSystem {
public:
    using SceneSystem::SceneSystem;
    void Add(VirtualCamera& vcam);
    void Remove(VirtualCamera& vcam);
    uint64_t NextSequence() { return ++_sequence; }
    const std::vector<VirtualCamera*>& cameras() const { return _cameras; }
    // Highest priority; the latest activation among equals; null when none is active.
    VirtualCamera* Best() const;

private:
    std::vector<VirtualCamera*> _cameras;
    uint64_t _sequence = 0;
};

}  // namespace eng
