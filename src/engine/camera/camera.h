// The camera that renders the scene and turns screen points into world rays. Screen points are
// pixels of the logical screen, origin top left, y down (as the input module reports them).
#pragma once
#include <cstdint>
#include <vector>

#include "assets/handles.h"
#include "camera/render_texture.h"
#include "core/math.h"
#include "scene/component.h"

namespace eng {

// Which extra textures a camera renders for effects to read.
enum class DepthTextureMode { None, Depth };
// What a camera wipes before it draws: Skybox and SolidColor its whole rect, Depth only the
// depth (it draws over what is there, as an overlay camera does), Nothing neither.
enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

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
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    uint32_t cullingMask = 0xFFFFFFFFu;  // the layers it draws: bit n for layer n
    // The part of its target it draws into: x, y, width, height as fractions, origin top left.
    vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};
    // Drawn into this instead of the screen when set; screen points are then its pixels.
    AssetRef<RenderTexture> targetTexture;

    // The main camera: the enabled camera tagged "MainCamera", else the first enabled camera
    // that draws to the screen.
    static Camera* main();
    // Every enabled camera, in increasing depth (enable order among equals).
    static std::vector<Camera*> allCameras();

    // Whether it draws objects of `layer` (0..31).
    bool DrawsLayer(int layer) const { return layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1u) != 0; }
    // The size of what it draws into: its texture's, else the screen's. [Units: px]
    vec2 targetSize() const;
    // Its rect in pixels of the target (x, y, width, height, origin top left).
    vec4 pixelRect() const;
    float aspect() const;
    mat4 viewMatrix() const;
    mat4 projectionMatrix() const;
    mat4 viewProjectionMatrix() const { return projectionMatrix() * viewMatrix(); }

    // Screen points are pixels of its target, its rect being where it draws.
    Ray ScreenPointToRay(const vec2& screenPoint) const;
    // x, y in screen pixels (top-left origin), z the distance in front of the camera (negative: behind).
    vec3 WorldToScreenPoint(const vec3& world) const;
    vec3 ScreenToWorldPoint(const vec3& screenPointAndDepth) const;
    bool IsOnScreen(const vec3& world) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace eng
