#pragma once

namespace eng {
class TypeRegistry;

// Designer fields of colliders and rigid bodies, and the layer names templates may write. Layer
// names come from the current layer table: register after the app has loaded its layers.
void RegisterPhysicsTypes(TypeRegistry& reg);
}  // namespace eng
