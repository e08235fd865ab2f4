#pragma once

namespace eng {
class TypeRegistry;
}  // namespace eng

namespace menagerie {
// Designer fields of the game's camera components.
void RegisterGameCameraTypes(eng::TypeRegistry& reg);
}  // namespace menagerie
