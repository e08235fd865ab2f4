// Draws a scene as the game builds it: the render data components (mesh renderers, particle
// systems, trails, lines, sprites) and lights from the scene's RenderRegistry, every canvas of
// its UISystem (images and text labels), and any Drawable. Meshes of the same shape share one
// GPU mesh, so repeated shapes become one instanced draw.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "render/renderer.h"

namespace eng {
class Scene;
struct MeshShape;
}  // namespace eng

namespace eng::gfx {

class SceneRenderer {
public:
    explicit SceneRenderer(Renderer& renderer) : _renderer(&renderer) {}

    void Draw(Scene& scene, RenderQueue& queue);

    // The mesh for a shape, built on first use.
    const Mesh* MeshFor(const MeshShape& shape);
    // A texture by resource path: "builtin/white", "builtin/soft_dot", "builtin/rounded_panel",
    // or a PNG under assets (".png" may be left off). Null, with one warning, when unreadable.
    const Texture* TextureFor(const std::string& path);

private:
    struct ShapeEntry;
    Renderer* _renderer;
    std::unordered_map<size_t, std::vector<std::pair<std::vector<float>, const Mesh*>>> _meshes;
    std::unordered_map<std::string, const Texture*> _textures;
};

}  // namespace eng::gfx
