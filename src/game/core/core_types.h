#pragma once

namespace eng {
class TypeRegistry;
}

namespace menagerie {
// Designer fields of the game-flow, store, resource and currency components and the menus.
void RegisterCoreTypes(eng::TypeRegistry& reg);
}  // namespace menagerie
