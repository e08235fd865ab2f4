/*
 * Small behaviours that tie objects to the cameras held by the registered Cam, or keep objects and
 * lights turning. The camera is looked up again at each use and may be absent, in which case the
 * facing components leave their rotation alone. Per-frame work sits in Update, while the lights
 * run on tweens started in Awake and killed on destruction.
 */
#include "game/camera/camera_helpers.h"

#include "camera/camera.h"
#include "core/log.h"
#include "core/random.h"
#include "core/time.h"
#include "game/camera/cam.h"
#include "renderdata/light.h"
#include "scene/game_object.h"
#include "ui/canvas.h"

namespace menagerie {

namespace {
eng::Camera* OvCamera() { return OVBehaviour::cam() ? OVBehaviour::cam()->ovCamera.get() : nullptr; }
}  // namespace

void WorldCamFront::Awake() {
    OVBehaviour::Awake();
    if (auto* canvas = GetComponent<eng::Canvas>()) canvas->worldCamera = OvCamera();
    Face();
}

void WorldCamFront::Update() { Face(); }

// Copying the rotation, instead of aiming at the camera's position, keeps the panel parallel to
// the screen even at its edges.
void WorldCamFront::Face() {
    if (eng::Camera* c = OvCamera()) transform().SetRotation(c->transform().rotation());
}

void FaceCamera::Update() {
    eng::Camera* c = OvCamera();
    if (!c) return;
    eng::vec3 to = c->transform().position() - transform().position();
    // With an offset of (3, 4, 0) to the camera, flattening leaves (3, 0, 0), so the object turns
    // without tilting; inverting then gives (-3, 0, 0).
    if (flattened) to.y = 0.0f;
    if (inverted) to = -to;
    // Normalizing a zero vector would give NaN, so an object at the camera's position keeps its
    // last rotation.
    if (glm::dot(to, to) > 1e-10f) transform().SetRotation(eng::LookRotation(glm::normalize(to)));
}

void CanvasCamUISetter::Awake() {
    OVBehaviour::Awake();
    if (auto* canvas = GetComponent<eng::Canvas>()) canvas->worldCamera = cam() ? cam()->ovCameraUI.get() : nullptr;
}

void YRotationToChild::RotateChildren() {
    for (eng::Transform* child : transform().children())
        child->SetRotation(glm::angleAxis(glm::radians(eng::Random::Range(0.0f, 360.0f)), eng::axis::up) *
                           child->rotation());
}

void LightRotation::Awake() {
    OVBehaviour::Awake();
    auto spin = [](eng::Light* light, float degrees) {
        if (!light) return eng::Tween();
        return eng::DORotate(light->transform(), {0.0f, 0.0f, degrees}, 8.0f, eng::RotateMode::WorldAxisAdd)
            .SetEase(eng::Ease::Linear)
            .SetLoops(-1, eng::LoopType::Restart);
    };
    _turn1 = spin(light1.get(), 360.0f);
    _turn2 = spin(light2.get(), -360.0f);
}

// The tweens loop without end, so they are stopped here before their lights go.
void LightRotation::OnDestroyNotQuitting() {
    _turn1.Kill();
    _turn2.Kill();
}

void DepthTextureEnable::OnEnable() {
    if (!mainCam) mainCam = GetComponent<eng::Camera>();
    if (!mainCam) mainCam = eng::Camera::main();
    // A mode already chosen on the camera is kept; only None is replaced.
    if (eng::Camera* c = mainCam.get(); c && c->depthTextureMode == eng::DepthTextureMode::None)
        c->depthTextureMode = eng::DepthTextureMode::Depth;
}

void Rotator::Update() {
    // Adding to the Y Euler angle is a turn about the parent's vertical, taken as a quaternion so
    // that no Euler round trip wobbles the other two angles.
    const float degrees = Speed * eng::Time::deltaTime;
    transform().SetLocalRotation(glm::angleAxis(glm::radians(degrees), eng::axis::up) * transform().localRotation());
}

}  // namespace menagerie
