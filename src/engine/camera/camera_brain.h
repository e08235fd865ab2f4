// The brain lives on the real camera. After every update it lets the virtual cameras follow their
// targets, picks the live one and drives the real camera's pose and lens from it, blending for
// the blend's time when the live camera changes.
#pragma once
#include <string>
#include <vector>

#include "camera/camera_state.h"
#include "core/event.h"
#include "scene/component.h"
#include "scene/object.h"

namespace eng {

class VirtualCamera;
class Camera;

// The blend for one change of live camera, named by the virtual cameras' object names; "*" is any
// camera.
struct CameraCustomBlend {
    std::string from = "*";
    std::string to = "*";
    CameraBlendDefinition::Style style = CameraBlendDefinition::Style::EaseInOut;
    float time = 2.0f;  // [Units: s] [Limit: >= 0]
};

class CameraBrain : public Component {
public:
    CameraBlendDefinition defaultBlend{};  // for every change no custom blend names
    // Looked up as the exact pair first, then "*" to the incoming camera, then the outgoing
    // camera to "*"; the first entry that matches wins.
    std::vector<CameraCustomBlend> customBlends;
    bool ignoreTimeScale = false;  // blend and follow on real time instead of game time

    VirtualCamera* activeVirtualCamera() const { return _live.get(); }
    bool isBlending() const { return _blending; }
    // Linear progress of the running blend in [0, 1]; 1 when not blending.
    float blendProgress() const;
    const CameraState& currentState() const { return _output; }

    // (incoming, outgoing) when the live camera changes; outgoing may be null.
    Event<VirtualCamera*, VirtualCamera*> onCameraActivated;

    // The blend a change from `from` (null: none) to `to` would use.
    CameraBlendDefinition BlendFor(const VirtualCamera* from, const VirtualCamera* to) const;

    // Runs in LateUpdate; exposed so a caller that owns its own loop can drive it.
    void ManualUpdate(float deltaTime);

    void LateUpdate() override;

private:
    void Apply();

    Ref<VirtualCamera> _live;
    Ref<VirtualCamera> _blendFromCamera;  // a live source while it exists; else the snapshot
    Ref<VirtualCamera> _blendOutgoing;    // the live camera the running blend left
    CameraState _blendFromSnapshot;
    CameraBlendDefinition _blend;
    float _blendElapsed = 0.0f;
    bool _blending = false;
    bool _hasOutput = false;
    CameraState _output;
};

}  // namespace eng
