/*
 * Declares the call that registers the bubble component for designer data.
 */
#pragma once

namespace eng {
class TypeRegistry;
}

namespace menagerie {

void RegisterBubbleTypes(eng::TypeRegistry& reg);

}  // namespace menagerie
