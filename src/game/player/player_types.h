// The avatar's classes designers fill in, registered with the asset loader.
#pragma once

namespace eng {
class TypeRegistry;
}

namespace menagerie {

void RegisterPlayerTypes(eng::TypeRegistry& registry);

}  // namespace menagerie
