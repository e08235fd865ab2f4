/*
 * Walks the scene's drawables and lets the active, enabled ones fill the queue.
 */
#include "render/drawable.h"

#include "scene/scene.h"

namespace eng::gfx {

void DrawScene(const Scene& scene, RenderQueue& queue) {
    for (Drawable* d : scene.ObjectsOfType<Drawable>())
        if (d->isActiveAndEnabled()) d->Draw(queue);
}

}  // namespace eng::gfx
