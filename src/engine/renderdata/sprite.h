// A picture by name: a region of a texture, or a flat colour when there is no texture (the
// window draws those as plain quads).
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "core/math.h"

namespace eng {

struct Sprite {
    std::string name;
    std::string texture;           // resource path; empty: a plain quad of `tint`
    color tint;                    // multiplied into whatever draws the sprite
    vec4 uvRect{0, 0, 1, 1};       // x, y, width, height in the texture [Limit: 0..1]
    vec2 size{100, 100};           // [Units: px] natural size
    vec4 border{0, 0, 0, 0};       // [Units: px] left, top, right, bottom; sliced images keep these
    vec2 pivot{0.5f, 0.5f};        // of world sprites, fraction of the size from the top left
    float pixelsPerUnit = 100.0f;  // [Limit: > 0] world sprites' scale
};

using SpriteRef = std::shared_ptr<const Sprite>;

// Textures the renderer makes itself; any other texture path names a picture file in the assets
// folder (".png" when it has no extension).
inline bool IsBuiltinTexture(std::string_view path) {
    return path == "builtin/white" || path == "builtin/soft_dot" || path == "builtin/rounded_panel";
}

inline SpriteRef MakeSprite(std::string name, std::string texture = {}, color tint = {}) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->texture = std::move(texture);
    s->tint = tint;
    return s;
}

}  // namespace eng
