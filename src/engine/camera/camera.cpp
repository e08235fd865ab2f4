/*
 * Lists the enabled cameras and converts between world space and target pixels. Enabling and
 * disabling a camera edits one shared list, which main() and allCameras() read. The conversions
 * rest on pixelRect(), the clamped rect scaled by the target size: it gives the aspect for the
 * projection, and the combined view and projection matrix carries points to the screen or,
 * inverted, back into rays.
 */
#include "camera/camera.h"

#include <algorithm>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "core/screen.h"
#include "scene/game_object.h"
#include "scene/scene.h"

namespace eng {

namespace {
// Enabled cameras in enable order; few enough that a vector is right.
std::vector<Camera*>& Live() {
    static std::vector<Camera*> cameras;
    return cameras;
}
}  // namespace

void Camera::OnEnable() { Live().push_back(this); }
void Camera::OnDisable() { std::erase(Live(), this); }

Camera* Camera::main() {
    // The tag wins even for a camera that draws to a texture; only the fallback asks for one
    // drawing to the screen.
    for (Camera* c : Live())
        if (c->gameObject().CompareTag("MainCamera")) return c;
    for (Camera* c : Live())
        if (!c->targetTexture) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out = Live();
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

vec2 Camera::targetSize() const {
    if (const RenderTexture* t = targetTexture.get())
        return {float(std::clamp(t->width, 1, 4096)), float(std::clamp(t->height, 1, 4096))};
    return {float(std::max(Screen::width, 1)), float(std::max(Screen::height, 1))};
}

vec4 Camera::pixelRect() const {
    const vec2 size = targetSize();
    const vec2 lo = glm::clamp(vec2(rect.x, rect.y), vec2(0.0f), vec2(1.0f));
    // Clamping the far corner, not the size, crops a rect that runs over the edge: x 0.75 with
    // width 0.5 on 1000 px starts at 750 and is 250 wide.
    const vec2 hi = glm::clamp(vec2(rect.x + rect.z, rect.y + rect.w), lo, vec2(1.0f));
    return {lo.x * size.x, lo.y * size.y, (hi.x - lo.x) * size.x, (hi.y - lo.y) * size.y};
}

float Camera::aspect() const {
    const vec4 r = pixelRect();
    return r.w > 0.0f && r.z > 0.0f ? r.z / r.w : 1.0f;
}

mat4 Camera::viewMatrix() const {
    // The camera looks along its +Z with +X to the screen's right; OpenGL's view space looks
    // along -Z, so the camera's own axes are taken as they are and Z alone is flipped (a look-at
    // would mirror X instead).
    const Transform& t = transform();
    const mat4 cameraToWorld = glm::translate(mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return glm::scale(mat4(1.0f), vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(cameraToWorld);
}

mat4 Camera::projectionMatrix() const {
    if (orthographic) {
        const float h = orthographicSize, w = h * aspect();
        return glm::orthoRH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspectiveRH_NO(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

Ray Camera::ScreenPointToRay(const vec2& p) const {
    const vec4 px = pixelRect();
    const float nx = 2.0f * (p.x - px.x) / std::max(px.z, 1e-6f) - 1.0f;
    // Pixels grow downwards while clip space grows upwards, so y is flipped: in a 600 px high rect
    // starting at 0, y 150 gives 0.5.
    const float ny = 1.0f - 2.0f * (p.y - px.y) / std::max(px.w, 1e-6f);
    const mat4 inv = glm::inverse(viewProjectionMatrix());
    vec4 a = inv * vec4(nx, ny, -1.0f, 1.0f);
    vec4 b = inv * vec4(nx, ny, 1.0f, 1.0f);
    a /= a.w;
    b /= b.w;
    Ray r;
    r.origin = vec3(a);
    r.direction = glm::normalize(vec3(b) - vec3(a));
    return r;
}

vec3 Camera::WorldToScreenPoint(const vec3& world) const {
    const vec4 clip = viewProjectionMatrix() * vec4(world, 1.0f);
    const float depthAlong = glm::dot(world - transform().position(), transform().forward());
    // On the camera's own plane a perspective w is 0 and there is no screen position, so only the
    // depth is returned.
    if (std::abs(clip.w) < 1e-9f) return {0, 0, depthAlong};
    const vec3 ndc = vec3(clip) / clip.w;
    const vec4 px = pixelRect();
    return {px.x + (ndc.x + 1.0f) * 0.5f * px.z, px.y + (1.0f - ndc.y) * 0.5f * px.w, depthAlong};
}

vec3 Camera::ScreenToWorldPoint(const vec3& s) const {
    const Ray r = ScreenPointToRay({s.x, s.y});
    // Depth is measured along the camera's forward, not along the ray.
    const float cosine = glm::dot(r.direction, transform().forward());
    // A slanted ray must go farther for the same depth: depth 10 at cosine 0.8 takes 12.5.
    const float along = cosine > 1e-6f ? s.z / cosine : s.z;
    if (orthographic) {
        // Orthographic rays start on the near plane, so that distance is already covered.
        return r.origin + r.direction * (s.z - nearClipPlane);
    }
    return transform().position() + r.direction * along;
}

bool Camera::IsOnScreen(const vec3& world) const {
    const vec3 s = WorldToScreenPoint(world);
    const vec4 px = pixelRect();
    return s.z > 0 && s.x >= px.x && s.y >= px.y && s.x <= px.x + px.z && s.y <= px.y + px.w;
}

}  // namespace eng
