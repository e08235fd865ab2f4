#pragma once

namespace eng {
class TypeRegistry;
}

namespace menagerie {

// Also gives the ResourcesManager its egg template field, which needs the egg's type.
void RegisterEggTypes(eng::TypeRegistry& reg);

}  // namespace menagerie
