/*
 * Registers a light with the scene's RenderRegistry while it is enabled, and reads its direction
 * from the object's transform.
 */
#include "renderdata/light.h"

#include "renderdata/render_registry.h"
#include "scene/game_object.h"
#include "scene/scene.h"

namespace eng {

vec3 Light::direction() const { return transform().forward(); }
void Light::OnEnable() { scene().GetSystem<RenderRegistry>().Add(*this); }
void Light::OnDisable() { scene().GetSystem<RenderRegistry>().Remove(*this); }

}  // namespace eng
