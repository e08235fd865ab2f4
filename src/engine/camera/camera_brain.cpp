#include "camera/camera_brain.h"

#include <algorithm>

#include "camera/camera.h"
#include "camera/virtual_camera.h"
#include "core/time.h"
#include "scene/game_object.h"
#include "scene/scene.h"

namespace eng {

namespace {

// Frame times summed over a blend fall a hair short of the time they add up to.
bool BlendDone(float elapsed, float time) { return elapsed >= time * (1.0f - 1e-4f); }

bool NameMatches(const std::string& pattern, const VirtualCamera* vcam) {
    return pattern == "*" || (vcam && vcam->gameObject().name() == pattern);
}

}  // namespace

float CameraBrain::blendProgress() const {
    if (!_blending) return 1.0f;
    return _blend.time > 0.0f ? std::clamp(_blendElapsed / _blend.time, 0.0f, 1.0f) : 1.0f;
}

CameraBlendDefinition CameraBrain::BlendFor(const VirtualCamera* from, const VirtualCamera* to) const {
    const CameraCustomBlend* anyToThis = nullptr;
    const CameraCustomBlend* thisToAny = nullptr;
    for (const CameraCustomBlend& b : customBlends) {
        const bool fromAny = b.from == "*", toAny = b.to == "*";
        if (!fromAny && !toAny && NameMatches(b.from, from) && NameMatches(b.to, to)) return {b.style, b.time};
        if (fromAny && !anyToThis && NameMatches(b.to, to)) anyToThis = &b;
        if (toAny && !thisToAny && NameMatches(b.from, from)) thisToAny = &b;
    }
    if (const CameraCustomBlend* b = anyToThis ? anyToThis : thisToAny) return {b->style, b->time};
    return defaultBlend;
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
        CameraBlendDefinition blend = BlendFor(previous, best);
        if (_hasOutput && !blend.isCut()) {
            // Backing out of a blend to the camera it left takes only as long as the blend had
            // run, so the way back goes at the pace of the way there.
            if (_blending && _blendOutgoing.get() == best) blend.time *= blendProgress();
            // Mid-blend, the blend so far becomes the still starting point of the new one.
            _blendFromCamera = _blending ? Ref<VirtualCamera>() : Ref<VirtualCamera>(previous);
            _blendOutgoing = previous;
            _blendFromSnapshot = _output;
            _blend = blend;
            // The frame of the change is the blend's first: it moves, and the blend ends at its time.
            _blendElapsed = deltaTime;
            _blending = !BlendDone(_blendElapsed, _blend.time);
        } else {
            _blending = false;
        }
        _live = best;
        onCameraActivated.Invoke(best, previous);
    } else if (_blending) {
        _blendElapsed += deltaTime;
        if (BlendDone(_blendElapsed, _blend.time)) _blending = false;
    }

    VirtualCamera* live = _live.get();
    if (!live) {
        _blending = false;  // nothing to blend to: the camera stays where it is
        return;
    }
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
