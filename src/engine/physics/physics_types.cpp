/*
 * Tells the type registry which fields of colliders and rigid bodies a template may set. Layer
 * names go in first, then the parser for constraint text, then the components with their fields;
 * the constraints field refers to the parser by its registered name. The parser splits the text at
 * each bar and looks every part up in a table of bits. What a field's type cannot rule out, such
 * as a capsule axis of 3, is left to a validator.
 */
#include "physics/physics_types.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "assets/type_registry.h"
#include "physics/collider.h"
#include "physics/layers.h"
#include "physics/rigidbody.h"

namespace eng {

namespace {

constexpr std::pair<std::string_view, uint32_t> kConstraintNames[] = {
    {"None", RigidbodyConstraints::None},
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
};

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The constraints are plain bits rather than an enum, so designers write names joined by '|'
// ("FreezePositionY | FreezeRotation"); any unknown part refuses the whole value.
bool ParseConstraints(std::string_view text, uint32_t& out) {
    uint32_t bits = 0;
    // The bound is <= so that the empty part after a trailing '|' is still looked at and refused;
    // empty text fails the same way. In "FreezePositionY | FreezeRotation" the bar is at 16, so
    // the parts span 0 to 16 and 17 to 32, and start = 33 ends the loop.
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('|', start), text.size());
        const std::string_view part = Trim(text.substr(start, end - start));
        bool known = false;
        for (const auto& [name, value] : kConstraintNames)
            if (name == part) {
                bits |= value;
                known = true;
            }
        if (!known) return false;
        start = end + 1;
    }
    // Written only once every part is known, so a refused text leaves the caller's value as it
    // was.
    out = bits;
    return true;
}

}  // namespace

void RegisterPhysicsTypes(TypeRegistry& reg) {
    for (int layer = 0; layer < PhysicsLayers::kLayerCount; ++layer)
        if (const std::string& name = PhysicsLayers::LayerToName(layer); !name.empty()) reg.Layer(name, layer);

    reg.Custom<uint32_t>("RigidbodyConstraints", ParseConstraints);

    reg.Component<Collider>("Collider").Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
    reg.Component<SphereCollider>("SphereCollider").Base<Collider>().Field("radius", &SphereCollider::radius);
    reg.Component<BoxCollider>("BoxCollider").Base<Collider>().Field("size", &BoxCollider::size);
    reg.Component<CapsuleCollider>("CapsuleCollider")
        .Base<Collider>()
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
    // The triangles come from code: there is no mesh asset to name.
    reg.Component<MeshCollider>("MeshCollider").Base<Collider>().Field("convex", &MeshCollider::convex);
    reg.Component<Rigidbody>("Rigidbody")
        .Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("constraints", &Rigidbody::constraints, "RigidbodyConstraints");

    // PhysicsWorld refuses a capsule with any other axis, because it indexes the scale by this
    // number.
    reg.AddValidator<CapsuleCollider>([](const CapsuleCollider& c, ValidationContext& ctx) {
        if (c.direction < 0 || c.direction > 2)
            ctx.Error("direction", fmt::format("{} is not an axis (0 x, 1 y, 2 z)", c.direction));
    });
}

}  // namespace eng
