// The interface over the world (health bars, rank badges, the minimap and its icons),
// registered with the asset loader.
#pragma once

namespace eng {
class TypeRegistry;
}

namespace menagerie {

void RegisterHudTypes(eng::TypeRegistry& registry);

}  // namespace menagerie
