// The classes of the interface (menus, front layer, currency widgets) that designers fill in,
// registered with the asset loader.
#pragma once

namespace eng {
class TypeRegistry;
}

namespace menagerie {

void RegisterUiTypes(eng::TypeRegistry& registry);

}  // namespace menagerie
