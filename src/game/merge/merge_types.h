// The merge classes designers fill in, registered with the asset loader, and the checks that
// `menagerie assets check` runs on the merge data.
#pragma once

namespace eng {
class TypeRegistry;
}

namespace menagerie {

void RegisterMergeTypes(eng::TypeRegistry& registry);

}  // namespace menagerie
