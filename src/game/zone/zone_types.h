/*
 * Declares the one call that makes the zone components loadable.
 */
#pragma once

namespace eng {
class TypeRegistry;
}

namespace menagerie {

void RegisterZoneTypes(eng::TypeRegistry& reg);

}  // namespace menagerie
