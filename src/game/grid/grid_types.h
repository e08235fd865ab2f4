/*
 * Declares the call that registers the bag's grid types.
 */
#pragma once

namespace eng {
class TypeRegistry;
}

namespace menagerie {

void RegisterGridTypes(eng::TypeRegistry& registry);

}  // namespace menagerie
