#include "camera/camera_brain.h"

#include <algorithm>

#include "camera/camera.h"
#include "camera/virtual_camera.h"
#include "core/time.h"
#include "scene/game_object.h"
#include "scene/scene.h"

namespace eng {

float CameraBrain::blendProgress() const {
    if (!_blending) return 1.0f;
    return _blend.time > 0.0f ? std::clamp(_blendElapsed / _blend.time, 0.0f, 1.0f) : 1.0f;
}

void CameraBrain::LateUpdate() { ManualUpdate(ignoreTimeScale ? Time::unscaledDeltaTime : Time::deltaTime); }

void CameraBrain::ManualUpdate(float deltaTime) {
    auto* registry = scene().FindSystem<VirtualCameraRegistry>();
    if (!registry) return;
    // Every active camera keeps tracking, so one that goes live later is already in place.
    const std::vector<VirtualCamera*> cameras = registry->cameras();
    for (VirtualCamera* v : cameras) v->UpdateCameraState(deltaTime);

    VirtualCamera* best = registry->Best();
    VirtualCamera* previous = _live.get();
    if (best && best != previous) {
        if (_hasOutput && !defaultBlend.isCut()) {
            // Mid-blend, the blend so far becomes the still starting point of the new one.
            _blendFromCamera = _blending ? Ref<VirtualCamera>() : Ref<VirtualCamera>(previous);
            _blendFromSnapshot = _output;
            _blend = defaultBlend;
            _blendElapsed = 0.0f;
            _blending = true;
        } else {
            _blending = false;
        }
        _live = best;
        onCameraActivated.Invoke(best, previous);
    } else if (_blending) {
        _blendElapsed += deltaTime;
        if (_blendElapsed >= _blend.time) _blending = false;
    }

    VirtualCamera* live = _live.get();
    if (!live) return;  // nothing to follow: the camera stays where it is
    if (_blending) {
        if (VirtualCamera* from = _blendFromCamera.get()) _blendFromSnapshot = from->state();
        _output = LerpState(_blendFromSnapshot, live->state(), _blend.Weight(blendProgress()));
    } else {
        _output = live->state();
    }
    _hasOutput = true;
    Apply();
}

void CameraBrain::Apply() {
    transform().SetPositionAndRotation(_output.finalPosition(), _output.finalRotation());
    if (auto* cam = GetComponent<Camera>()) {
        cam->fieldOfView = _output.fieldOfView;
        cam->orthographicSize = _output.orthographicSize;
        cam->orthographic = _output.orthographic;
    }
}

}  // namespace eng
