// The camera that renders the scene and turns screen points into world rays. Screen points are
// pixels of the logical screen, origin top left, y down (as the input module reports them).
#pragma once
#include "core/math.h"
#include "scene/component.h"

namespace eng {

// Which extra textures a camera renders for effects to read.
enum class DepthTextureMode { None, Depth };

class Camera : public Component {
public:
    bool orthographic = false;
    float fieldOfView = 60.0f;      // [Units: degrees] vertical, perspective only
    float orthographicSize = 5.0f;  // [Units: wu] half the view height, orthographic only
    float nearClipPlane = 0.3f;     // [Units: wu] [Limit: > 0]
    float farClipPlane = 1000.0f;   // [Units: wu] [Limit: > near]
    int depth = 0;                  // cameras draw in increasing depth
    color backgroundColor{0.55f, 0.75f, 0.95f, 1.0f};
    // Asked for by effects that fade where they meet the ground; the forward renderer's depth
    // buffer serves them, so nothing extra is drawn.
    DepthTextureMode depthTextureMode = DepthTextureMode::None;

    // The main camera: the enabled camera tagged "MainCamera", else the first enabled camera.
    static Camera* main();

    float aspect() const;
    mat4 viewMatrix() const;
    mat4 projectionMatrix() const;
    mat4 viewProjectionMatrix() const { return projectionMatrix() * viewMatrix(); }

    Ray ScreenPointToRay(const vec2& screenPoint) const;
    // x, y in screen pixels (top-left origin), z the distance in front of the camera (negative: behind).
    vec3 WorldToScreenPoint(const vec3& world) const;
    vec3 ScreenToWorldPoint(const vec3& screenPointAndDepth) const;
    bool IsOnScreen(const vec3& world) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace eng
