#pragma once

namespace eng {
class TypeRegistry;

// Designer fields of navigation agents and obstacles.
void RegisterNavTypes(TypeRegistry& reg);
}  // namespace eng
