/*
 * Declares one registration call; the registry arrives by reference, so a forward declaration is
 * enough.
 */
#pragma once

namespace eng {
class TypeRegistry;
}

namespace menagerie {

void RegisterOfflineTypes(eng::TypeRegistry& reg);

}  // namespace menagerie
