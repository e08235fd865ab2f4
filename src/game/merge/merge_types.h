// The merge classes designers fill in, registered with the asset loader, and the checks that
// `menagerie assets check` runs on the merge data.
#pragma once

namespace eng {
class TypeRegistry;
}

namespace menagerie {

void RegisterMergeTypes(eng::TypeRegistry& registry);

// The merge tests and benchmarks build grids and families in code, without a scene file; this
// hook (defined beside them) is their way to the designer fields, which are private.
struct MergeTestAccess;

}  // namespace menagerie
