/*
 * Turns a frame's recorded draw calls into OpenGL work. BeginFrame resets a RenderQueue, the
 * caller records meshes, sprites, particles, lines and canvases into it, and EndWorld or EndFrame
 * draws it; BeginCamera and EndCamera do the same at once for a further camera, through a second
 * queue. DrawWorld runs the steps for one camera: place the shadow map, cull and upload, shadows,
 * clear, opaque, sky, transparent. The instance and unlit buffers are shared and refilled for each
 * camera, so one camera must be drawn fully before the next is uploaded. The frame queue's screen
 * canvas goes on top, last.
 */
#include "render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <stb_image_write.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "camera/camera.h"
#include "camera/render_texture.h"
#include "core/log.h"
#include "render/shaders.h"
#include "scene/transform.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace eng::gfx {

namespace {

// The GL driver keeps a little of what it allocates while compiling shaders and draw-state
// variants for the life of the process; sanitizer leak checks are about our memory, not the
// driver's.
struct DriverWork {
#if defined(__SANITIZE_ADDRESS__)
    // Works by scope: what this thread allocates while the object lives is left out of leak
    // reports. Without the sanitizer the struct is empty, hence the maybe_unused on its variables.
    DriverWork() { __lsan_disable(); }
    ~DriverWork() { __lsan_enable(); }
#endif
};

// 16 + 4 + 4 + 9 floats. The count, the order in which UploadInstances pushes them and the offsets
// in BindInstances must change together.
constexpr size_t kInstanceFloats = 33;     // mat4 model, albedo, emission, mat3 normal matrix
// Six vec4 (four matrix columns, albedo, emission) and three vec3 for the normal matrix. Locations
// 0 and 1 hold the mesh's position and normal.
constexpr GLuint kInstanceAttributes = 9;  // locations 2..10
constexpr int kPanelSize = 128;
constexpr int kPanelRadius = 48;

const char* kFontFolders[] = {MENAGERIE_ASSETS_DIR "/fonts/", "/usr/share/fonts/truetype/dejavu/"};

// Tries the folders in order and takes the first font that loads. The error of a single folder is
// dropped, since a miss in the first is normal; `error` is set when none has the file.
std::unique_ptr<Font> LoadFont(const char* file, std::string& error) {
    for (const char* folder : kFontFolders) {
        std::string ignored;
        if (auto f = Font::Load(std::string(folder) + file, ignored)) return f;
    }
    error = std::string("font ") + file + " not found in assets/fonts or /usr/share/fonts/truetype/dejavu";
    return nullptr;
}

vec3 Rgb(const color& c) { return {c.r, c.g, c.b}; }

// The six planes of a view-projection's clip volume, for skipping what it cannot see.
struct Frustum {
    // A point is inside when -w <= x, y, z <= w in clip space, so each plane is the matrix's last
    // row plus or minus another row. glm stores columns, hence the transpose. The normals point
    // inwards, and dividing by their length turns the plane equation into a distance that Sees can
    // compare with a radius.
    explicit Frustum(const mat4& m) {
        const glm::mat4 t = glm::transpose(m);
        planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
        for (vec4& p : planes) p /= glm::length(vec3(p));
    }
    // Conservative: a sphere around the transformed bounds.
    bool Sees(const vec3& boundsMin, const vec3& boundsMax, const mat4& model) const {
        const vec3 centre = vec3(model * vec4((boundsMin + boundsMax) * 0.5f, 1.0f));
        const float scale =
            std::max({glm::length(vec3(model[0])), glm::length(vec3(model[1])), glm::length(vec3(model[2]))});
        // Half the diagonal times the largest axis scale: a unit box scaled by 2 gets a radius of
        // about 1.73. Using the largest scale keeps the sphere around the box when the axes are
        // scaled unevenly.
        const float radius = glm::length(boundsMax - boundsMin) * 0.5f * scale;
        for (const vec4& p : planes)
            if (glm::dot(vec3(p), centre) + p.w < -radius) return false;
        return true;
    }
    std::array<vec4, 6> planes;
};

}  // namespace

// The GL side of the renderer together with its per-frame scratch data. A GL name of 0 means not
// created, which lets Shutdown clean up after an Init that stopped halfway.
struct Renderer::Impl {
    gl::Dialect dialect = gl::Dialect::ES300;
    GLuint lit = 0, depth = 0, sky = 0, unlit = 0;
    GLuint instanceVbo = 0, unlitVao = 0, unlitVbo = 0, emptyVao = 0;
    GLuint shadowFbo = 0, shadowTexture = 0;
    int shadowResolution = 0;
    // CPU copies of the two streamed buffers. They are cleared and refilled rather than recreated,
    // so their memory is reused.
    std::vector<float> instanceData;
    std::vector<UnlitVertex> unlitData;
    // Both belong to the camera being drawn; DrawWorld and PlaceShadowMap overwrite them for the
    // next.
    mat4 viewProjection{1.0f}, lightViewProjection{1.0f};
    bool shadowsThisFrame = false;
    ivec2 drawable{1, 1};
    vec2 logical{1, 1};
    int drawCalls = 0, triangles = 0, instances = 0;
    bool initialised = false;
    bool worldDrawn = false;  // the frame's own camera has drawn

    struct Run {  // consecutive instances of one mesh: one instanced draw
        const Mesh* mesh;
        // Counted in instances from the start of the shared buffer, not in floats or bytes.
        size_t first, count;
    };

    // A render texture's GPU side: its colour texture and depth, as a framebuffer.
    struct Target {
        // Weak, so the GPU side does not keep the asset alive; once the asset is gone,
        // PruneTargets frees the entry.
        std::weak_ptr<RenderTexture> owner;
        GLuint framebuffer = 0, depth = 0;
        std::unique_ptr<Texture> color;
        ivec2 size{0, 0};
    };
    // Pointers from TargetFor go stale when this grows, so use them before asking for another
    // target. The Texture itself sits behind a unique_ptr and does not move.
    std::vector<Target> targets;

    // Also fine on an entry that is empty or already freed. Owner and size are left as they are.
    static void Free(Target& t) {
        if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
        if (t.depth) glDeleteRenderbuffers(1, &t.depth);
        t.framebuffer = t.depth = 0;
        t.color.reset();
    }

    // Finds or creates the framebuffer for a render texture. An entry is rebuilt when the clamped
    // size differs from the stored one, which replaces its Texture, so older pointers to that
    // become invalid. Gives null without an owner or before Init has finished.
    Target* TargetFor(const std::shared_ptr<RenderTexture>& owner) {
        if (!owner || !initialised) return nullptr;
        const ivec2 size{std::clamp(owner->width, 1, 4096), std::clamp(owner->height, 1, 4096)};
        Target* t = nullptr;
        for (Target& c : targets)
            if (c.owner.lock() == owner) t = &c;
        if (t && t->size == size) return t;
        if (!t) t = &targets.emplace_back();
        Free(*t);
        t->owner = owner;
        t->size = size;
        // Zeroed pixels make a texture that is shown before a camera has drawn into it transparent
        // black instead of undefined memory.
        const std::vector<uint8_t> clear(size_t(size.x) * size_t(size.y) * 4, 0);
        t->color = Texture::FromPixels(size.x, size.y, clear.data());
        glGenRenderbuffers(1, &t->depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t->depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        glGenFramebuffers(1, &t->framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->color->id(), 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t->depth);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            Log::Warningf("Renderer : render texture \"{}\" ({} x {}) cannot be drawn into; it stays clear",
                          owner->name(), size.x, size.y);
            glDeleteFramebuffers(1, &t->framebuffer);
            // The entry stays with its size, so the next call returns it without a new attempt or
            // another warning. EndCamera reads the 0 as a sign to skip the draw.
            t->framebuffer = 0;
        }
        return t;
    }

    // Textures whose asset is gone go with it.
    void PruneTargets() {
        // The GL names must be freed before the entries are erased, as Target has no destructor
        // that would delete the framebuffer and depth buffer.
        for (Target& t : targets)
            if (t.owner.expired()) Free(t);
        std::erase_if(targets, [](const Target& t) { return t.owner.expired(); });
    }

    // Appends a batch to the shared vertex list and remembers where it starts. If 600 vertices are
    // already there, a segment whose first vertex is 12 is drawn from 612. UploadUnlit must follow
    // before the batch is drawn.
    void Place(UnlitBatch& b) {
        b.gpuBase = unlitData.size();
        unlitData.insert(unlitData.end(), b.vertices.begin(), b.vertices.end());
    }
    // Replaces the buffer's whole contents. Draws already issued still use the old contents, so
    // this can run several times a frame.
    void UploadUnlit() const {
        glBindBuffer(GL_ARRAY_BUFFER, unlitVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(unlitData.size() * sizeof(UnlitVertex)), unlitData.data(),
                     GL_STREAM_DRAW);
    }

    // A name the program does not use gives -1, which the glUniform calls ignore.
    GLint U(GLuint program, const char* name) const { return glGetUniformLocation(program, name); }

    // Recreates the depth texture when the clamped resolution changes and keeps it otherwise, so
    // it can be called for each camera. The framebuffer object is reused. Leaves the window's
    // framebuffer bound.
    void EnsureShadowMap(int resolution) {
        resolution = std::clamp(resolution, 256, 4096);
        if (shadowTexture && resolution == shadowResolution) return;
        if (shadowTexture) glDeleteTextures(1, &shadowTexture);
        if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
        glGenTextures(1, &shadowTexture);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, resolution, resolution, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With comparison on, a shadow sampler returns the result of testing a reference depth
        // against the stored one, and linear filtering blends those results into softer edges.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
        const GLenum none = GL_NONE;
        // There is no colour attachment, so drawing and reading colour are turned off for this
        // framebuffer.
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Warning("Renderer : the shadow map framebuffer is incomplete; shadows are off");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        shadowResolution = resolution;
    }

    // Points the bound vertex array at a given instance, because neither dialect has a draw call
    // that takes a base instance. The stride is 132 bytes, so instance 10 starts at byte 1320. The
    // mesh's vertex array must be bound first, as the pointers are stored in it.
    void BindInstances(size_t firstInstance) const {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const size_t stride = kInstanceFloats * sizeof(float);
        const size_t base = firstInstance * stride;
        // Locations 2 to 7 read floats 0 to 23; the loop after it gives locations 8 to 10 the
        // normal matrix in floats 24 to 32.
        for (GLuint i = 0; i < 6; ++i)
            glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, GLsizei(stride),
                                  reinterpret_cast<const void*>(base + size_t(i) * 4 * sizeof(float)));
        for (GLuint i = 0; i < 3; ++i)
            glVertexAttribPointer(8 + i, 3, GL_FLOAT, GL_FALSE, GLsizei(stride),
                                  reinterpret_cast<const void*>(base + (24 + size_t(i) * 3) * sizeof(float)));
    }

    // Draws one run. The program and its uniforms must already be set, and the instance data
    // uploaded. A mesh of 12 triangles with a count of 100 adds one draw call and 1200 triangles
    // to the statistics.
    void DrawInstanced(const Mesh* mesh, size_t first, size_t count) {
        glBindVertexArray(mesh->vao);
        BindInstances(first);
        glDrawArraysInstanced(GL_TRIANGLES, 0, mesh->vertexCount, GLsizei(count));
        ++drawCalls;
        triangles += int(size_t(mesh->vertexCount / 3) * count);
        instances += int(count);
    }

    // Draws segments [begin, end) of a batch in order, one draw call per segment that has
    // vertices. Place and UploadUnlit must have run for the batch, and the caller chooses depth,
    // culling and whether blending is on. `fallback` stands in for a null texture and must not be
    // null itself.
    void DrawUnlit(const UnlitBatch& batch, size_t segmentBegin, size_t segmentEnd, const mat4& matrix,
                   const Texture* fallback) {
        if (segmentBegin >= segmentEnd) return;
        glUseProgram(unlit);
        glUniformMatrix4fv(U(unlit, "uMatrix"), 1, GL_FALSE, glm::value_ptr(matrix));
        glBindVertexArray(unlitVao);
        glActiveTexture(GL_TEXTURE0);
        for (size_t s = segmentBegin; s < segmentEnd; ++s) {
            const UnlitSegment& seg = batch.segments[s];
            if (seg.count == 0) continue;
            glBindTexture(GL_TEXTURE_2D, (seg.texture ? seg.texture : fallback)->id());
            // Alpha has its own factors so that the target's alpha builds up as coverage: 0.5
            // drawn over 0 gives 0.5, where the colour factors would give 0.25.
            if (seg.blend == BlendMode::Additive)
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDrawArrays(GL_TRIANGLES, GLint(batch.gpuBase + seg.first), GLsizei(seg.count));
            ++drawCalls;
            triangles += int(seg.count / 3);
        }
        // Back to normal blending, because a lit transparent mesh may be drawn next and does not
        // set the function itself.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
};

Renderer::Renderer()
    : _impl(std::make_unique<Impl>()),
      _queue(std::make_unique<RenderQueue>(*this)),
      _cameraQueue(std::make_unique<RenderQueue>(*this)) {}
// Deletes GL objects, so the context must still be current when the renderer is destroyed.
Renderer::~Renderer() { Shutdown(); }

// Needs a current GL context. `initialised` is set at the very end, and the frame functions do
// nothing on the GPU until then. On failure what was made so far is freed and `error` says which
// shader or font was at fault.
bool Renderer::Init(gl::Dialect dialect, std::string& error) {
    Impl& m = *_impl;
    m.dialect = dialect;
    struct Program {
        GLuint* out;
        const char *vs, *fs, *name;
    } programs[] = {{&m.lit, shaders::kLitVertex, shaders::kLitFragment, "lit"},
                    {&m.depth, shaders::kDepthVertex, shaders::kDepthFragment, "depth"},
                    {&m.sky, shaders::kSkyVertex, shaders::kSkyFragment, "sky"},
                    {&m.unlit, shaders::kUnlitVertex, shaders::kUnlitFragment, "unlit"}};
    for (const Program& p : programs) {
        std::string why;
        [[maybe_unused]] const DriverWork driverWork;
        *p.out = gl::BuildProgram(dialect, p.vs, p.fs, why);
        if (!*p.out) {
            error = std::string("the ") + p.name + " shader did not build: " + why;
            Shutdown();
            return false;
        }
    }
    _regular = LoadFont("DejaVuSans.ttf", error);
    if (!_regular) {
        Shutdown();
        return false;
    }
    // The bold face is optional, so its error text is replaced by a warning and the queues get the
    // regular face in its place.
    std::string ignored;
    _bold = LoadFont("DejaVuSans-Bold.ttf", ignored);
    if (!_bold) Log::Warning("Renderer : DejaVuSans-Bold.ttf not found; bold text uses the regular face");

    // The instance buffer has to exist before the primitives are built below, since CreateMesh
    // ties it into each mesh's vertex array.
    glGenBuffers(1, &m.instanceVbo);
    glGenBuffers(1, &m.unlitVbo);
    glGenVertexArrays(1, &m.emptyVao);
    glGenVertexArrays(1, &m.unlitVao);
    glBindVertexArray(m.unlitVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.unlitVbo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    // Each pointer call stores the buffer bound at that moment in the vertex array. The buffer
    // keeps its name when UploadUnlit refills it, so this layout is set up just once.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UnlitVertex),
                          reinterpret_cast<void*>(offsetof(UnlitVertex, position)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UnlitVertex),
                          reinterpret_cast<void*>(offsetof(UnlitVertex, uv)));
    // Four bytes, normalised: 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UnlitVertex),
                          reinterpret_cast<void*>(offsetof(UnlitVertex, rgba)));
    glBindVertexArray(0);

    const uint8_t whitePixel[4] = {255, 255, 255, 255};
    _white = Texture::FromPixels(1, 1, whitePixel);
    const auto dot = MakeSoftDotPixels(64);
    _softDot = Texture::FromPixels(64, 64, dot.data());
    const auto panel = MakeRoundedPanelPixels(kPanelSize, kPanelRadius);
    _panel = Texture::FromPixels(kPanelSize, kPanelSize, panel.data());
    // CreateMesh appends to _meshes; the mesh is then moved to the slot of its enum value, so
    // _primitives can be indexed by PrimitiveKind and _meshes is left with the meshes callers
    // create.
    for (size_t k = 0; k < _primitives.size(); ++k) {
        CreateMesh(BuildPrimitive(PrimitiveKind(k)));
        _primitives[k] = std::move(_meshes.back());
        _meshes.pop_back();
    }
    // Both queues borrow the same textures and fonts; the renderer keeps ownership.
    for (RenderQueue* q : {_queue.get(), _cameraQueue.get()})
        q->_resources = {_white.get(), _panel.get(), float(kPanelRadius), _regular.get(),
                         _bold ? _bold.get() : _regular.get()};
    m.initialised = true;
    return true;
}

void Renderer::Shutdown() {
    Impl& m = *_impl;
    // Nothing was created, or it is already freed. The lit program is the first thing Init builds,
    // so testing it also catches an Init that failed on a later shader or on the font.
    if (!m.lit && !m.initialised && !m.instanceVbo) return;
    auto freeMesh = [](Mesh& mesh) {
        if (mesh.vao) glDeleteVertexArrays(1, &mesh.vao);
        if (mesh.vbo) glDeleteBuffers(1, &mesh.vbo);
        mesh.vao = mesh.vbo = 0;
    };
    for (auto& p : _primitives)
        if (p) freeMesh(*p);
    for (auto& p : _meshes)
        if (p) freeMesh(*p);
    _primitives = {};
    _meshes.clear();
    _textures.clear();
    _white.reset();
    _softDot.reset();
    _panel.reset();
    for (GLuint* p : {&m.lit, &m.depth, &m.sky, &m.unlit})
        if (*p) glDeleteProgram(*p), *p = 0;
    for (GLuint* b : {&m.instanceVbo, &m.unlitVbo})
        if (*b) glDeleteBuffers(1, b), *b = 0;
    for (GLuint* v : {&m.unlitVao, &m.emptyVao})
        if (*v) glDeleteVertexArrays(1, v), *v = 0;
    if (m.shadowTexture) glDeleteTextures(1, &m.shadowTexture), m.shadowTexture = 0;
    if (m.shadowFbo) glDeleteFramebuffers(1, &m.shadowFbo), m.shadowFbo = 0;
    for (Impl::Target& t : m.targets) Impl::Free(t);
    m.targets.clear();
    m.initialised = false;
}

// Uploads the vertices and keeps the mesh; the caller gets a borrowed pointer. Meshes are held by
// unique_ptr, so that pointer stays good when the list grows, until Shutdown clears it.
const Mesh* Renderer::CreateMesh(const MeshData& data) {
    auto mesh = std::make_unique<Mesh>();
    mesh->vertexCount = GLsizei(data.vertices.size());
    mesh->boundsMin = data.boundsMin;
    mesh->boundsMax = data.boundsMax;
    glGenVertexArrays(1, &mesh->vao);
    glGenBuffers(1, &mesh->vbo);
    glBindVertexArray(mesh->vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh->vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    // Per-instance attributes read the shared instance buffer; their offsets are set per draw.
    glBindBuffer(GL_ARRAY_BUFFER, _impl->instanceVbo);
    // A divisor of 1 advances these attributes once per instance instead of once per vertex.
    for (GLuint i = 2; i < 2 + kInstanceAttributes; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribDivisor(i, 1);
    }
    _impl->BindInstances(0);
    glBindVertexArray(0);
    _meshes.push_back(std::move(mesh));
    return _meshes.back().get();
}

// The renderer owns the result. There is no lookup by path, so loading a file twice makes two
// textures.
const Texture* Renderer::LoadTexture(const std::string& path, std::string& error) {
    auto t = Texture::LoadPNG(path, error);
    if (!t) return nullptr;
    _textures.push_back(std::move(t));
    return _textures.back().get();
}

// Starts recording a frame. Sizes are raised to at least 1, which keeps the pixel scale from
// dividing by zero: 2160 device rows over 1080 logical ones give 2. A null camera is allowed and
// leaves the sky and the screen canvas. The camera is kept by pointer, so it must live until its
// world is drawn.
RenderQueue& Renderer::BeginFrame(const Camera* camera, ivec2 drawableSize, vec2 logicalSize) {
    Impl& m = *_impl;
    m.drawable = glm::max(drawableSize, ivec2(1));
    m.logical = glm::max(logicalSize, vec2(1.0f));
    m.drawCalls = m.triangles = m.instances = 0;
    m.worldDrawn = false;
    if (m.initialised) m.PruneTargets();
    _queue->Reset(camera, float(m.drawable.y) / m.logical.y);
    return *_queue;
}

void Renderer::RecordFrameTime(float seconds) {
    const float ms = seconds * 1000.0f;
    // A running average that moves a tenth of the way to each new frame; the first one is taken as
    // it is. From 16 ms, a frame of 26 ms gives 17 ms, or about 59 fps.
    _stats.frameMilliseconds = _stats.frameMilliseconds <= 0.0f ? ms : _stats.frameMilliseconds * 0.9f + ms * 0.1f;
    _stats.framesPerSecond = _stats.frameMilliseconds > 0.0f ? 1000.0f / _stats.frameMilliseconds : 0.0f;
}

// One camera's draw, handed from step to step.
struct Renderer::Pass {
    RenderQueue* q = nullptr;
    const Camera* cam = nullptr;
    // 0 is the window.
    GLuint framebuffer = 0;
    ivec4 viewport{0, 0, 1, 1};  // GL: x, y from the bottom, width, height
    ivec2 targetSize{1, 1};
    CameraClearFlags clear = CameraClearFlags::Skybox;
    vec3 lightDir{0, -1, 0};
    std::vector<Impl::Run> shadowRuns, opaqueRuns;
    // Index of the first transparent instance in the shared buffer; the others follow in queue
    // order.
    size_t transparentBase = 0;
};

// Draws the frame's own camera, at most once per frame. Calling it before EndFrame lets further
// cameras draw over the main view. World draws recorded in the frame's queue afterwards are not
// shown, while its screen canvas still is.
void Renderer::EndWorld() {
    Impl& m = *_impl;
    if (!m.initialised || m.worldDrawn) return;
    m.worldDrawn = true;
    Pass p;
    p.q = _queue.get();
    p.cam = p.q->_camera;
    p.targetSize = m.drawable;
    p.viewport = {0, 0, m.drawable.x, m.drawable.y};
    if (p.cam) {
        p.viewport = ViewportOf(*p.cam, m.drawable);
        p.clear = p.cam->clearFlags;
    }
    DrawWorld(p);
}

// There is one queue for further cameras, so Begin/End pairs cannot be nested: a second Begin
// discards what was recorded. The screen canvas of this queue is not drawn.
RenderQueue& Renderer::BeginCamera(const Camera& camera) {
    _cameraQueue->Reset(&camera, 1.0f);
    return *_cameraQueue;
}

// Draws at once, into the camera's target texture or the window. A window camera ended before
// EndWorld can be cleared away by the main view.
void Renderer::EndCamera() {
    Impl& m = *_impl;
    RenderQueue& q = *_cameraQueue;
    const Camera* cam = q._camera;
    if (!m.initialised || !cam) return;
    Pass p;
    p.q = &q;
    p.cam = cam;
    p.clear = cam->clearFlags;
    p.targetSize = m.drawable;
    if (cam->targetTexture) {
        Impl::Target* t = m.TargetFor(cam->targetTexture.shared());
        // Framebuffer 0 would be the window, so a target that could not be completed has to be
        // skipped here.
        if (!t || !t->framebuffer) return;
        p.framebuffer = t->framebuffer;
        p.targetSize = t->size;
    }
    p.viewport = ViewportOf(*cam, p.targetSize);
    DrawWorld(p);
    // Without a camera, another EndCamera with no BeginCamera before it does nothing.
    q._camera = nullptr;
}

void Renderer::EndFrame() {
    Impl& m = *_impl;
    if (!m.initialised) return;
    EndWorld();
    [[maybe_unused]] const DriverWork driverWork;
    // The overlay records into the screen canvas, so it must come before ScreenPass. Its counts
    // are those of the previous frame, as the new ones are stored below.
    if (showStats) DrawStatsOverlay();
    ScreenPass();
    _stats.drawCalls = m.drawCalls;
    _stats.triangles = m.triangles;
    _stats.instances = m.instances;
}

ivec4 Renderer::ViewportOf(const Camera& camera, ivec2 target) {
    // The camera's rect is top-down; GL counts rows from the bottom.
    const vec4 r = glm::clamp(camera.rect, vec4(0.0f), vec4(1.0f));
    // On an 800 x 600 target the rect (0.5, 0, 0.5, 0.5), the top right quarter, becomes x 400, y
    // 300, width 400, height 300. The edges are rounded rather than the sizes, so cameras that
    // share an edge meet without a gap or an overlap.
    const vec2 size(target);
    const float x0 = r.x * size.x, x1 = std::min(r.x + r.z, 1.0f) * size.x;
    const float top = r.y * size.y, bottom = std::min(r.y + r.w, 1.0f) * size.y;
    const int x = int(std::lround(x0)), y = int(std::lround(size.y - bottom));
    return {x, y, std::max(int(std::lround(x1)) - x, 0), std::max(int(std::lround(size.y - top)) - y, 0)};
}

// Runs one camera's steps. The order is fixed by data: the culling in UploadInstances needs both
// view-projections, and the passes need the uploaded buffers. An empty viewport ends it before any
// GL work. Without a camera only the sky is drawn.
void Renderer::DrawWorld(Pass& p) {
    Impl& m = *_impl;
    [[maybe_unused]] const DriverWork driverWork;
    if (p.viewport.z <= 0 || p.viewport.w <= 0) return;
    m.viewProjection = p.cam ? p.cam->viewProjectionMatrix() : mat4(1.0f);
    const vec3& d = settings.light.direction;
    // A direction of zero length cannot be normalised, so the light then shines straight down.
    p.lightDir = glm::normalize(glm::length(d) > 1e-6f ? d : vec3(0, -1, 0));
    PlaceShadowMap(p);
    UploadInstances(p);
    UploadWorldBatches(*p.q);
    if (m.shadowsThisFrame) ShadowPass(p);
    ClearPass(p);
    if (!p.cam) {
        SkyPass(p);
    } else {
        OpaquePass(p);
        if (p.clear == CameraClearFlags::Skybox) {
            glFrontFace(GL_CCW);
            SkyPass(p);
            glFrontFace(GL_CW);
        }
        TransparentPass(p);
    }
    // A partial viewport leaves the scissor on, which would cut off later clears and draws.
    glDisable(GL_SCISSOR_TEST);
    glFrontFace(GL_CCW);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
}

void Renderer::DrawStatsOverlay() {
    char line[128];
    // Triangles are rounded to the nearest thousand: 12499 shows as 12k and 12500 as 13k.
    std::snprintf(line, sizeof line, "%.0f fps   %.2f ms   %d draws   %dk tris", _stats.framesPerSecond,
                  _stats.frameMilliseconds, _stats.drawCalls, (_stats.triangles + 500) / 1000);
    Canvas2D& c = _queue->ScreenCanvas();
    c.DrawPanel({8, 8, 300, 34}, {0.05f, 0.07f, 0.12f, 0.72f}, 10);
    TextStyle style;
    style.size = 17;
    style.verticalAlign = TextVerticalAlign::Middle;
    style.wrap = false;
    c.DrawText(line, {18, 8, 290, 34}, style);
}

void Renderer::PlaceShadowMap(Pass& p) {
    Impl& m = *_impl;
    RenderQueue& q = *p.q;
    const ShadowSettings& sh = settings.shadows;
    // Shadows need a camera, the shadow map mode, the queue's own switch and at least one opaque
    // mesh. ShadowPass and the lit shader's uniforms follow this flag.
    m.shadowsThisFrame = p.cam && sh.mode == ShadowMode::ShadowMap && q._sunShadows && !q._opaque.empty();
    if (!m.shadowsThisFrame) {
        m.lightViewProjection = mat4(1.0f);
        return;
    }
    // The shadow map covers a square around where the camera looks.
    m.EnsureShadowMap(sh.resolution);
    // By default the centre lies half the shadow distance ahead of the eye. When the camera looks
    // down, the point where its view meets the plane y = 0 is better: from height 10 with a
    // forward y of -0.5, that is 20 along the view. It is used if it lies ahead and nearer than
    // twice the distance.
    vec3 focus = q._eye + q._forward * (sh.distance * 0.5f);
    if (q._forward.y < -0.05f) {
        const float t = -q._eye.y / q._forward.y;
        if (t > 0.0f && t < sh.distance * 2.0f) focus = q._eye + q._forward * t;
    }
    const float half = sh.distance * 0.5f;
    // lookAt breaks down when its up vector is parallel to the view, so a nearly vertical light
    // uses Z.
    const vec3 up = std::abs(p.lightDir.y) > 0.99f ? vec3(0, 0, 1) : vec3(0, 1, 0);
    // The light's eye sits 60 back from the focus with a depth range of 1 to 140, so casters count
    // from 59 before the focus to 80 behind it.
    const mat4 view = glm::lookAtRH(focus - p.lightDir * 60.0f, focus, up);
    const mat4 proj = glm::orthoRH_NO(-half, half, -half, half, 1.0f, 140.0f);
    m.lightViewProjection = proj * view;
    // Snap to whole texels so the shadow edges do not crawl as the camera moves.
    const vec4 origin = m.lightViewProjection * vec4(0, 0, 0, 1) * (float(m.shadowResolution) * 0.5f);
    // The width of the map spans 2 in clip space, so half the resolution converts to texels. At
    // 2048, an origin at 0.3 lies at texel 307.2 and is moved back by 0.2 texels, about 0.0002 in
    // clip space. The projection is orthographic, so adding to the last column shifts the whole
    // map evenly.
    const vec2 offset = (glm::round(vec2(origin)) - vec2(origin)) * (2.0f / float(m.shadowResolution));
    m.lightViewProjection[3][0] += offset.x;
    m.lightViewProjection[3][1] += offset.y;
}

void Renderer::UploadInstances(Pass& p) {
    // Instances: what the light sees (casters), what the camera sees, then the transparent ones;
    // each list grouped by mesh so that a mesh is one instanced draw.
    Impl& m = *_impl;
    RenderQueue& q = *p.q;
    // Brings equal meshes together so buildRuns can join them; stable, so instances of one mesh
    // keep the order they were queued in.
    std::stable_sort(q._opaque.begin(), q._opaque.end(),
                     [](const RenderQueue::Instance& a, const RenderQueue::Instance& b) { return a.mesh < b.mesh; });
    m.instanceData.clear();
    // An opaque instance can be stored twice, once for the light and once for the camera.
    m.instanceData.reserve((q._opaque.size() * 2 + q._transparent.size()) * kInstanceFloats);
    size_t instanceCount = 0;
    auto pushInstance = [&](const RenderQueue::Instance& in) {
        const float* f = glm::value_ptr(in.model);
        m.instanceData.insert(m.instanceData.end(), f, f + 16);
        m.instanceData.insert(m.instanceData.end(), {in.albedo.r, in.albedo.g, in.albedo.b, in.albedo.a});
        m.instanceData.insert(m.instanceData.end(), {in.emission.r, in.emission.g, in.emission.b, 1.0f});
        // Normals need the inverse transpose; once per instance is far cheaper than per vertex.
        const glm::mat3 linear(in.model);
        const float det = glm::determinant(linear);
        // A model flattened to zero along an axis has no inverse, so its own matrix is used
        // instead of dividing by zero.
        const glm::mat3 normal = std::abs(det) > 1e-12f ? glm::transpose(glm::inverse(linear)) : linear;
        const float* n = glm::value_ptr(normal);
        m.instanceData.insert(m.instanceData.end(), n, n + 9);
        ++instanceCount;
    };
    // Stores the visible instances and notes a run for each stretch of one mesh. Starting from an
    // empty buffer, meshes A, A, B give the runs {A, 0, 2} and {B, 2, 1}. A culled instance is not
    // stored, so it does not split a run.
    auto buildRuns = [&](const Frustum& frustum, bool castersOnly, std::vector<Impl::Run>& runs) {
        runs.clear();
        for (const auto& in : q._opaque) {
            if (castersOnly && !in.castShadows) continue;
            if (!frustum.Sees(in.mesh->boundsMin, in.mesh->boundsMax, in.model)) continue;
            if (runs.empty() || runs.back().mesh != in.mesh) runs.push_back({in.mesh, instanceCount, 0});
            pushInstance(in);
            ++runs.back().count;
        }
    };
    if (m.shadowsThisFrame) buildRuns(Frustum(m.lightViewProjection), true, p.shadowRuns);
    if (p.cam) buildRuns(Frustum(m.viewProjection), false, p.opaqueRuns);
    p.transparentBase = instanceCount;
    // Not culled, so that transparentBase plus the index in q._transparent finds the instance, as
    // TransparentPass expects.
    for (const auto& in : q._transparent) pushInstance(in);
    glBindBuffer(GL_ARRAY_BUFFER, m.instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.instanceData.size() * sizeof(float)), m.instanceData.data(),
                 GL_STREAM_DRAW);
}

void Renderer::UploadWorldBatches(RenderQueue& q) {
    // The unlit vertices of the world and its canvases in one upload.
    Impl& m = *_impl;
    // Everything must be placed before the single upload. Canvases beyond _worldCanvasCount are
    // spares from earlier frames and are left out.
    m.unlitData.clear();
    m.Place(q._world);
    for (size_t i = 0; i < q._worldCanvasCount; ++i) m.Place(q._worldCanvases[i].canvas->batch());
    m.UploadUnlit();
}

void Renderer::ShadowPass(Pass& p) {
    Impl& m = *_impl;
    glBindFramebuffer(GL_FRAMEBUFFER, m.shadowFbo);
    glViewport(0, 0, m.shadowResolution, m.shadowResolution);
    // glClear obeys the scissor and the depth mask, so both are set before clearing the map.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);  // thin and open shapes still cast
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths slightly away from the light, so lit surfaces do not shadow
    // themselves.
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(m.depth);
    glUniformMatrix4fv(m.U(m.depth, "uLightViewProjection"), 1, GL_FALSE, glm::value_ptr(m.lightViewProjection));
    for (const Impl::Run& r : p.shadowRuns) m.DrawInstanced(r.mesh, r.first, r.count);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void Renderer::ClearPass(Pass& p) {
    // The sky comes after the opaque pass, so only the pixels nothing covers pay for it.
    glBindFramebuffer(GL_FRAMEBUFFER, p.framebuffer);
    glViewport(p.viewport.x, p.viewport.y, p.viewport.z, p.viewport.w);
    // A camera with a part of its target clears only that part.
    const bool part = p.viewport != ivec4(0, 0, p.targetSize.x, p.targetSize.y);
    if (part) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(p.viewport.x, p.viewport.y, p.viewport.z, p.viewport.w);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    GLbitfield bits = 0;
    // A solid colour keeps its own alpha, so a render texture can have a see-through background;
    // for a skybox the horizon colour is written opaque. Other modes leave the colour already
    // there, and all but Nothing still clear the depth.
    const color c = p.clear == CameraClearFlags::SolidColor && p.cam ? p.cam->backgroundColor : settings.sky.horizon;
    if (p.clear == CameraClearFlags::Skybox || p.clear == CameraClearFlags::SolidColor) {
        glClearColor(c.r, c.g, c.b, p.clear == CameraClearFlags::SolidColor ? c.a : 1.0f);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (p.clear != CameraClearFlags::Nothing) {
        glDepthMask(GL_TRUE);
        glClearDepthf(1.0f);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (bits) glClear(bits);
}

void Renderer::SkyPass(Pass& p) {
    Impl& m = *_impl;
    const SkySettings& sky = settings.sky;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The sky is tested against the depth of opaque things but writes none, so transparent things
    // drawn later are not hidden by it.
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(m.sky);
    const mat4 inverseVp = p.cam ? glm::inverse(m.viewProjection) : mat4(1.0f);
    glUniformMatrix4fv(m.U(m.sky, "uInverseViewProjection"), 1, GL_FALSE, glm::value_ptr(inverseVp));
    glUniform3fv(m.U(m.sky, "uZenith"), 1, glm::value_ptr(Rgb(sky.zenith)));
    glUniform3fv(m.U(m.sky, "uHorizon"), 1, glm::value_ptr(Rgb(sky.horizon)));
    glUniform3fv(m.U(m.sky, "uGround"), 1, glm::value_ptr(Rgb(sky.ground)));
    // Three vertices without any attribute data; a core profile still demands that some vertex
    // array is bound.
    glBindVertexArray(m.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++m.drawCalls;
    glDepthMask(GL_TRUE);
}

void Renderer::OpaquePass(Pass& p) {
    // Opaque, lit, instanced.
    Impl& m = *_impl;
    const ShadowSettings& sh = settings.shadows;
    const SkySettings& sky = settings.sky;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // The camera shows +X to the right with +Z into the screen, a mirror of GL's own view,
    // so faces wound counter-clockwise seen from outside arrive clockwise on screen.
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glUseProgram(m.lit);
    const LightSettings& light = settings.light;
    // Uniforms stay with the program, so TransparentPass draws its lit meshes with the values set
    // here and must run after this.
    glUniformMatrix4fv(m.U(m.lit, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(m.viewProjection));
    glUniformMatrix4fv(m.U(m.lit, "uLightViewProjection"), 1, GL_FALSE, glm::value_ptr(m.lightViewProjection));
    // lightDir is the way the light travels; the shader gets the way back to it.
    glUniform3fv(m.U(m.lit, "uToLight"), 1, glm::value_ptr(-p.lightDir));
    glUniform3fv(m.U(m.lit, "uLightColor"), 1, glm::value_ptr(Rgb(light.tint) * light.intensity));
    glUniform3fv(m.U(m.lit, "uSkyAmbient"), 1, glm::value_ptr(Rgb(light.skyAmbient) * light.ambientIntensity));
    glUniform3fv(m.U(m.lit, "uGroundAmbient"), 1, glm::value_ptr(Rgb(light.groundAmbient) * light.ambientIntensity));
    glUniform1f(m.U(m.lit, "uShadowStrength"), std::clamp(sh.strength, 0.0f, 1.0f));
    glUniform1f(m.U(m.lit, "uShadowEnabled"), m.shadowsThisFrame ? 1.0f : 0.0f);
    glUniform1f(m.U(m.lit, "uShadowTexel"), m.shadowResolution > 0 ? 1.0f / float(m.shadowResolution) : 0.0f);
    glUniform1f(m.U(m.lit, "uShadowBias"), sh.bias);
    glUniform3fv(m.U(m.lit, "uEye"), 1, glm::value_ptr(p.q->_eye));
    // Fog fades into the same colour as the sky's horizon, so far things melt into it.
    glUniform3fv(m.U(m.lit, "uFogColor"), 1, glm::value_ptr(Rgb(sky.horizon)));
    glUniform2f(m.U(m.lit, "uFog"), sky.fogStart, sky.fogEnd);
    glUniform1i(m.U(m.lit, "uShadowMap"), 1);
    // The shadow map has texture unit 1 to itself. Unit 0 is selected again for the colour
    // textures.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m.shadowsThisFrame ? m.shadowTexture : 0);
    glActiveTexture(GL_TEXTURE0);
    for (const Impl::Run& r : p.opaqueRuns) m.DrawInstanced(r.mesh, r.first, r.count);
}

void Renderer::TransparentPass(Pass& p) {
    // Transparent things, far to near; blob shadows first, they lie on the ground.
    Impl& m = *_impl;
    RenderQueue& q = *p.q;
    // Three kinds of things go into one list, because they can overlap and must be sorted against
    // each other. `index` refers to the queue list that belongs to the kind.
    struct Item {
        float depth;
        int kind;  // 0 lit mesh, 1 world batch run, 2 world canvas
        size_t index;
    };
    std::vector<Item> items;
    items.reserve(q._transparent.size() + q._worldItems.size() + q._worldCanvasCount);
    for (size_t t = 0; t < q._transparent.size(); ++t)
        items.push_back({q.DepthOf(vec3(q._transparent[t].model[3])), 0, t});
    // The huge depth puts blob shadows at the front of the far-to-near order. The sort is stable,
    // so equal depths keep their order of insertion.
    for (size_t w = 0; w < q._worldItems.size(); ++w)
        items.push_back({q._worldItems[w].blob ? 1e9f : q._worldItems[w].depth, 1, w});
    for (size_t c = 0; c < q._worldCanvasCount; ++c) items.push_back({q._worldCanvases[c].depth, 2, c});
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
    glEnable(GL_DEPTH_TEST);
    glFrontFace(GL_CW);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent things are still hidden by opaque ones but do not write depth, or they would cut
    // holes into others drawn later.
    glDepthMask(GL_FALSE);
    for (const Item& it : items) {
        if (it.kind == 0) {
            glEnable(GL_CULL_FACE);
            // DrawUnlit switches the program, so it is selected again for each mesh. Instances are
            // drawn singly, as joining them by mesh would break the depth order.
            glUseProgram(m.lit);
            m.DrawInstanced(q._transparent[it.index].mesh, p.transparentBase + it.index, 1);
        } else if (it.kind == 1) {
            const auto& w = q._worldItems[it.index];
            glDisable(GL_CULL_FACE);
            if (w.blob) {
                glEnable(GL_POLYGON_OFFSET_FILL);
                // Negative values pull the blob towards the camera, so it does not flicker against
                // the ground it lies on.
                glPolygonOffset(-1.0f, -4.0f);
            }
            m.DrawUnlit(q._world, w.segmentBegin, w.segmentEnd, m.viewProjection, _white.get());
            if (w.blob) glDisable(GL_POLYGON_OFFSET_FILL);
        } else {
            const auto& c = q._worldCanvases[it.index];
            glDisable(GL_CULL_FACE);
            const UnlitBatch& b = c.canvas->batch();
            // The batch is in the canvas's own coordinates; the model matrix places it in the
            // world. Its gpuBase comes from UploadWorldBatches.
            m.DrawUnlit(b, 0, b.segments.size(), m.viewProjection * c.model, _white.get());
        }
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void Renderer::ScreenPass() {
    // The screen-space interface, in logical px, over every camera.
    Impl& m = *_impl;
    UnlitBatch& screen = _queue->_screen.batch();
    // Replaces the world's vertices in the shared buffer, so this has to come after the last
    // camera of the frame.
    m.unlitData.clear();
    m.Place(screen);
    m.UploadUnlit();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, m.drawable.x, m.drawable.y);
    glDisable(GL_SCISSOR_TEST);
    glFrontFace(GL_CCW);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // The bottom is given as the height and the top as 0, which puts (0, 0) in the top left corner
    // with y running down.
    const mat4 ortho = glm::orthoRH_NO(0.0f, m.logical.x, m.logical.y, 0.0f, -1.0f, 1.0f);
    m.DrawUnlit(screen, 0, screen.segments.size(), ortho, _white.get());
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Creates the target if needed, so a render texture can be used before a camera has drawn into it.
// Do not keep the pointer: it dies when the texture's size changes or its asset goes. Null before
// Init or without a target.
const Texture* Renderer::TextureOf(const std::shared_ptr<RenderTexture>& target) {
    Impl::Target* t = _impl->TargetFor(target);
    return t ? t->color.get() : nullptr;
}

// Reads the window's framebuffer, so call it after EndFrame and before the buffers are swapped.
// Width and height are set even on failure, while `rgba` changes only on success.
bool Renderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    const Impl& m = *_impl;
    width = m.drawable.x;
    height = m.drawable.y;
    std::vector<uint8_t> raw(size_t(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) return false;
    rgba.resize(raw.size());
    const size_t row = size_t(width) * 4;
    // GL returns the bottom row first, images want the top one: with 600 rows, output row 0 comes
    // from raw row 599.
    for (int y = 0; y < height; ++y)
        std::copy_n(raw.data() + size_t(height - 1 - y) * row, row, rgba.data() + size_t(y) * row);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window is opaque
    return true;
}

bool Renderer::SaveScreenshot(const std::string& path, std::string& error) const {
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    if (!ReadPixels(pixels, w, h)) {
        error = "could not read the frame back";
        return false;
    }
    if (!stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4)) {
        error = "could not write \"" + path + "\"";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

RenderQueue::RenderQueue(Renderer& renderer) : _renderer(&renderer), _screen(&_resources, 1.0f) {}

// Forgets the last recording but keeps the memory. The camera's position and axes are copied now,
// so billboards and depths use the pose at this moment, while the view-projection is read when the
// world is drawn; do not move the camera in between. Without a camera the old axes remain, and the
// draws that rely on them return early.
void RenderQueue::Reset(const Camera* camera, float pixelScale) {
    _camera = camera;
    if (camera) {
        const Transform& t = camera->transform();
        _eye = t.position();
        _forward = t.forward();
        _right = t.right();
        _up = t.up();
    }
    _opaque.clear();
    _transparent.clear();
    _sunShadows = true;
    _world.Clear();
    _worldItems.clear();
    for (size_t i = 0; i < _worldCanvasCount; ++i) _worldCanvases[i].canvas->Clear();
    _worldCanvasCount = 0;
    _screen.Clear();
    _screen.SetPixelScale(pixelScale);
}

// Distance along the view direction, not to the eye: with the eye at the origin looking along +Z,
// (3, 0, 4) has depth 4, not 5. Negative behind the camera.
float RenderQueue::DepthOf(const vec3& world) const { return glm::dot(world - _eye, _forward); }

void RenderQueue::DrawMesh(const Mesh* mesh, const mat4& model, const color& albedo, const color& emission,
                           bool castShadows, bool transparent) {
    if (!mesh || albedo.a <= 0.0f) return;
    // Any visible see-through goes to the sorted list, even if the caller said opaque. Such meshes
    // cast no shadow, whatever was asked.
    transparent |= albedo.a < 0.999f;
    (transparent ? _transparent : _opaque).push_back({mesh, model, albedo, emission, castShadows && !transparent});
}

// Adds a quad that faces the camera by using its right and up axes, turned by the rotation. The
// caller must have pushed the segment it belongs to. The lower corners take uv.w, as v runs down
// the image.
void RenderQueue::Billboard(const vec3& center, float width, float height, float rotationDegrees, const vec4& uv,
                            uint32_t rgba) {
    const float a = glm::radians(rotationDegrees);
    const vec3 r = (_right * std::cos(a) + _up * std::sin(a)) * (width * 0.5f);
    const vec3 u = (_up * std::cos(a) - _right * std::sin(a)) * (height * 0.5f);
    _world.Quad({center - r - u, {uv.x, uv.w}, rgba}, {center + r - u, {uv.z, uv.w}, rgba},
                {center + r + u, {uv.z, uv.y}, rgba}, {center - r + u, {uv.x, uv.y}, rgba});
}

void RenderQueue::DrawBlobShadow(const vec3& groundPoint, float radius, float opacity) {
    // Blob shadows stand in for the shadow map, so they are skipped in the other modes and callers
    // need not check.
    if (_renderer->settings.shadows.mode != ShadowMode::Blob || !_camera || radius <= 0.0f) return;
    const size_t begin = _world.segments.size();
    _world.segments.push_back({_renderer->softDot(), BlendMode::Alpha, _world.vertices.size(), 0});
    const uint32_t c = PackColor({0.05f, 0.07f, 0.1f, std::clamp(opacity, 0.0f, 1.0f)});
    // Lifted by 0.01 from the ground, on top of the depth offset in TransparentPass. The quad is
    // level and does not follow slopes.
    const vec3 p = groundPoint + vec3(0, 0.01f, 0);
    const vec3 x{radius, 0, 0}, z{0, 0, radius};
    _world.Quad({p - x - z, {0, 0}, c}, {p - x + z, {0, 1}, c}, {p + x + z, {1, 1}, c}, {p + x - z, {1, 0}, c});
    _worldItems.push_back({begin, _world.segments.size(), DepthOf(groundPoint), true});
}

void RenderQueue::DrawParticles(std::span<const Particle> particles, const Texture* texture, BlendMode blend) {
    if (!_camera || particles.empty()) return;
    const size_t begin = _world.segments.size();
    // One segment for the whole system makes it a single draw call. Null gives the soft dot.
    _world.segments.push_back({texture ? texture : _renderer->softDot(), blend, _world.vertices.size(), 0});
    // Far to near within the system, so soft particles layer right.
    std::vector<size_t> order(particles.size());
    // Sorts indices, since the particles belong to the caller and are read-only here.
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return DepthOf(particles[a].position) > DepthOf(particles[b].position); });
    vec3 sum{0.0f};
    for (size_t i : order) {
        const Particle& p = particles[i];
        Billboard(p.position, p.size, p.size, p.rotation, {0, 0, 1, 1}, PackColor(p.tint));
        sum += p.position;
    }
    // The system is sorted against other things as a whole, by the mean position of its particles,
    // so two overlapping systems do not interleave.
    _worldItems.push_back({begin, _world.segments.size(), DepthOf(sum / float(particles.size())), false});
}

void RenderQueue::DrawLine(std::span<const vec3> points, float startWidth, float endWidth, const color& startColor,
                           const color& endColor, bool loop, BlendMode blend) {
    const size_t n = points.size();
    if (!_camera || n < 2) return;
    const size_t begin = _world.segments.size();
    _world.segments.push_back({_renderer->white(), blend, _world.vertices.size(), 0});
    // Distance from the start to each point, with one more entry for the way back to the first. A
    // closed square of side 1 gives 0, 1, 2, 3, 4; its third corner is at t = 0.5, halfway between
    // the start and end width and colour.
    std::vector<float> along(n + 1, 0.0f);
    for (size_t i = 1; i < n; ++i) along[i] = along[i - 1] + glm::length(points[i] - points[i - 1]);
    along[n] = along[n - 1] + (loop ? glm::length(points[0] - points[n - 1]) : 0.0f);
    // The lower limit avoids a division by zero when all points coincide.
    const float total = std::max(loop ? along[n] : along[n - 1], 1e-6f);
    const size_t count = loop ? n + 1 : n;
    auto pointAt = [&](size_t i) { return points[i % n]; };
    std::vector<vec3> left(count), right(count);
    std::vector<uint32_t> colors(count);
    for (size_t i = 0; i < count; ++i) {
        const vec3 p = pointAt(i);
        // The direction at a point runs from its predecessor to its successor. A loop visits its
        // first point twice with the same neighbours, so both ends of the ribbon point the same
        // way; an open end uses itself in place of the missing neighbour.
        const vec3 prev = (i > 0) ? pointAt(i - 1) : (loop ? points[n - 1] : p);
        const vec3 next = (i + 1 < count) ? pointAt(i + 1) : (loop ? points[1 % n] : p);
        vec3 tangent = next - prev;
        if (glm::dot(tangent, tangent) < 1e-12f) tangent = _right;
        // At right angles to both the line and the view, so the ribbon turns its flat side to the
        // camera. When the line runs straight at the eye this product vanishes and the camera's up
        // axis is used.
        vec3 side = glm::cross(glm::normalize(tangent), _eye - p);
        if (glm::dot(side, side) < 1e-12f) side = _up;
        const float t = along[i] / total;
        const float width = startWidth + (endWidth - startWidth) * t;
        side = glm::normalize(side) * (width * 0.5f);
        left[i] = p - side;
        right[i] = p + side;
        colors[i] = PackColor(Lerp(startColor, endColor, t));
    }
    vec3 sum{0.0f};
    // Neighbouring quads share their edge points, so bends show no gaps.
    for (size_t i = 0; i + 1 < count; ++i) {
        _world.Quad({left[i], {0, 0}, colors[i]}, {right[i], {1, 0}, colors[i]}, {right[i + 1], {1, 1}, colors[i + 1]},
                    {left[i + 1], {0, 1}, colors[i + 1]});
        sum += pointAt(i);
    }
    _worldItems.push_back({begin, _world.segments.size(), DepthOf(sum / float(count - 1)), false});
}

void RenderQueue::DrawSprite(const Sprite& sprite, const mat4& model, const color& tint, bool billboard,
                             BlendMode blend) {
    if (!_camera || tint.a <= 0.0f) return;
    const size_t begin = _world.segments.size();
    _world.segments.push_back({sprite.texture ? sprite.texture : _renderer->white(), blend, _world.vertices.size(), 0});
    const uint32_t c = PackColor(tint);
    const vec3 center = vec3(model[3]);
    const vec4& uv = sprite.uv;
    // A billboard takes its place and size from the matrix and ignores its rotation: columns of
    // length 2 and 3 give a sprite 2 wide and 3 tall. Otherwise the unit square is transformed by
    // the full matrix.
    if (billboard) {
        Billboard(center, glm::length(vec3(model[0])), glm::length(vec3(model[1])), 0.0f, uv, c);
    } else {
        auto at = [&](float x, float y) { return vec3(model * vec4(x, y, 0, 1)); };
        _world.Quad({at(-0.5f, -0.5f), {uv.x, uv.w}, c}, {at(0.5f, -0.5f), {uv.z, uv.w}, c},
                    {at(0.5f, 0.5f), {uv.z, uv.y}, c}, {at(-0.5f, 0.5f), {uv.x, uv.y}, c});
    }
    _worldItems.push_back({begin, _world.segments.size(), DepthOf(center), false});
}

// Hands out a cleared canvas from a pool that grows when its canvases are all in use. The canvas
// sits behind a unique_ptr, so the reference stays good when the pool grows, but after the next
// Reset the same canvas may be given to someone else.
Canvas2D& RenderQueue::WorldCanvas(const mat4& canvasToWorld, float pixelScale) {
    if (_worldCanvasCount == _worldCanvases.size())
        _worldCanvases.push_back({std::make_unique<Canvas2D>(&_resources, pixelScale), mat4(1.0f), 0.0f});
    WorldCanvasItem& item = _worldCanvases[_worldCanvasCount++];
    item.canvas->Clear();
    item.canvas->SetPixelScale(pixelScale);
    item.model = canvasToWorld;
    // The canvas is sorted by its origin, not by its nearest corner.
    item.depth = DepthOf(vec3(canvasToWorld[3]));
    return *item.canvas;
}

}  // namespace eng::gfx
