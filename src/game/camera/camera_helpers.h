// Small components around the game's cameras: they point canvases and objects at the camera,
// turn lights and objects, and switch on the depth texture.
#pragma once
#include "game/core/ov_behaviour.h"
#include "scene/object.h"
#include "tween/tween.h"

namespace eng {
class Camera;
class Canvas;
class Light;
}  // namespace eng

namespace menagerie {

// A world-space panel that always faces the screen: its canvas draws with the world camera and
// it copies that camera's rotation, on creation and every frame.
class WorldCamFront : public OVBehaviour {
public:
    void Awake() override;
    void Update() override;

private:
    void Face();
};

// Turns its forward to the world camera every frame: about the vertical axis only when
// `flattened`, away from it when `inverted`.
class FaceCamera : public OVBehaviour {
public:
    bool flattened = false;
    bool inverted = false;
    void Update() override;
};

// Points its canvas at the menus' camera on creation.
class CanvasCamUISetter : public OVBehaviour {
public:
    void Awake() override;
};

// A designer action: turns every direct child about the vertical axis by a random angle.
class YRotationToChild : public OVBehaviour {
public:
    void RotateChildren();
};

// Two lights turning for ever about the world's forward axis, one each way, 8 s a turn.
class LightRotation : public OVBehaviour {
public:
    eng::Ref<eng::Light> light1;  // turns +360 degrees a loop
    eng::Ref<eng::Light> light2;  // turns -360 degrees a loop
    void Awake() override;
    void OnDestroyNotQuitting() override;

private:
    eng::Tween _turn1, _turn2;
};

// When enabled, asks its camera (its own, else the main one) for a depth texture.
class DepthTextureEnable : public OVBehaviour {
public:
    eng::Ref<eng::Camera> mainCam;
    void OnEnable() override;
};

// Spins about its Y axis at `Speed` degrees per second of game time.
class Rotator : public OVBehaviour {
public:
    float Speed = 90.0f;  // [Units: degrees/s]
    void Update() override;
};

}  // namespace menagerie
