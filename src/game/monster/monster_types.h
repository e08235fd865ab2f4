// The monster classes designers fill in, registered with the asset loader, and the checks that
// `menagerie assets check` runs on the monster data.
#pragma once

namespace eng {
class TypeRegistry;
}

namespace menagerie {

void RegisterMonsterTypes(eng::TypeRegistry& registry);

}  // namespace menagerie
