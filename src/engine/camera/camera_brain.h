// The brain lives on the real camera. After every update it lets the virtual cameras follow their
// targets, picks the live one and drives the real camera's pose and lens from it, blending for
// the blend's time when the live camera changes.
#pragma once
#include "camera/camera_state.h"
#include "core/event.h"
#include "scene/component.h"
#include "scene/object.h"

namespace eng {

class VirtualCamera;
class Camera;

class CameraBrain : public Component {
public:
    CameraBlendDefinition defaultBlend{};  // used for every change of live camera
    bool ignoreTimeScale = false;          // blend and follow on real time instead of game time

    VirtualCamera* activeVirtualCamera() const { return _live.get(); }
    bool isBlending() const { return _blending; }
    // Linear progress of the running blend in [0, 1]; 1 when not blending.
    float blendProgress() const;
    const CameraState& currentState() const { return _output; }

    // (incoming, outgoing) when the live camera changes; outgoing may be null.
    Event<VirtualCamera*, VirtualCamera*> onCameraActivated;

    // Runs in LateUpdate; exposed so a caller that owns its own loop can drive it.
    void ManualUpdate(float deltaTime);

    void LateUpdate() override;

private:
    void Apply();

    Ref<VirtualCamera> _live;
    Ref<VirtualCamera> _blendFromCamera;  // a live source while it exists; else the snapshot
    CameraState _blendFromSnapshot;
    CameraBlendDefinition _blend;
    float _blendElapsed = 0.0f;
    bool _blending = false;
    bool _hasOutput = false;
    CameraState _output;
};

}  // namespace eng
