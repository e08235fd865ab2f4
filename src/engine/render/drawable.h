// Anything in a scene that draws itself into the frame's queue. The window renders every active
// Drawable of the scene after the frame's updates.
#pragma once
#include "render/renderer.h"
#include "scene/component.h"

namespace eng {
class Scene;
}  // namespace eng

namespace eng::gfx {

class Drawable : public Component {
public:
    virtual void Draw(RenderQueue& queue) = 0;
};

// Calls Draw on every active and enabled Drawable, in creation order.
void DrawScene(const Scene& scene, RenderQueue& queue);

}  // namespace eng::gfx
