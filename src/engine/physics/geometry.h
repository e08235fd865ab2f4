// Rays and planes: the small geometry the queries and the grid cursor share.
#pragma once
#include "core/math.h"

namespace eng {

struct Ray {
    vec3 origin{0.0f};
    vec3 direction{0.0f, 0.0f, 1.0f};  // unit length; the constructor normalises it

    Ray() = default;
    // A zero direction stays zero: such a ray meets nothing.
    Ray(const vec3& origin_, const vec3& direction_);
    vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// The points p with dot(normal, p) + distance == 0.
struct Plane {
    vec3 normal{0.0f, 1.0f, 0.0f};  // unit length
    float distance = 0.0f;

    Plane() = default;
    Plane(const vec3& inNormal, float d);
    Plane(const vec3& inNormal, const vec3& inPoint);

    // Signed distance: positive on the side the normal points to.
    float GetDistanceToPoint(const vec3& point) const { return glm::dot(normal, point) + distance; }
    bool GetSide(const vec3& point) const { return GetDistanceToPoint(point) > 0.0f; }
    vec3 ClosestPointOnPlane(const vec3& point) const { return point - normal * GetDistanceToPoint(point); }

    // True when the ray meets the plane in front of its origin; `enter` is the distance along the
    // ray. A ray parallel to the plane sets `enter` to 0; one pointing away sets it negative.
    bool Raycast(const Ray& ray, float& enter) const;
};

}  // namespace eng
