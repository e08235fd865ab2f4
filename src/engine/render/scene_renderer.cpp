/*
 * Turns a scene into queued draws, one pass per camera that belongs to it. Draw runs the frame,
 * and each pass sets the light first, then queues the render components, then the canvases.
 * MeshFor and TextureFor turn shapes and paths into GPU objects and keep every answer, null ones
 * included, so a later pass or frame only looks them up. Render components become draws in the
 * pass's RenderQueue. Interface graphics are appended to a Canvas2D batch in their own node's
 * space, and the new vertices are then moved into place.
 */
#include "render/scene_renderer.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "assets/resources.h"
#include "camera/camera.h"
#include "core/log.h"
#include "render/drawable.h"
#include "renderdata/light.h"
#include "renderdata/line_renderer.h"
#include "renderdata/mesh_renderer.h"
#include "renderdata/particle_system.h"
#include "renderdata/render_registry.h"
#include "renderdata/sprite_renderer.h"
#include "renderdata/trail_renderer.h"
#include "scene/game_object.h"
#include "scene/scene.h"
#include "ui/canvas.h"
#include "ui/image.h"
#include "ui/raw_image.h"
#include "ui/text.h"
#include "ui/ui_system.h"

namespace eng::gfx {

namespace {

// Multiplies alpha as well as colour, so tints stack: 0.8 alpha under a 0.5 tint gives 0.4.
color Mul(const color& a, const color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Every field that changes the triangles, for finding a shape that was built already.
std::vector<float> ShapeKey(const MeshShape& m) {
    // The enum and the integers become floats so the key is one flat vector that compares with ==.
    // A new MeshShape field that changes the triangles must be added here, or two different shapes
    // would share one mesh.
    return {float(m.kind), m.size.x,     m.size.y,    m.size.z,          m.radius,
            m.height,      m.tubeRadius, m.roughness, float(m.segments), float(m.seed)};
}

// The character a blob shadow belongs under: the nearest object up the tree tagged as one.
GameObject* CharacterOf(GameObject& g) {
    // Starts at the object itself and stops at the first match, so a Monster parented under a
    // Player resolves to the Monster. Null means the mesh gets no blob shadow.
    for (Transform* t = &g.transform(); t; t = t->parent())
        if (t->gameObject().CompareTag("Player") || t->gameObject().CompareTag("Monster")) return &t->gameObject();
    return nullptr;
}

// `from` is the vertex count taken before a graphic was drawn, so only that graphic's vertices
// move and earlier ones in the same batch stay put. Depth is left alone.
void TransformVertices(UnlitBatch& batch, size_t from, const Affine2& m) {
    for (size_t i = from; i < batch.vertices.size(); ++i) {
        vec3& p = batch.vertices[i].position;
        // Worked out in full before either coordinate is written, because each result depends on
        // both old values.
        const vec2 q = m.Apply({p.x, p.y});
        p.x = q.x;
        p.y = q.y;
    }
}

// Anchors in neither the left nor the right column fall through to Center.
TextAlign HorizontalOf(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::MiddleLeft:
        case TextAnchor::LowerLeft: return TextAlign::Left;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight: return TextAlign::Right;
        default: return TextAlign::Center;
    }
}

// The row half of the same split: what is neither upper nor lower becomes Middle.
TextVerticalAlign VerticalOf(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::UpperCenter:
        case TextAnchor::UpperRight: return TextVerticalAlign::Top;
        case TextAnchor::LowerLeft:
        case TextAnchor::LowerCenter:
        case TextAnchor::LowerRight: return TextVerticalAlign::Bottom;
        default: return TextVerticalAlign::Middle;
    }
}

}  // namespace

// The hash only picks a bucket; the full key comparison decides, so shapes whose hashes collide
// still get their own meshes.
const Mesh* SceneRenderer::MeshFor(const MeshShape& shape) {
    const std::vector<float> key = ShapeKey(shape);
    size_t h = 0;
    // The multiplication binds before the xor, which makes field order count: sizes 1, 2 and 2, 1
    // are mixed differently.
    for (float f : key) h = h * 1000003u ^ std::hash<float>{}(f);
    auto& bucket = _meshes[h];
    for (const auto& [k, mesh] : bucket)
        if (k == key) return mesh;
    const MeshData data = BuildMeshShape(shape);
    // A shape without vertices is stored as null, so it is not built again on each request, and
    // QueueMesh skips it.
    const Mesh* mesh = data.vertices.empty() ? nullptr : _renderer->CreateMesh(data);
    bucket.emplace_back(key, mesh);
    return mesh;
}

const Texture* SceneRenderer::TextureFor(const std::string& path) {
    // An empty path means no texture was asked for: no warning and no cache entry.
    if (path.empty()) return nullptr;
    // Failures are found here too, which keeps the warning to one per path. It also means a file
    // added after a failed lookup is not picked up by this object.
    if (auto it = _textures.find(path); it != _textures.end()) return it->second;
    const Texture* t = nullptr;
    if (path == "builtin/white")
        t = _renderer->white();
    else if (path == "builtin/soft_dot")
        t = _renderer->softDot();
    else if (path == "builtin/rounded_panel")
        t = _renderer->roundedPanel();
    else {
        // Through the assets' resolver, as every asset: a designer's path never reads a file
        // outside the assets folder.
        AssetDatabase* db = AssetDatabase::Active();
        std::string error;
        // Without a database the resolver is skipped and `error` stays empty, so the branch below
        // can tell that case from a missing file. A message the resolver did write is kept.
        if (const auto file = db ? db->ResolveFile(path, ".png", &error) : std::nullopt)
            t = _renderer->LoadTexture(file->string(), error);
        else if (error.empty())
            error = db ? "no such file in the assets folder" : "no asset database is open";
        if (!t) Log::Warningf("Renderer : texture \"{}\": {}; drawn as plain colour", path, error);
    }
    _textures.emplace(path, t);
    return t;
}

// The order matters: pictures drawn into textures must exist before the canvases that show them,
// and the overlay cameras come after the main camera's world is ended.
void SceneRenderer::Draw(Scene& scene, RenderQueue& q) {
    Renderer& r = *_renderer;
    const Camera* own = q.camera();
    ApplyLights(scene, q);
    // Cameras that draw into textures go first: the interface below shows their pictures.
    std::vector<const Camera*> over;
    for (const Camera* cam : Camera::allCameras()) {
        // The camera list can hold cameras of other scenes, hence the scene test. The queue's own
        // camera is skipped because it is drawn below.
        if (cam == own || &cam->scene() != &scene) continue;
        if (cam->targetTexture)
            DrawFurtherCamera(scene, *cam);
        else
            over.push_back(cam);
    }
    QueueRenderers(scene, q);
    QueueCanvases(scene, q, true);
    DrawScene(scene, q);
    r.EndWorld();
    // Then the ones that draw over the screen (an interface camera, an inset view).
    for (const Camera* cam : over) DrawFurtherCamera(scene, *cam);
}

// The queue returned by BeginCamera is filled before the matching EndCamera. Passing false keeps
// the screen's interface out of this picture, while world canvases still appear in it.
void SceneRenderer::DrawFurtherCamera(Scene& scene, const Camera& camera) {
    RenderQueue& q = _renderer->BeginCamera(camera);
    ApplyLights(scene, q);
    QueueRenderers(scene, q);
    QueueCanvases(scene, q, false);
    _renderer->EndCamera();
}

// Writes into the renderer's shared settings. Ambient light is copied together with the first
// directional light, so with no registry or no such light the settings keep their earlier values.
void SceneRenderer::ApplyLights(Scene& scene, RenderQueue& q) {
    auto* registry = scene.FindSystem<RenderRegistry>();
    if (!registry) return;
    // The scene's first directional light and its ambient light the world.
    LightSettings& s = _renderer->settings.light;
    for (Light* light : registry->lights()) {
        if (light->type != LightType::Directional) continue;
        s.direction = light->direction();
        s.tint = light->color;
        s.intensity = light->intensity;
        const color a = registry->ambientLight;
        // The sky side is made brighter and bluer, the ground side dimmer and warmer. A grey
        // ambient of 0.5 gives a sky of 0.55, 0.56, 0.59 and a ground of 0.425, 0.39, 0.35.
        s.skyAmbient = {a.r * 1.1f, a.g * 1.12f, a.b * 1.18f, 1.0f};
        s.groundAmbient = {a.r * 0.85f, a.g * 0.78f, a.b * 0.7f, 1.0f};
        s.ambientIntensity = 1.0f;
        // This switch sits on the queue, not in the shared settings, so it has to be applied again
        // for each camera's queue.
        if (!light->shadows) q.DisableSunShadows();
        break;
    }
}

void SceneRenderer::QueueRenderers(Scene& scene, RenderQueue& q) {
    auto* registry = scene.FindSystem<RenderRegistry>();
    if (!registry) return;
    const Camera* cam = q.camera();
    // Local to one pass, so every camera gets its own blob under each character.
    std::unordered_set<const GameObject*> blobbed;
    for (eng::Renderer* visual : registry->renderers()) {
        // A queue without a camera draws all layers.
        if (cam && !cam->DrawsLayer(visual->gameObject().layer)) continue;
        // The casts rely on kind() naming the object's real class; a new renderer class needs its
        // own kind and case.
        switch (visual->kind()) {
            case RendererKind::Mesh: QueueMesh(*static_cast<MeshRenderer*>(visual), q, blobbed); break;
            case RendererKind::Particles: QueueParticles(*static_cast<ParticleSystem*>(visual), q); break;
            case RendererKind::Trail: QueueTrail(*static_cast<TrailRenderer*>(visual), q); break;
            case RendererKind::Line: QueueLine(*static_cast<LineRenderer*>(visual), q); break;
            case RendererKind::Sprite: QueueSprite(*static_cast<SpriteRenderer*>(visual), q); break;
        }
    }
}

void SceneRenderer::QueueMesh(MeshRenderer& mr, RenderQueue& q, std::unordered_set<const GameObject*>& blobbed) {
    const Mesh* mesh = MeshFor(mr.mesh);
    if (!mesh) return;
    const color tint = mr.GetEffectiveColor(0, shader_property::kColor);
    const Material* material = mr.sharedMaterial();
    color albedo = tint, emission = color::black();
    // Emission stays black unless the material's keyword turns it on or this object's property
    // block sets a colour, which works even without the keyword.
    if ((material && material->IsKeywordEnabled(kEmissionKeyword)) ||
        mr.propertyBlock().HasColor(shader_property::kEmissionColor))
        emission = mr.GetEffectiveColor(0, shader_property::kEmissionColor);
    // Unlit goes through the same mesh draw: with black albedo the light terms multiply to zero
    // and only the emission, here the tint, remains. Alpha stays in albedo, and any emission
    // chosen above is replaced.
    if (material && material->shader == "Unlit") {
        emission = {tint.r, tint.g, tint.b, 1.0f};
        albedo = {0, 0, 0, tint.a};
    }
    // Materials in the transparent queue (3000 and up) blend even when opaque in colour, as a
    // fade that starts at full alpha must.
    const bool transparent = material && material->renderQueue >= 3000;
    q.DrawMesh(mesh, mr.transform().localToWorldMatrix(), albedo, emission, mr.castShadows, transparent);
    if (_renderer->settings.shadows.mode == ShadowMode::Blob && mr.castShadows)
        if (GameObject* who = CharacterOf(mr.gameObject()); who && blobbed.insert(who).second) {
            vec3 centre, half;
            mr.GetWorldBounds(centre, half);
            // Placed at the character's own position, not the mesh's. Half extents of 0.4 and 0.3
            // give 0.44, slightly wider than the mesh.
            q.DrawBlobShadow(who->transform().position(), std::max(half.x, half.z) * 1.1f);
        }
}

void SceneRenderer::QueueParticles(ParticleSystem& ps, RenderQueue& q) {
    if (ps.particles().empty()) return;
    const color tint = ps.GetEffectiveColor(0, shader_property::kColor);
    const Material* material = ps.sharedMaterial();
    const bool local = ps.simulationSpace == ParticleSimulationSpace::Local;
    const mat4 toWorld = ps.transform().localToWorldMatrix();
    std::vector<Particle> out;
    out.reserve(ps.particles().size());
    for (const auto& p : ps.particles()) {
        // The queue gets world positions, so particles simulated in local space are moved by the
        // object's current transform. Their size is not scaled by it.
        const vec3 at = local ? vec3(toWorld * vec4(p.position, 1.0f)) : p.position;
        out.push_back({at, ps.SizeOf(p), Mul(ps.ColorOf(p), tint), 0.0f});
    }
    const Texture* tex = material ? TextureFor(material->mainTexture) : nullptr;
    // The float property works as a switch: above 0.5 is additive, anything else, or no material,
    // is alpha blending.
    const bool additive = material && material->GetFloat("_Additive") > 0.5f;
    q.DrawParticles(out, tex, additive ? BlendMode::Additive : BlendMode::Alpha);
}

void SceneRenderer::QueueTrail(TrailRenderer& tr, RenderQueue& q) {
    const color tint = tr.GetEffectiveColor(0, shader_property::kColor);
    // Starting at the object's present position joins the ribbon to it. The stored points follow
    // in reverse, so startWidth and startColor belong to the object's end.
    std::vector<vec3> points{tr.transform().position()};
    for (auto it = tr.points().rbegin(); it != tr.points().rend(); ++it) points.push_back(it->position);
    q.DrawLine(points, tr.startWidth, tr.endWidth, Mul(tr.startColor, tint), Mul(tr.endColor, tint));
}

void SceneRenderer::QueueLine(LineRenderer& lr, RenderQueue& q) {
    const color tint = lr.GetEffectiveColor(0, shader_property::kColor);
    std::vector<vec3> points;
    for (int i = 0; i < lr.positionCount(); ++i) points.push_back(lr.GetWorldPosition(i));
    q.DrawLine(points, lr.startWidth, lr.endWidth, Mul(lr.startColor, tint), Mul(lr.endColor, tint), lr.loop);
}

void SceneRenderer::QueueSprite(SpriteRenderer& sr, RenderQueue& q) {
    if (!sr.sprite) return;
    const color tint = sr.GetEffectiveColor(0, shader_property::kColor);
    const eng::Sprite& s = *sr.sprite;
    Sprite image;
    image.texture = TextureFor(s.texture);
    // uvRect holds a corner and a size, the image wants two corners: 0.25, 0.5, 0.25, 0.25 becomes
    // 0.25, 0.5, 0.5, 0.75. Swapping two corners below mirrors the picture without moving the
    // quad.
    image.uv = {s.uvRect.x, s.uvRect.y, s.uvRect.x + s.uvRect.z, s.uvRect.y + s.uvRect.w};
    if (sr.flipX) std::swap(image.uv.x, image.uv.z);
    if (sr.flipY) std::swap(image.uv.y, image.uv.w);
    // With a pivot of 0.5, 1 and a size of 2 by 4 the centre lands at 0, 2, so the sprite stands
    // on its transform.
    const vec2 size = sr.WorldSize();
    // The pivot is a fraction of the size from the top left.
    const vec3 centre{(0.5f - s.pivot.x) * size.x, (s.pivot.y - 0.5f) * size.y, 0.0f};
    // The offset is applied inside the object's transform, so it turns and scales with the object;
    // the size scale comes innermost and does not stretch the offset.
    const mat4 model =
        glm::scale(glm::translate(sr.transform().localToWorldMatrix(), centre), vec3(size.x, size.y, 1.0f));
    q.DrawSprite(image, model, Mul(Mul(sr.color, s.tint), tint));
}

void SceneRenderer::QueueCanvases(Scene& scene, RenderQueue& q, bool withScreen) {
    auto* ui = scene.FindSystem<UISystem>();
    if (!ui) return;
    const Camera* cam = q.camera();
    const float deviceScale = q.ScreenCanvas().pixelScale();
    for (const CanvasLayout& layout : ui->Layout()) {
        Canvas* canvas = layout.canvas;
        if (!canvas || !canvas->isActiveAndEnabled()) continue;
        const bool world = canvas->renderMode == RenderMode::WorldSpace;
        if (!world && !withScreen) continue;  // the screen's interface is drawn once, over every camera
        CanvasTarget target{&q.ScreenCanvas(), world ? 1.0f : layout.scaleFactor, deviceScale, world};
        if (world) {
            // World canvases obey the camera's culling mask; screen canvases skip this test.
            if (!cam || !cam->DrawsLayer(canvas->gameObject().layer)) continue;
            const mat4 toWorld = canvas->CanvasToWorldMatrix();
            // How many device pixels a canvas unit covers here, in coarse steps so that a moving
            // camera does not bake a new glyph atlas every frame.
            const vec3 a = cam->WorldToScreenPoint(vec3(toWorld * vec4(0, 0, 0, 1)));
            const vec3 b = cam->WorldToScreenPoint(vec3(toWorld * vec4(1, 0, 0, 1)));
            const float onScreen = glm::length(vec2(b) - vec2(a)) * deviceScale;
            // Rounds to half powers of two: 3 pixels per unit has a log2 of 1.58, which rounds to
            // 1.5 and gives about 2.83. The 0.01 floor keeps the logarithm finite when a unit
            // covers no pixels, as on a canvas seen edge-on.
            target.textScale =
                std::clamp(std::exp2(std::round(std::log2(std::max(onScreen, 0.01f)) * 2.0f) / 2.0f), 0.25f, 8.0f);
            target.canvas = &q.WorldCanvas(toWorld, target.textScale);
        }
        for (const UINode& node : layout.nodes) {
            Graphic* graphic = node.graphic;
            if (!graphic || !graphic->isActiveAndEnabled() || node.alpha <= 0.0f) continue;
            // Empty rectangles must stop here, since QueueImage divides by the height.
            if (node.rect.width <= 0.0f || node.rect.height <= 0.0f) continue;
            switch (graphic->kind()) {
                case GraphicKind::Image: QueueImage(*static_cast<Image*>(graphic), node, target); break;
                case GraphicKind::RawImage: QueueRawImage(*static_cast<RawImage*>(graphic), node, target); break;
                case GraphicKind::Text: QueueText(*static_cast<Text*>(graphic), node, target); break;
            }
        }
    }
}

void SceneRenderer::QueueImage(Image& image, const UINode& node, const CanvasTarget& target) {
    Canvas2D& c = *target.canvas;
    // Applied right to left: node space to canvas units, then to the target's units.
    const Affine2 toTarget = Affine2::Scale(vec2(target.scale)) * node.toCanvas;
    const vec4 rect{node.rect.x, node.rect.y, node.rect.width, node.rect.height};
    ImageStyle style;
    color tint = image.DrawColor();
    vec4 drawRect = rect;
    if (image.sprite) {
        const eng::Sprite& s = *image.sprite;
        style.sprite.texture = TextureFor(s.texture);
        style.sprite.uv = {s.uvRect.x, s.uvRect.y, s.uvRect.x + s.uvRect.z, s.uvRect.y + s.uvRect.w};
        // Borders are in the sprite's px (left, top, right, bottom); ours are texels (left,
        // bottom, right, top).
        const float texelsPerPx =
            style.sprite.texture && s.size.x > 0 ? style.sprite.texture->width() * s.uvRect.z / s.size.x : 1.0f;
        // The swap of y and w matches the two border orders. With a 256 texel texture, a uv width
        // of 0.5 and a 64 px sprite there are 2 texels per px, so an 8 px border becomes 16
        // texels.
        style.sprite.border = vec4(s.border.x, s.border.w, s.border.z, s.border.y) * texelsPerPx;
        style.sprite.pixelsPerUnit = texelsPerPx;
        tint = Mul(tint, s.tint);
        if (image.preserveAspect && s.size.x > 0 && s.size.y > 0) {
            const float aspect = s.size.x / s.size.y;
            // Shrinks the longer side and centres the result: a square sprite in a 200 by 100
            // rectangle is drawn 100 wide, moved in by 50.
            if (rect.z / rect.w > aspect) {
                drawRect.z = rect.w * aspect;
                drawRect.x += (rect.z - drawRect.z) * 0.5f;
            } else {
                drawRect.w = rect.z / aspect;
                drawRect.y += (rect.w - drawRect.w) * 0.5f;
            }
        }
    }
    tint.a *= node.alpha;
    style.tint = tint;
    // Must be read before drawing, as it marks where this image's vertices begin.
    const size_t mark = c.batch().vertices.size();
    if (image.type == eng::ImageType::Filled) {
        c.DrawFan(drawRect, image.FillPolygon(), style);
    } else {
        style.type = image.type == eng::ImageType::Sliced ? gfx::ImageType::Sliced : gfx::ImageType::Simple;
        c.DrawImage(drawRect, style);
    }
    TransformVertices(c.batch(), mark, toTarget);
}

void SceneRenderer::QueueRawImage(RawImage& image, const UINode& node, const CanvasTarget& target) {
    Canvas2D& c = *target.canvas;
    ImageStyle style;
    style.sprite.texture = _renderer->TextureOf(image.texture.shared());
    // The camera's picture is stored bottom row first: the image's top reads the texture's top.
    const vec4 uv = image.uvRect;
    // Both v values are mirrored, so a full 0, 0, 1, 1 rectangle becomes 0, 1, 1, 0. Without a
    // texture the rectangle passes unchanged.
    style.sprite.uv = style.sprite.texture ? vec4(uv.x, 1.0f - uv.y, uv.x + uv.z, 1.0f - (uv.y + uv.w)) : uv;
    color tint = image.DrawColor();
    tint.a *= node.alpha;
    style.tint = tint;
    const size_t mark = c.batch().vertices.size();
    c.DrawImage({node.rect.x, node.rect.y, node.rect.width, node.rect.height}, style);
    TransformVertices(c.batch(), mark, Affine2::Scale(vec2(target.scale)) * node.toCanvas);
}

void SceneRenderer::QueueText(Text& text, const UINode& node, const CanvasTarget& target) {
    Canvas2D& c = *target.canvas;
    const float scale = target.scale;
    const Affine2 toTarget = Affine2::Scale(vec2(scale)) * node.toCanvas;
    const vec4 rect{node.rect.x, node.rect.y, node.rect.width, node.rect.height};
    std::vector<Canvas2D::Run> spans;
    for (const TextRun& run : text.runs()) {
        color t = run.tint;
        // Runs carry their own colours, so the node's fade is applied to each one.
        t.a *= node.alpha;
        spans.push_back({run.text, t, run.bold, run.italic});
    }
    TextStyle style;
    style.size = text.fontSize;
    style.align = HorizontalOf(text.alignment);
    style.verticalAlign = VerticalOf(text.alignment);
    style.wrap = text.wordWrap;
    style.lineSpacing = text.lineSpacing;
    const size_t mark = c.batch().vertices.size();
    // Glyphs are baked per size: an unscaled label is laid out where it lands, on whole device
    // pixels; a scaled or turned one (a pressed button, a tween) keeps its baked size and is
    // transformed, so no new atlas is baked per frame.
    const bool unscaled = toTarget.b == 0.0f && toTarget.c == 0.0f && std::abs(toTarget.a - scale) < 1e-4f &&
                          std::abs(toTarget.d - scale) < 1e-4f;
    // Pixel scale is state on the shared canvas, so it is put back at the end for whatever is
    // drawn next.
    const float saved = c.pixelScale();
    if (unscaled) {
        const vec2 at = toTarget.Apply({rect.x, rect.y});
        // These vertices are not transformed afterwards, so font size and rectangle carry the
        // scale themselves: size 20 at scale 1.5 is laid out at 30.
        style.size *= scale;
        c.SetPixelScale(target.world ? target.textScale : target.deviceScale);
        c.DrawRuns(spans, {at.x, at.y, rect.z * scale, rect.w * scale}, style);
    } else {
        // Layout stays in canvas units, so the scale goes into the baking density instead: a
        // device scale of 2 and a canvas scale of 1.5 bake 3 pixels per unit.
        c.SetPixelScale(target.world ? target.textScale : target.deviceScale * scale);
        c.DrawRuns(spans, rect, style);
        TransformVertices(c.batch(), mark, toTarget);
    }
    c.SetPixelScale(saved);
}

}  // namespace eng::gfx
