/*
 * Builds rays and planes with unit-length directions and normals, and finds where a ray meets a
 * plane by dividing two distances measured along the normal.
 */
#include "physics/geometry.h"

namespace eng {

namespace {
vec3 NormalizedOrZero(const vec3& v) {
    const float len = glm::length(v);
    return len > 1e-12f ? v / len : vec3(0.0f);
}
}  // namespace

Ray::Ray(const vec3& origin_, const vec3& direction_) : origin(origin_), direction(NormalizedOrZero(direction_)) {}

Plane::Plane(const vec3& inNormal, float d) : normal(NormalizedOrZero(inNormal)), distance(d) {}

Plane::Plane(const vec3& inNormal, const vec3& inPoint)
    : normal(NormalizedOrZero(inNormal)), distance(-glm::dot(normal, inPoint)) {}

bool Plane::Raycast(const Ray& ray, float& enter) const {
    const float along = glm::dot(ray.direction, normal);
    const float toPlane = -glm::dot(ray.origin, normal) - distance;
    if (std::abs(along) < 1e-6f) {
        enter = 0.0f;
        return false;
    }
    // Plane y = 0, origin at height 10, direction (0, -0.5, 0.87): -10 / -0.5 gives 20.
    enter = toPlane / along;
    return enter > 0.0f;
}

}  // namespace eng
