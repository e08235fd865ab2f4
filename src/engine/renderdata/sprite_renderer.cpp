/*
 * Converts a sprite's pixel size to world units; 100 px at 100 pixels per unit gives 1.
 */
#include "renderdata/sprite_renderer.h"

#include <algorithm>

namespace eng {

vec2 SpriteRenderer::WorldSize() const {
    if (!sprite) return vec2(0.0f);
    return sprite->size / std::max(sprite->pixelsPerUnit, 1e-3f);
}

}  // namespace eng
