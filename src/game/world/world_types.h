// The classes of the world's actors (the avatar, monsters in the world, their areas and the
// go button) that designers fill in, registered with the asset loader.
#pragma once

namespace eng {
class TypeRegistry;
}

namespace menagerie {

void RegisterWorldTypes(eng::TypeRegistry& registry);

}  // namespace menagerie
