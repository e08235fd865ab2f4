// A sprite standing in the world, in the object's XY plane.
#pragma once
#include "renderdata/renderer.h"
#include "renderdata/sprite.h"

namespace eng {

class SpriteRenderer : public Renderer {
public:
    SpriteRef sprite;
    eng::color color;  // multiplied with the sprite's own tint
    bool flipX = false;
    bool flipY = false;

    RendererKind kind() const override { return RendererKind::Sprite; }
    // Width and height in world units before the object's scale; zero without a sprite.
    vec2 WorldSize() const;
};

}  // namespace eng
