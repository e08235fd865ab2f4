#pragma once

namespace eng {
class TypeRegistry;
}

namespace menagerie {
// Designer fields of the services root and its managers.
void RegisterServicesTypes(eng::TypeRegistry& reg);
}  // namespace menagerie
