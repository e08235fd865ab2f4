/*
 * Declares the function that adds the spawn component to a type registry.
 */
#pragma once

namespace eng {
class TypeRegistry;
}

namespace menagerie {

void RegisterSpawnTypes(eng::TypeRegistry& reg);

}  // namespace menagerie
