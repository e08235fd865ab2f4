/*
 * Converts points between screen pixels, canvas units and world space. Screen-space canvases only
 * divide or multiply by ScaleFactor, while world-space ones need a camera and the plane spanned by
 * CanvasToWorldMatrix. ScreenToCanvasPoint makes a camera ray and passes it to RayToCanvasPoint;
 * CanvasToScreenPoint projects the other way. The canvas is attached to the scene's UISystem while
 * it is enabled.
 */
#include "ui/canvas.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "camera/camera.h"
#include "core/screen.h"
#include "scene/game_object.h"
#include "scene/scene.h"
#include "ui/rect_transform.h"
#include "ui/ui_system.h"

namespace eng {

float Canvas::ScaleFactor() const {
    if (renderMode == RenderMode::WorldSpace) return 1.0f;
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
    // Between following the width and the height, in log space, so halving one and doubling
    // the other meets in the middle.
    const float w = static_cast<float>(std::max(Screen::width, 1)), h = static_cast<float>(std::max(Screen::height, 1));
    // A reference size that is not positive falls back to the screen's own, which makes that axis'
    // ratio 1 and its logarithm 0 instead of dividing by zero.
    const float refW = referenceResolution.x > 0.0f ? referenceResolution.x : w;
    const float refH = referenceResolution.y > 0.0f ? referenceResolution.y : h;
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logW = std::log2(w / refW), logH = std::log2(h / refH);
    // With a 540x960 reference on a 1080x960 screen, logW is 1 and logH is 0; a match of 0.5 gives
    // 2^0.5, about 1.41, where a plain average of the ratios would give 1.5.
    return std::exp2(logW + (logH - logW) * match);
}

Rect Canvas::CanvasRect() const {
    if (renderMode == RenderMode::WorldSpace) {
        const RectTransform* rt = GetComponent<RectTransform>();
        const vec2 size = rt ? rt->sizeDelta : vec2(100.0f);
        const vec2 pivot = rt ? rt->pivot : vec2(0.5f);
        // Puts the pivot at the origin: a 200x100 panel with a centred pivot starts at (-100,
        // -50).
        return {-size.x * pivot.x, -size.y * pivot.y, size.x, size.y};
    }
    const float s = ScaleFactor();
    return {0.0f, 0.0f, static_cast<float>(std::max(Screen::width, 0)) / s,
            static_cast<float>(std::max(Screen::height, 0)) / s};
}

Camera* Canvas::GetCamera() const {
    if (renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
    // A disabled worldCamera is passed over for the main camera, which may be null too, so callers
    // check the result.
    if (Camera* c = worldCamera.get(); c && c->isActiveAndEnabled()) return c;
    return Camera::main();
}

mat4 Canvas::CanvasToWorldMatrix() const {
    // Canvas y runs down, the world's up: flip it.
    return transform().localToWorldMatrix() * glm::scale(mat4(1.0f), vec3(1.0f, -1.0f, 1.0f));
}

bool Canvas::ScreenToCanvasPoint(vec2 screenPoint, vec2& canvasPoint, float* distance) const {
    if (renderMode != RenderMode::WorldSpace) {
        canvasPoint = screenPoint / ScaleFactor();
        if (distance) *distance = 0.0f;
        return true;
    }
    const Camera* cam = GetCamera();
    if (!cam) return false;
    float enter = 0.0f;
    if (!RayToCanvasPoint(cam->ScreenPointToRay(screenPoint), canvasPoint, enter)) return false;
    if (distance) *distance = enter;
    return true;
}

bool Canvas::RayToCanvasPoint(const Ray& ray, vec2& canvasPoint, float& distance) const {
    const mat4 toWorld = CanvasToWorldMatrix();
    const vec3 origin = vec3(toWorld[3]);
    const vec3 normal = glm::cross(vec3(toWorld[0]), vec3(toWorld[1]));
    // Written as a negated comparison so that a NaN normal is refused as well.
    if (!(glm::dot(normal, normal) > 1e-12f)) return false;  // squashed to a line
    float enter = 0.0f;
    if (!Plane(normal, origin).Raycast(ray, enter)) return false;
    const vec3 local = vec3(glm::affineInverse(toWorld) * vec4(ray.GetPoint(enter), 1.0f));
    // The outputs are written only once every test has passed, so a false return leaves the
    // caller's values as they were.
    canvasPoint = {local.x, local.y};
    distance = enter;
    return true;
}

bool Canvas::CanvasToScreenPoint(vec2 canvasPoint, vec2& screenPoint) const {
    if (renderMode != RenderMode::WorldSpace) {
        screenPoint = canvasPoint * ScaleFactor();
        return true;
    }
    const Camera* cam = GetCamera();
    if (!cam) return false;
    const vec3 world = vec3(CanvasToWorldMatrix() * vec4(canvasPoint, 0.0f, 1.0f));
    const vec3 s = cam->WorldToScreenPoint(world);
    // A point level with the camera or behind it has no place on the screen.
    if (!(s.z > 0.0f)) return false;
    screenPoint = {s.x, s.y};
    return true;
}

void Canvas::OnEnable() { scene().GetSystem<UISystem>().Attach(*this); }
void Canvas::OnDisable() { scene().GetSystem<UISystem>().Detach(*this); }

}  // namespace eng
