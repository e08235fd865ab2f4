#pragma once

namespace eng {
class TypeRegistry;

// Designer fields of the animator. Its controller is written as the resource path of a
// controller file: "anim/monster" for assets/anim/monster.controller.json ("" for none).
void RegisterAnimTypes(TypeRegistry& reg);
}  // namespace eng
