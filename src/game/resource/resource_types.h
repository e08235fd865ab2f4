/*
 * Declares the registration call for the resource components, defined in resource_types.cpp.
 */
#pragma once

namespace eng {
class TypeRegistry;
}

namespace menagerie {

void RegisterResourceTypes(eng::TypeRegistry& registry);

}  // namespace menagerie
