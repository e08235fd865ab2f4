// RawImage: an interface image of a texture a camera draws into (a minimap, a portrait of a
// 3D model), where Image shows a sprite.
#pragma once
#include "assets/handles.h"
#include "camera/render_texture.h"
#include "ui/graphic.h"

namespace eng {

class RawImage : public Graphic {
public:
    AssetRef<RenderTexture> texture;      // the same asset as the camera's target texture
    vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};  // the part shown: x, y, width, height, origin top left

    GraphicKind kind() const override { return GraphicKind::RawImage; }
};

}  // namespace eng
