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
class Camera;
class GameObject;
class Image;
class RawImage;
class Text;
class MeshRenderer;
class ParticleSystem;
class TrailRenderer;
class LineRenderer;
class SpriteRenderer;
struct MeshShape;
struct UINode;
}  // namespace eng

namespace eng::gfx {

class SceneRenderer {
public:
    explicit SceneRenderer(Renderer& renderer) : _renderer(&renderer) {}

    // The frame of `scene`: cameras that draw into textures first (the interface shows their
    // pictures), then the queue's own camera with the screen's interface, then the further
    // cameras that draw over the screen, in increasing depth. Each camera draws only the
    // layers of its culling mask; the screen's interface is drawn once, over them all.
    void Draw(Scene& scene, RenderQueue& queue);

    // The mesh for a shape, built on first use.
    const Mesh* MeshFor(const MeshShape& shape);
    // A texture by resource path: "builtin/white", "builtin/soft_dot", "builtin/rounded_panel",
    // or a PNG under assets (".png" may be left off). Null, with one warning, when unreadable.
    const Texture* TextureFor(const std::string& path);

private:
    // Where one canvas's graphics go.
    struct CanvasTarget {
        Canvas2D* canvas;
        float scale;        // canvas units to the target's
        float deviceScale;  // device px per logical px
        bool world;
        float textScale = 1.0f;  // device px per canvas unit of a world canvas
    };
    void DrawFurtherCamera(Scene& scene, const Camera& camera);
    void ApplyLights(Scene& scene, RenderQueue& q);
    void QueueRenderers(Scene& scene, RenderQueue& q);
    void QueueMesh(MeshRenderer& mr, RenderQueue& q, std::unordered_set<const GameObject*>& blobbed);
    void QueueParticles(ParticleSystem& ps, RenderQueue& q);
    void QueueTrail(TrailRenderer& tr, RenderQueue& q);
    void QueueLine(LineRenderer& lr, RenderQueue& q);
    void QueueSprite(SpriteRenderer& sr, RenderQueue& q);
    // Screen canvases only when `withScreen`; world canvases for the queue's camera's layers.
    void QueueCanvases(Scene& scene, RenderQueue& q, bool withScreen);
    void QueueImage(Image& image, const UINode& node, const CanvasTarget& target);
    void QueueRawImage(RawImage& image, const UINode& node, const CanvasTarget& target);
    void QueueText(Text& text, const UINode& node, const CanvasTarget& target);

    struct ShapeEntry;
    Renderer* _renderer;
    std::unordered_map<size_t, std::vector<std::pair<std::vector<float>, const Mesh*>>> _meshes;
    std::unordered_map<std::string, const Texture*> _textures;
};

}  // namespace eng::gfx
