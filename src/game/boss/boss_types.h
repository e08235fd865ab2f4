// The boss classes designers fill in, registered with the asset loader.
#pragma once

namespace eng {
class TypeRegistry;
}

namespace menagerie {

void RegisterBossTypes(eng::TypeRegistry& registry);

}  // namespace menagerie
