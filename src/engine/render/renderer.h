// The forward renderer. Each frame: BeginFrame hands out a queue, the scene's visuals fill it,
// EndFrame draws it: shadow map, sky, opaque meshes (instanced by mesh), transparent things back
// to front (meshes, particles, lines, sprites, blob shadows, world-space canvases), then the
// screen-space canvas and the frame-time overlay.
#pragma once
#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/math.h"
#include "render/canvas.h"
#include "render/font.h"
#include "render/gl.h"
#include "render/primitives.h"
#include "render/texture.h"

namespace eng {
class Camera;
class RenderTexture;
enum class CameraClearFlags;
}  // namespace eng

namespace eng::gfx {

struct Mesh {
    GLuint vao = 0, vbo = 0;
    GLsizei vertexCount = 0;
    vec3 boundsMin{0.0f}, boundsMax{0.0f};
};

struct LightSettings {
    vec3 direction = glm::normalize(vec3(-0.45f, -1.0f, 0.35f));  // the way the light travels
    color tint{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 0.85f;                         // [Limit: >= 0]
    color skyAmbient{0.62f, 0.72f, 0.86f, 1.0f};     // light from above
    color groundAmbient{0.52f, 0.46f, 0.40f, 1.0f};  // light bounced from below
    float ambientIntensity = 0.62f;                  // [Limit: >= 0]
};

struct SkySettings {
    color zenith{0.36f, 0.62f, 0.94f, 1.0f};
    color horizon{0.80f, 0.90f, 0.98f, 1.0f};
    color ground{0.70f, 0.80f, 0.72f, 1.0f};  // below the horizon, seen past the world's edge
    float fogStart = 40.0f;                   // [Units: wu] distance where things start to fade into the horizon
    float fogEnd = 140.0f;                    // [Units: wu] [Limit: > fogStart] fully faded
};

enum class ShadowMode { None, Blob, ShadowMap };

struct ShadowSettings {
    ShadowMode mode = ShadowMode::ShadowMap;
    int resolution = 1024;   // [Units: texels] [Limit: 256..4096] side of the shadow map
    float distance = 36.0f;  // [Units: wu] side of the shadowed square around the view's focus
    float strength = 0.55f;  // [Limit: 0..1] 1 is black shadows
    float bias = 0.0015f;    // depth bias against acne
};

struct RenderSettings {
    LightSettings light;
    SkySettings sky;
    ShadowSettings shadows;
};

struct Particle {
    vec3 position{0.0f};
    float size = 0.2f;  // [Units: wu] side of the billboard
    color tint = color::white();
    float rotation = 0.0f;  // [Units: degrees] about the view axis
};

struct FrameStats {
    int drawCalls = 0;
    int triangles = 0;
    int instances = 0;
    float frameMilliseconds = 0.0f;  // smoothed
    float framesPerSecond = 0.0f;    // smoothed
};

class RenderQueue;

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Needs a current GL context. False with `error` when a shader or the font fails.
    bool Init(gl::Dialect dialect, std::string& error);
    void Shutdown();

    RenderSettings settings;

    const Mesh* Primitive(PrimitiveKind kind) const { return _primitives[size_t(kind)].get(); }
    // The mesh lives as long as the renderer.
    const Mesh* CreateMesh(const MeshData& data);
    const Texture* softDot() const { return _softDot.get(); }
    const Texture* white() const { return _white.get(); }
    const Texture* roundedPanel() const { return _panel.get(); }  // 128 texels, 48-texel corners
    // Null, with `error`, when the image cannot be read; the texture lives as long as the renderer.
    const Texture* LoadTexture(const std::string& path, std::string& error);
    Font* font(bool bold = false) const { return bold ? _bold.get() : _regular.get(); }

    // Starts a frame for its own camera, the one that fills the screen. `camera` may be null:
    // then only the sky and the screen canvas are drawn.
    RenderQueue& BeginFrame(const Camera* camera, ivec2 drawableSize, vec2 logicalSize);
    // Draws the frame's camera now (EndFrame does when nobody has), so that further cameras
    // can draw over it.
    void EndWorld();
    // A further camera of the frame: fill the queue it returns (its screen canvas is not
    // drawn), then EndCamera draws it at once: into its target texture, or over the screen in
    // its rect, cleared as its clear flags say.
    RenderQueue& BeginCamera(const Camera& camera);
    void EndCamera();
    // The frame's camera if not drawn yet, then the screen canvas (and the overlay) on top.
    void EndFrame();
    // The texture a render texture's camera draws into, made on first use and clear until
    // drawn; its rows run bottom to top, as GL draws them. Null for a null target.
    const Texture* TextureOf(const std::shared_ptr<RenderTexture>& target);

    bool showStats = false;  // the frame-time overlay, toggled by F3 in the window
    void RecordFrameTime(float seconds);
    const FrameStats& stats() const { return _stats; }

    // The back buffer as RGBA, top row first; call after EndFrame and before the swap.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;
    bool SaveScreenshot(const std::string& path, std::string& error) const;

private:
    friend class RenderQueue;
    struct Impl;
    struct Pass;
    // The steps of one camera's draw, in order.
    static ivec4 ViewportOf(const Camera& camera, ivec2 target);
    void DrawWorld(Pass& p);
    void PlaceShadowMap(Pass& p);
    void UploadInstances(Pass& p);
    void UploadWorldBatches(RenderQueue& q);
    void ShadowPass(Pass& p);
    void ClearPass(Pass& p);
    void OpaquePass(Pass& p);
    void SkyPass(Pass& p);
    void TransparentPass(Pass& p);
    // After every camera.
    void DrawStatsOverlay();
    void ScreenPass();

    std::unique_ptr<Impl> _impl;
    std::array<std::unique_ptr<Mesh>, 9> _primitives;
    std::vector<std::unique_ptr<Mesh>> _meshes;
    std::vector<std::unique_ptr<Texture>> _textures;
    std::unique_ptr<Texture> _white, _softDot, _panel;
    std::unique_ptr<Font> _regular, _bold;
    std::unique_ptr<RenderQueue> _queue;
    std::unique_ptr<RenderQueue> _cameraQueue;  // further cameras', one at a time
    FrameStats _stats;
};

// What one frame draws. Filled between BeginFrame and EndFrame.
class RenderQueue {
public:
    explicit RenderQueue(Renderer& renderer);

    // Alpha below 1 (or `transparent`) draws it with the transparent things, back to front.
    void DrawMesh(const Mesh* mesh, const mat4& model, const color& albedo, const color& emission = color::black(),
                  bool castShadows = true, bool transparent = false);
    // A soft dark disc lying on the ground under a character.
    void DrawBlobShadow(const vec3& groundPoint, float radius, float opacity = 0.5f);
    // Camera-facing quads; a null texture is the soft dot.
    void DrawParticles(std::span<const Particle> particles, const Texture* texture = nullptr,
                       BlendMode blend = BlendMode::Alpha);
    // A camera-facing ribbon through `points`; width and colour run from start to end.
    void DrawLine(std::span<const vec3> points, float startWidth, float endWidth, const color& startColor,
                  const color& endColor, bool loop = false, BlendMode blend = BlendMode::Alpha);
    // A sprite as a 1 x 1 wu quad shaped by `model`; billboarded ones face the camera.
    void DrawSprite(const Sprite& sprite, const mat4& model, const color& tint, bool billboard = false,
                    BlendMode blend = BlendMode::Alpha);

    // Logical px, origin top left, y down; drawn last, over everything.
    Canvas2D& ScreenCanvas() { return _screen; }
    // A canvas placed by `canvasToWorld` (canvas units, y down, to world). Depth-tested and sorted
    // with the other transparent things.
    Canvas2D& WorldCanvas(const mat4& canvasToWorld, float pixelScale = 2.0f);

    // This frame's sun casts no shadow map (a light with shadows off); reset every frame.
    void DisableSunShadows() { _sunShadows = false; }
    const Camera* camera() const { return _camera; }
    vec3 cameraPosition() const { return _eye; }
    Renderer& renderer() const { return *_renderer; }

private:
    friend class Renderer;
    struct Instance {
        const Mesh* mesh;
        mat4 model;
        color albedo, emission;
        bool castShadows;
    };
    struct WorldItem {  // a run of the shared world batch
        size_t segmentBegin, segmentEnd;
        float depth;
        bool blob;
    };
    struct WorldCanvasItem {
        std::unique_ptr<Canvas2D> canvas;
        mat4 model;
        float depth;
    };
    void Reset(const Camera* camera, float pixelScale);
    float DepthOf(const vec3& world) const;
    void Billboard(const vec3& center, float width, float height, float rotationDegrees, const vec4& uv, uint32_t rgba);

    Renderer* _renderer;
    const Camera* _camera = nullptr;
    vec3 _eye{0.0f}, _right{1, 0, 0}, _up{0, 1, 0}, _forward{0, 0, 1};
    std::vector<Instance> _opaque, _transparent;
    UnlitBatch _world;
    std::vector<WorldItem> _worldItems;
    std::vector<WorldCanvasItem> _worldCanvases;
    size_t _worldCanvasCount = 0;
    bool _sunShadows = true;
    Canvas2D _screen;
    CanvasResources _resources;
};

}  // namespace eng::gfx
