#pragma once

namespace eng {
class TypeRegistry;

// Designer fields of the interface components (and the render data they name: sprites).
void RegisterUiTypes(TypeRegistry& reg);
}  // namespace eng
