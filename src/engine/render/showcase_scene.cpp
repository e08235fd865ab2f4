#include "render/showcase_scene.h"

#include <cmath>
#include <cstdio>
#include <deque>

#include "camera/camera.h"
#include "camera/camera_brain.h"
#include "camera/framing_transposer.h"
#include "camera/virtual_camera.h"
#include "core/screen.h"
#include "core/time.h"
#include "render/drawable.h"
#include "scene/game_object.h"
#include "scene/scene.h"

namespace eng::gfx {

namespace {

// A lit primitive (or a mesh of its own) drawn with its transform.
class ShowcaseShape : public Drawable {
public:
    PrimitiveKind kind = PrimitiveKind::Box;
    const MeshData* customMesh = nullptr;  // built once, uploaded on first draw
    color albedo = color::white();
    color emission = color::black();
    bool castShadows = true;
    float blobRadius = 0.0f;  // a blob shadow under it when the renderer uses them

    void Draw(RenderQueue& q) override {
        const Mesh* mesh = nullptr;
        if (customMesh) {
            if (!_uploaded || _uploadedFor != &q.renderer()) {
                _uploaded = q.renderer().CreateMesh(*customMesh);
                _uploadedFor = &q.renderer();
            }
            mesh = _uploaded;
        } else {
            mesh = q.renderer().Primitive(kind);
        }
        q.DrawMesh(mesh, transform().localToWorldMatrix(), albedo, emission, castShadows);
        if (blobRadius > 0.0f) {
            vec3 p = transform().position();
            p.y = 0.02f;
            q.DrawBlobShadow(p, blobRadius);
        }
    }

private:
    const Mesh* _uploaded = nullptr;
    const Renderer* _uploadedFor = nullptr;
};

// Hops about a small circle, turned mostly towards the camera so its face shows.
class Walker : public Component {
public:
    float radius = 1.2f, speed = 0.5f, bob = 0.12f;
    vec3 centre{0.0f};
    void Update() override {
        _angle += speed * Time::deltaTime;
        const vec3 p = centre + vec3(std::cos(_angle) * radius, 0, std::sin(_angle) * radius);
        transform().SetPosition(p + vec3(0, std::abs(std::sin(float(Time::time) * 5.0f)) * bob, 0));
        transform().SetEulerAngles({0, 180.0f + 30.0f * std::sin(_angle * 1.7f), 0});
    }

private:
    float _angle = 0.0f;
};

class Orbiter : public Component {
public:
    float radius = 1.4f, speed = 2.2f, height = 1.6f;
    bool animate = true;
    void Update() override {
        if (!animate) return;
        _angle += speed * Time::deltaTime;
        transform().SetLocalPosition({std::cos(_angle) * radius, height + 0.3f * std::sin(_angle * 2.0f), std::sin(_angle) * radius});
    }

private:
    float _angle = 0.0f;
};

// The trail of its object's recent positions.
class TrailDrawable : public Drawable {
public:
    float lifetime = 0.6f;
    color head{1.0f, 0.95f, 0.55f, 0.9f}, tail{1.0f, 0.55f, 0.85f, 0.0f};
    void LateUpdate() override {
        _points.push_front({transform().position(), float(Time::time)});
        while (!_points.empty() && float(Time::time) - _points.back().time > lifetime) _points.pop_back();
    }
    void Draw(RenderQueue& q) override {
        std::vector<vec3> p;
        for (const auto& s : _points) p.push_back(s.position);
        q.DrawLine(p, 0.28f, 0.02f, head, tail, false, BlendMode::Additive);
    }

private:
    struct Sample {
        vec3 position;
        float time;
    };
    std::deque<Sample> _points;
};

// A closed rope around the merge board.
class FenceDrawable : public Drawable {
public:
    std::vector<vec3> points;
    void Draw(RenderQueue& q) override {
        q.DrawLine(points, 0.06f, 0.06f, {1, 1, 1, 0.85f}, {1, 1, 1, 0.85f}, true);
    }
};

// Sparkles rising from a crystal.
class Sparkles : public Drawable {
public:
    bool animate = true;
    void Start() override {
        for (int i = 0; i < 48; ++i) Spawn(float(i) / 48.0f);
    }
    void Update() override {
        if (!animate) return;
        for (auto& p : _particles) {
            p.age += Time::deltaTime / p.life;
            if (p.age >= 1.0f) Respawn(p);
        }
    }
    void Draw(RenderQueue& q) override {
        std::vector<Particle> out;
        const vec3 origin = transform().position();
        for (const auto& p : _particles) {
            const float fade = std::sin(p.age * 3.14159f);
            out.push_back({origin + p.offset + vec3(0, p.age * 2.2f, 0), 0.22f * fade + 0.04f,
                           {1.0f, 0.92f, 0.45f, 0.85f * fade}, p.age * 90.0f});
        }
        q.DrawParticles(out, nullptr, BlendMode::Additive);
    }

private:
    struct P {
        vec3 offset;
        float age, life;
    };
    uint32_t _state = 12345;
    float Next() {  // fixed sequence: the same sparkles on every run
        _state = _state * 1664525u + 1013904223u;
        return float(_state >> 8) / float(1u << 24);
    }
    void Spawn(float age) {
        P p;
        Respawn(p);
        p.age = age;
        _particles.push_back(p);
    }
    void Respawn(P& p) {
        const float a = Next() * 6.2832f, r = 0.2f + Next() * 0.5f;
        p.offset = {std::cos(a) * r, 0.3f, std::sin(a) * r};
        p.age = 0.0f;
        p.life = 1.2f + Next() * 0.8f;
    }
    std::vector<P> _particles;
};

// A reward bubble: a billboarded sprite that bobs.
class Bubble : public Drawable {
public:
    void Draw(RenderQueue& q) override {
        Sprite s;
        s.texture = q.renderer().softDot();
        const float pulse = 1.0f + 0.06f * std::sin(float(Time::time) * 4.0f);
        const mat4 m = glm::scale(glm::translate(mat4(1.0f), transform().position()), vec3(0.9f * pulse));
        q.DrawSprite(s, m, {1.0f, 0.55f, 0.85f, 0.9f}, true);
    }
};

// A name and health bar that floats over its object and faces the camera.
class Badge : public Drawable {
public:
    std::string label;
    float health = 0.7f;
    void Draw(RenderQueue& q) override {
        const Camera* cam = q.camera();
        if (!cam) return;
        // 100 canvas units per world unit, centred over the object, turned like the camera.
        const vec3 at = transform().position() + vec3(0, 1.55f, 0);
        mat4 m = glm::translate(mat4(1.0f), at) * glm::mat4_cast(cam->transform().rotation());
        m = glm::scale(m, vec3(0.01f, -0.01f, 0.01f));  // canvas y runs down the screen
        m = glm::translate(m, vec3(-90.0f, -30.0f, 0.0f));
        Canvas2D& c = q.WorldCanvas(m, 3.0f);
        c.DrawPanel({0, 0, 180, 60}, {0.10f, 0.12f, 0.20f, 0.78f}, 16);
        TextStyle t;
        t.size = 22;
        t.bold = true;
        t.align = TextAlign::Center;
        t.wrap = false;
        c.DrawText(label, {0, 4, 180, 28}, t);
        c.DrawPanel({14, 36, 152, 14}, {0.05f, 0.05f, 0.08f, 0.9f}, 7);
        ImageStyle bar;
        bar.type = ImageType::Filled;
        bar.fillMethod = FillMethod::Horizontal;
        bar.fillAmount = health;
        bar.tint = {0.35f, 0.92f, 0.38f, 1.0f};
        c.DrawImage({16, 38, 148, 10}, bar);
    }
};

// The screen-space interface: currencies, an egg timer and the Go button.
class Hud : public Drawable {
public:
    bool animate = true;
    void Draw(RenderQueue& q) override {
        Canvas2D& c = q.ScreenCanvas();
        const float w = float(Screen::width), h = float(Screen::height);
        const color panel{0.12f, 0.16f, 0.30f, 0.82f};
        TextStyle t;
        t.size = 24;
        t.bold = true;
        t.verticalAlign = TextVerticalAlign::Middle;
        t.wrap = false;

        // Currencies.
        c.DrawPanel({14, 54, 150, 46}, panel, 23);
        ImageStyle coin;
        coin.sprite.texture = q.renderer().softDot();
        coin.tint = {1.0f, 0.80f, 0.18f, 1.0f};
        c.DrawPanel({20, 60, 34, 34}, {1.0f, 0.80f, 0.18f, 1.0f}, 17);
        c.DrawText("1 250", {62, 54, 96, 46}, t);
        c.DrawPanel({176, 54, 130, 46}, panel, 23);
        c.DrawPanel({182, 60, 34, 34}, {0.45f, 0.85f, 1.0f, 1.0f}, 8);
        c.DrawText("42", {224, 54, 80, 46}, t);

        // Egg timer: a radial fill over a dark disc.
        const float fill = animate ? std::fmod(float(Time::time) * 0.1f, 1.0f) : 0.65f;
        const vec4 dial{w - 104, 44, 84, 84};
        c.DrawPanel(dial, panel, 42);
        ImageStyle ring;
        ring.type = ImageType::Filled;
        ring.fillMethod = FillMethod::Radial360;
        ring.fillOrigin = 2;
        ring.fillAmount = fill;
        ring.sprite.texture = q.renderer().softDot();
        ring.tint = {0.55f, 1.0f, 0.55f, 1.0f};
        c.DrawImage({dial.x + 6, dial.y + 6, 72, 72}, ring);
        TextStyle small = t;
        small.size = 15;
        small.align = TextAlign::Center;
        c.DrawText("Œufs", {dial.x, dial.y + dial.w + 2, dial.z, 22}, small);

        // The Go button.
        const vec4 button{w * 0.5f - 130, h - 150, 260, 84};
        c.DrawPanel({button.x, button.y + 6, button.z, button.w}, {0.75f, 0.38f, 0.08f, 1.0f}, 30);
        c.DrawPanel(button, kShowcaseButton, 30);
        TextStyle go = t;
        go.size = 38;
        go.align = TextAlign::Center;
        c.DrawText("Explorer !", button, go);
        TextStyle note;
        note.size = 18;
        note.align = TextAlign::Center;
        note.tint = {1, 1, 1, 0.95f};
        c.DrawText("Équipe prête — à l'aventure, Gaëlle !", {0, h - 52, w, 30}, note);
    }
};

ShowcaseShape& Shape(Scene& scene, const char* name, PrimitiveKind kind, const color& albedo, vec3 position,
                     vec3 scale = vec3(1.0f), Transform* parent = nullptr, vec3 euler = vec3(0.0f)) {
    GameObject& g = scene.CreateObject(name, parent);
    g.transform().SetLocalPosition(position);
    g.transform().SetLocalScale(scale);
    g.transform().SetLocalEulerAngles(euler);
    auto& s = g.AddComponent<ShowcaseShape>();
    s.kind = kind;
    s.albedo = albedo;
    return s;
}

GameObject& Monster(Scene& scene, const char* name, const color& body, vec3 position, float size) {
    GameObject& root = scene.CreateObject(name);
    root.transform().SetPosition(position);
    root.transform().SetLocalScale(vec3(size));
    Transform* t = &root.transform();
    Shape(scene, "Body", PrimitiveKind::Sphere, body, {0, 0.55f, 0}, {1.1f, 1.0f, 1.0f}, t).blobRadius = 0.8f * size;
    Shape(scene, "Belly", PrimitiveKind::Sphere, {1.0f, 0.93f, 0.82f, 1}, {0, 0.45f, 0.22f}, {0.7f, 0.6f, 0.6f}, t);
    for (float side : {-1.0f, 1.0f}) {
        Shape(scene, "Eye", PrimitiveKind::Sphere, color::white(), {side * 0.2f, 0.75f, 0.4f}, vec3(0.24f), t);
        Shape(scene, "Pupil", PrimitiveKind::Sphere, {0.08f, 0.08f, 0.12f, 1}, {side * 0.2f, 0.76f, 0.5f}, vec3(0.12f), t);
        Shape(scene, "Ear", PrimitiveKind::Cone, body * 0.85f + color(0, 0, 0, 0.15f), {side * 0.3f, 1.1f, 0},
              {0.28f, 0.45f, 0.28f}, t, {0, 0, -side * 18.0f});
        Shape(scene, "Foot", PrimitiveKind::Sphere, body * 0.8f + color(0, 0, 0, 0.2f), {side * 0.28f, 0.08f, 0.1f},
              {0.3f, 0.16f, 0.38f}, t);
    }
    return root;
}

void Tree(Scene& scene, vec3 at, float size) {
    GameObject& root = scene.CreateObject("Tree");
    root.transform().SetPosition(at);
    root.transform().SetLocalScale(vec3(size));
    Transform* t = &root.transform();
    Shape(scene, "Trunk", PrimitiveKind::Cylinder, {0.55f, 0.36f, 0.22f, 1}, {0, 0.5f, 0}, {0.3f, 0.5f, 0.3f}, t);
    Shape(scene, "Leaves", PrimitiveKind::Cone, {0.22f, 0.62f, 0.35f, 1}, {0, 1.6f, 0}, {1.5f, 1.6f, 1.5f}, t);
    Shape(scene, "Top", PrimitiveKind::Cone, {0.28f, 0.70f, 0.40f, 1}, {0, 2.4f, 0}, {1.1f, 1.2f, 1.1f}, t);
}

}  // namespace

ShowcaseLandmarks BuildShowcaseScene(Scene& scene, bool animate) {
    ShowcaseLandmarks marks;

    // Ground: gentle hills, flattened where the board stands.
    static const MeshData ground = BuildGroundPatch({60.0f, 40, 0.35f, 4.0f, 7u, true});
    auto& groundShape = Shape(scene, "Ground", PrimitiveKind::Ground, kShowcaseGrass, {0, -0.05f, 0});
    groundShape.customMesh = &ground;
    groundShape.castShadows = false;
    marks.ground = &groundShape.gameObject();

    // The merge board: tiles with a few things on them.
    GameObject& board = scene.CreateObject("Board");
    board.transform().SetPosition({0, 0, 4.5f});
    for (int x = 0; x < 5; ++x)
        for (int z = 0; z < 3; ++z) {
            const bool dark = (x + z) % 2 == 0;
            Shape(scene, "Tile", PrimitiveKind::RoundedBox, dark ? color{0.96f, 0.90f, 0.74f, 1} : color{1.0f, 0.96f, 0.84f, 1},
                  {(float(x) - 2.0f) * 1.25f, 0.1f, (float(z) - 1.0f) * 1.25f}, {1.15f, 0.2f, 1.15f}, &board.transform());
        }
    std::vector<vec3> fence;
    for (vec2 c : {vec2{-3.4f, 3.4f}, vec2{3.4f, 3.4f}, vec2{3.4f, 6.6f}, vec2{-3.4f, 6.6f}})
        fence.push_back({c.x, 0.35f, c.y + 0.0f});
    scene.CreateObject("Fence").AddComponent<FenceDrawable>().points = fence;

    GameObject& blue = Monster(scene, "BlueMonster", kShowcaseBlue, {-2.5f, 0.2f, 4.5f}, 0.8f);
    blue.transform().SetEulerAngles({0, 200, 0});
    marks.blueMonster = &blue;
    GameObject& crystalRoot = scene.CreateObject("Crystal");
    crystalRoot.transform().SetPosition({2.5f, 0.2f, 4.5f});
    auto& crystal = Shape(scene, "Gem", PrimitiveKind::Cone, {1.0f, 0.85f, 0.2f, 1}, {0, 0.5f, 0}, {0.6f, 0.9f, 0.6f},
                          &crystalRoot.transform());
    crystal.emission = {0.45f, 0.35f, 0.02f, 1};
    Shape(scene, "GemBase", PrimitiveKind::Cone, {1.0f, 0.80f, 0.15f, 1}, {0, 0.25f, 0}, {0.6f, -0.4f, 0.6f},
          &crystalRoot.transform())
        .emission = {0.35f, 0.25f, 0.0f, 1};
    crystalRoot.AddComponent<Sparkles>().animate = animate;
    marks.yellowCrystal = &crystalRoot;
    Shape(scene, "Egg", PrimitiveKind::Sphere, {0.98f, 0.96f, 0.92f, 1}, {0, 0.62f, 5.75f}, {0.6f, 0.8f, 0.6f});
    Shape(scene, "EggSpot", PrimitiveKind::Sphere, {0.55f, 0.80f, 0.95f, 1}, {0.12f, 0.72f, 5.5f}, vec3(0.16f));
    GameObject& bubble = scene.CreateObject("Bubble");
    bubble.transform().SetPosition({0, 1.3f, 3.25f});
    bubble.AddComponent<Bubble>();

    // The red monster in front of the board, with its wisp and badge.
    GameObject& red = Monster(scene, "RedMonster", kShowcaseRed, {0, 0, 0}, 1.2f);
    red.transform().SetEulerAngles({0, 180, 0});  // facing the camera
    marks.redMonster = &red;
    if (animate) red.AddComponent<Walker>().centre = {-1.2f, 0, 0};
    red.AddComponent<Badge>().label = "Fennominion";
    GameObject& wisp = scene.CreateObject("Wisp", &red.transform());
    auto& wispShape = Shape(scene, "WispCore", PrimitiveKind::Sphere, {1.0f, 0.95f, 0.7f, 1}, {0, 0, 0}, vec3(0.18f),
                            &wisp.transform());
    wispShape.emission = {0.8f, 0.7f, 0.4f, 1};
    wispShape.castShadows = false;
    wisp.AddComponent<Orbiter>().animate = animate;
    wisp.transform().SetLocalPosition({1.2f, 1.6f, 0});
    wisp.AddComponent<TrailDrawable>();

    // Scenery.
    const vec3 trees[] = {{-6, 0, 9}, {-8.5f, 0, 4}, {7, 0, 8.5f}, {8.5f, 0, 2}, {-7, 0, -3}, {6.5f, 0, -4},
                          {-3.5f, 0, 12}, {4, 0, 13}, {10, 0, 12}, {-11, 0, 11}};
    for (size_t i = 0; i < std::size(trees); ++i) Tree(scene, trees[i], 0.9f + 0.15f * float(i % 3));
    Shape(scene, "Rock", PrimitiveKind::Sphere, {0.62f, 0.62f, 0.68f, 1}, {-4.5f, 0.2f, -1.5f}, {1.3f, 0.7f, 1.0f});
    Shape(scene, "Rock", PrimitiveKind::RoundedBox, {0.55f, 0.56f, 0.62f, 1}, {4.8f, 0.25f, 0.5f}, {0.9f, 0.6f, 0.8f},
          nullptr, {0, 25, 8});
    Shape(scene, "Portal", PrimitiveKind::Torus, {0.62f, 0.40f, 0.92f, 1}, {-5.5f, 1.6f, 7.5f}, vec3(3.2f), nullptr,
          {90, 20, 0})
        .emission = {0.12f, 0.05f, 0.2f, 1};
    Shape(scene, "Stump", PrimitiveKind::Capsule, {0.86f, 0.55f, 0.35f, 1}, {3.8f, 0.45f, -1.8f}, {0.5f, 0.45f, 0.5f});
    for (int i = 0; i < 7; ++i) {
        const float a = float(i) * 2.4f;
        Shape(scene, "Flower", PrimitiveKind::Sphere, i % 2 ? color{1, 0.5f, 0.7f, 1} : color{1, 1, 1, 1},
              {std::cos(a) * (5.0f + float(i) * 0.3f), 0.15f, -2.0f + std::sin(a) * 2.0f}, vec3(0.25f))
            .castShadows = false;
    }
    Shape(scene, "Glass", PrimitiveKind::Box, {0.7f, 0.9f, 1.0f, 0.35f}, {-1.2f, 0.55f, 8.0f}, {0.9f, 0.9f, 0.9f}, nullptr,
          {0, 30, 0});

    // The camera: a brain on the real camera, a framing virtual camera on the red monster.
    GameObject& cam = scene.CreateObject("Main Camera");
    cam.tag = "MainCamera";
    auto& camera = cam.AddComponent<Camera>();
    camera.fieldOfView = 50.0f;
    camera.farClipPlane = 200.0f;
    cam.AddComponent<CameraBrain>();
    marks.camera = &cam;
    GameObject& vcamObject = scene.CreateObject("VcamExplo");
    vcamObject.transform().SetRotation(EulerDegrees({52, 0, 0}));
    auto& vcam = vcamObject.AddComponent<VirtualCamera>();
    vcam.fieldOfView = 50.0f;
    vcam.follow = red;
    auto& body = vcamObject.AddComponent<FramingTransposer>();
    body.cameraDistance = 17.0f;
    body.screenY = 0.56f;
    body.SetDamping({0.6f, 0.6f, 0.6f});

    scene.CreateObject("Hud").AddComponent<Hud>().animate = animate;
    return marks;
}

void AddShowcaseCrowd(Scene& scene, int count) {
    static constexpr PrimitiveKind kinds[] = {PrimitiveKind::RoundedBox, PrimitiveKind::Sphere, PrimitiveKind::Cone,
                                              PrimitiveKind::Capsule};
    static constexpr color colours[] = {{0.98f, 0.55f, 0.35f, 1}, {0.45f, 0.75f, 0.98f, 1}, {0.98f, 0.85f, 0.3f, 1},
                                        {0.7f, 0.5f, 0.95f, 1}};
    const int perRow = 20;
    for (int i = 0; i < count; ++i) {
        const float x = (float(i % perRow) - perRow * 0.5f) * 0.8f, z = -4.0f - float(i / perRow) * 0.8f;
        Shape(scene, "Crowd", kinds[i % 4], colours[(i / 3) % 4], {x, 0.3f, z}, vec3(0.5f));
    }
}

}  // namespace eng::gfx
