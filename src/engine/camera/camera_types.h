#pragma once

namespace eng {
class TypeRegistry;

// Designer fields of the camera.
void RegisterCameraTypes(TypeRegistry& reg);
}  // namespace eng
