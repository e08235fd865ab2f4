/*
 * Fills a scene with demo objects through layers of small helpers. Shape makes one object with a
 * mesh and a fresh material, Monster and Tree group shapes under a scaled root, and Panel and
 * Label build on Widget for the interface. BuildShowcaseScene calls these in turn, adds light,
 * particles, trail and camera, and returns pointers to the landmark objects. Walker, Orbiter and
 * the timer's Tick are attached just when animation is on, while FaceTheCamera is attached either
 * way, because the badge needs it to reach its place.
 */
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
#include "renderdata/light.h"
#include "renderdata/line_renderer.h"
#include "renderdata/material.h"
#include "renderdata/mesh_renderer.h"
#include "renderdata/particle_system.h"
#include "renderdata/render_registry.h"
#include "renderdata/sprite_renderer.h"
#include "renderdata/trail_renderer.h"
#include "scene/game_object.h"
#include "scene/scene.h"
#include "ui/canvas.h"
#include "ui/image.h"
#include "ui/rect_transform.h"
#include "ui/text.h"

namespace eng::gfx {

namespace {

// Mesh shapes at unit size; objects' scales size them, so equal shapes share one mesh.
MeshShape UnitShape(PrimitiveKind kind) {
    // A kind without a case of its own falls through to the unit box, so a new kind still gives a
    // visible mesh.
    switch (kind) {
        case PrimitiveKind::Box: return MeshShape::Box(vec3(1.0f));
        case PrimitiveKind::RoundedBox: {
            MeshShape m = MeshShape::Box(vec3(1.0f));
            m.kind = MeshKind::RoundedBox;
            // The radius belongs to the unit mesh, so the object's scale stretches it too: a tile
            // scaled to 0.2 in y has corners 0.138 wide but 0.024 high.
            m.radius = 0.12f;
            return m;
        }
        case PrimitiveKind::Sphere: {
            MeshShape m = MeshShape::Sphere(0.5f);
            m.segments = 12;
            return m;
        }
        case PrimitiveKind::Capsule: return MeshShape::Round(MeshKind::Capsule, 0.5f, 2.0f);
        case PrimitiveKind::Cylinder: return MeshShape::Round(MeshKind::Cylinder, 0.5f, 2.0f);
        case PrimitiveKind::Cone: return MeshShape::Round(MeshKind::Cone, 0.5f, 1.0f);
        case PrimitiveKind::Torus: {
            MeshShape m = MeshShape::Round(MeshKind::Torus, 0.4f, 1.0f);
            m.tubeRadius = 0.15f;
            return m;
        }
        default: return MeshShape::Box(vec3(1.0f));
    }
}

// Makes a new material on each call, so recolouring one shape leaves the others alone. The
// emission keyword stays off for black.
std::shared_ptr<Material> Paint(const color& c, const color& emission = color::black()) {
    auto m = std::make_shared<Material>("Showcase");
    m->SetColor(c);
    if (emission != color::black()) {
        m->EnableKeyword(kEmissionKeyword);
        m->SetColor(shader_property::kEmissionColor, emission);
    }
    return m;
}

// The position, scale and angles are local, so with a parent they are multiplied by its scale, and
// without one they are world values. The returned renderer lets the caller swap the material or
// turn shadows off afterwards.
MeshRenderer& Shape(Scene& scene, const char* name, PrimitiveKind kind, const color& albedo, vec3 position,
                    vec3 scale = vec3(1.0f), Transform* parent = nullptr, vec3 euler = vec3(0.0f)) {
    GameObject& g = scene.CreateObject(name, parent);
    g.transform().SetLocalPosition(position);
    g.transform().SetLocalScale(scale);
    g.transform().SetLocalEulerAngles(euler);
    auto& r = g.AddComponent<MeshRenderer>();
    r.mesh = UnitShape(kind);
    r.SetSharedMaterial(Paint(albedo));
    return r;
}

// Hops about a small circle, turned mostly towards the camera so its face shows.
class Walker : public Component {
public:
    // Radius and bob are in world units and speed is in radians per second: at 0.5 a lap takes
    // about 12.6 seconds.
    float radius = 1.2f, speed = 0.5f, bob = 0.12f;
    vec3 centre{0.0f};
    void Update() override {
        _angle += speed * Time::deltaTime;
        const vec3 p = centre + vec3(std::cos(_angle) * radius, 0, std::sin(_angle) * radius);
        // The absolute value folds the sine into hops that never dip below the path, one every pi
        // / 5, or about 0.63 seconds.
        transform().SetPosition(p + vec3(0, std::abs(std::sin(float(Time::time) * 5.0f)) * bob, 0));
        // The yaw swings between 150 and 210 degrees. The factor 1.7 keeps the swing out of step
        // with the lap, so the turn differs from one lap to the next.
        transform().SetEulerAngles({0, 180.0f + 30.0f * std::sin(_angle * 1.7f), 0});
    }

private:
    float _angle = 0.0f;
};

// Circles its parent in local space, so it follows the parent's movement and is scaled by it:
// under a parent of size 1.2 the radius 1.4 becomes 1.68 world units. The height swings 0.3 either
// way, twice a lap.
class Orbiter : public Component {
public:
    float radius = 1.4f, speed = 2.2f, height = 1.6f;
    void Update() override {
        _angle += speed * Time::deltaTime;
        transform().SetLocalPosition(
            {std::cos(_angle) * radius, height + 0.3f * std::sin(_angle * 2.0f), std::sin(_angle) * radius});
    }

private:
    float _angle = 0.0f;
};

// Turns its object like the main camera, so a flat sprite or panel faces the screen.
class FaceTheCamera : public Component {
public:
    // An offset along the world axes, so the target's own turn and scale do not affect it.
    vec3 above{0.0f};
    // Optional: without a target the object keeps its position and just turns, as the bubble does.
    Ref<GameObject> target;
    // Walker moves its monster in Update, so following in LateUpdate picks up the position of the
    // same frame.
    void LateUpdate() override {
        if (target) transform().SetPosition(target->transform().position() + above);
        // Copies the camera's rotation instead of aiming at the camera, which keeps the panel
        // parallel to the screen even near the edge of the view.
        if (Camera* cam = Camera::main()) transform().SetRotation(cam->transform().rotation());
    }
};

// The root's origin is the point on the ground between the feet: a foot has its centre at 0.08 and
// a half height of 0.5 * 0.16 = 0.08, so its sole is at 0. The face looks along +z, so a yaw of
// 180 turns it towards -z. Parts are placed in local units and the root's scale gives the size.
GameObject& Monster(Scene& scene, const char* name, const color& body, vec3 position, float size) {
    GameObject& root = scene.CreateObject(name);
    root.tag = "Monster";
    root.transform().SetPosition(position);
    root.transform().SetLocalScale(vec3(size));
    Transform* t = &root.transform();
    Shape(scene, "Body", PrimitiveKind::Sphere, body, {0, 0.55f, 0}, {1.1f, 1.0f, 1.0f}, t);
    Shape(scene, "Belly", PrimitiveKind::Sphere, {1.0f, 0.93f, 0.82f, 1}, {0, 0.45f, 0.22f}, {0.7f, 0.6f, 0.6f}, t);
    // The side mirrors the x position of the paired parts and the roll of the ears.
    for (float side : {-1.0f, 1.0f}) {
        Shape(scene, "Eye", PrimitiveKind::Sphere, color::white(), {side * 0.2f, 0.75f, 0.4f}, vec3(0.24f), t);
        // The eye reaches z = 0.4 + 0.12 = 0.52 and the pupil 0.5 + 0.06 = 0.56, so the pupil
        // stands out of the white instead of being buried in it.
        Shape(scene, "Pupil", PrimitiveKind::Sphere, {0.08f, 0.08f, 0.12f, 1}, {side * 0.2f, 0.76f, 0.5f}, vec3(0.12f),
              t);
        // Darkening by a factor lowers alpha as well, so the added colour restores it: 0.85 + 0.15
        // = 1. The feet do the same with 0.8 and 0.2.
        Shape(scene, "Ear", PrimitiveKind::Cone, body * 0.85f + color(0, 0, 0, 0.15f), {side * 0.3f, 1.1f, 0},
              {0.28f, 0.45f, 0.28f}, t, {0, 0, -side * 18.0f});
        Shape(scene, "Foot", PrimitiveKind::Sphere, body * 0.8f + color(0, 0, 0, 0.2f), {side * 0.28f, 0.08f, 0.1f},
              {0.3f, 0.16f, 0.38f}, t);
    }
    return root;
}

// The parts are laid out once in local units, and the root's uniform scale resizes the whole tree
// without opening gaps between them.
void Tree(Scene& scene, vec3 at, float size) {
    GameObject& root = scene.CreateObject("Tree");
    root.transform().SetPosition(at);
    root.transform().SetLocalScale(vec3(size));
    Transform* t = &root.transform();
    Shape(scene, "Trunk", PrimitiveKind::Cylinder, {0.55f, 0.36f, 0.22f, 1}, {0, 0.5f, 0}, {0.3f, 0.5f, 0.3f}, t);
    Shape(scene, "Leaves", PrimitiveKind::Cone, {0.22f, 0.62f, 0.35f, 1}, {0, 1.6f, 0}, {1.5f, 1.6f, 1.5f}, t);
    Shape(scene, "Top", PrimitiveKind::Cone, {0.28f, 0.70f, 0.40f, 1}, {0, 2.4f, 0}, {1.1f, 1.2f, 1.1f}, t);
}

// Holds a texture path and no pixels. A zero border leaves nothing to slice. The eng:: prefix
// matters because eng::gfx has a Sprite of its own.
SpriteRef Builtin(const char* texture, vec2 size, vec4 border = vec4(0.0f)) {
    auto s = std::make_shared<eng::Sprite>();
    s->name = texture;
    s->texture = texture;
    s->size = size;
    s->border = border;
    return s;
}

// A widget at (x, y, w, h) of its parent, anchored by `anchor` (0..1 of the parent, y down).
RectTransform& Widget(Scene& scene, const char* name, Transform& parent, vec4 rect, vec2 anchor = {0, 0}) {
    GameObject& g = scene.CreateObject(name, &parent);
    g.layer = 5;
    auto& rt = g.AddComponent<RectTransform>();
    // Both anchors at one point make sizeDelta the plain size of the widget rather than a
    // difference from its parent's size. With anchor (1, 0), x = -104 and width 84, the widget
    // runs from 104 to 20 units left of the parent's right edge.
    rt.anchorMin = rt.anchorMax = anchor;
    // The pivot is the top left corner, so the rect's x and y place that corner and not the
    // centre.
    rt.pivot = {0, 0};
    rt.anchoredPosition = {rect.x, rect.y};
    rt.sizeDelta = {rect.z, rect.w};
    return rt;
}

// The sprite's size is chosen so that its border covers the corner part of the texture: for radius
// 23 it is 128 * 23 / 48 = 61.3, and 23 / 61.3 equals 48 / 128. A radius of half the height gives
// round ends, and on a square a full disc.
Image& Panel(Scene& scene, const char* name, Transform& parent, vec4 rect, const color& tint, float radius,
             vec2 anchor = {0, 0}) {
    RectTransform& rt = Widget(scene, name, parent, rect, anchor);
    auto& image = rt.gameObject().AddComponent<Image>();
    image.type = eng::ImageType::Sliced;
    // The built-in panel has 48-texel corners over 128 texels; its border in px sets the radius.
    image.sprite = Builtin("builtin/rounded_panel", vec2(128.0f * radius / 48.0f), vec4(radius));
    image.SetColor(tint);
    image.raycastTarget = false;
    return image;
}

// The base colour is white; colour tags inside the text can change parts of it. A caller's rect is
// the box the text is aligned in, so sharing a panel's rect centres the text on that panel.
Text& Label(Scene& scene, const char* name, Transform& parent, vec4 rect, const std::string& text, float size,
            TextAnchor alignment = TextAnchor::MiddleCenter, vec2 anchor = {0, 0}) {
    RectTransform& rt = Widget(scene, name, parent, rect, anchor);
    auto& label = rt.gameObject().AddComponent<Text>();
    label.SetText(text);
    label.fontSize = size;
    label.alignment = alignment;
    label.SetColor(color::white());
    label.raycastTarget = false;
    return label;
}

// Lays out the counters, the timer and the button under one canvas. Backgrounds are created before
// what lies on them, so keep that order when adding widgets.
void BuildHud(Scene& scene, bool animate) {
    GameObject& root = scene.CreateObject("Hud");
    root.layer = 5;
    root.AddComponent<Canvas>();
    Transform& t = root.transform();
    const color panel{0.12f, 0.16f, 0.30f, 0.82f};
    Panel(scene, "Gold", t, {14, 54, 150, 46}, panel, 23);
    Panel(scene, "Coin", t, {20, 60, 34, 34}, {1.0f, 0.80f, 0.18f, 1.0f}, 17);
    Label(scene, "GoldAmount", t, {62, 54, 96, 46}, "<b>1 250</b>", 24, TextAnchor::MiddleLeft);
    Panel(scene, "Gems", t, {176, 54, 130, 46}, panel, 23);
    Panel(scene, "Gem", t, {182, 60, 34, 34}, {0.45f, 0.85f, 1.0f, 1.0f}, 8);
    Label(scene, "GemAmount", t, {224, 54, 80, 46}, "<b>42</b>", 24, TextAnchor::MiddleLeft);

    // The egg timer, anchored to the top right: a radial fill over a dark disc.
    Panel(scene, "Dial", t, {-104, 44, 84, 84}, panel, 42, {1, 0});
    RectTransform& ring = Widget(scene, "Timer", t, {-98, 50, 72, 72}, {1, 0});
    auto& fill = ring.gameObject().AddComponent<Image>();
    fill.type = eng::ImageType::Filled;
    fill.fillMethod = eng::FillMethod::Radial360;
    fill.fillOrigin = fill_origin::kRadialTop;
    fill.sprite = Builtin("builtin/soft_dot", {72, 72});
    fill.SetColor({0.55f, 1.0f, 0.55f, 1.0f});
    // Without animation the dial stays at this amount, so the picture does not depend on the time.
    fill.SetFillAmount(0.65f);
    fill.raycastTarget = false;
    if (animate) {
        // The pointer refers to an Image on the same object and is read without a null check, so
        // it has to be set before the first Update.
        struct Tick : Component {
            Image* image = nullptr;
            // The fill grows from 0 to 1 in 10 seconds and then drops back to 0: at 6.5 seconds it
            // is 0.65, and at 12 seconds 0.2.
            void Update() override { image->SetFillAmount(std::fmod(float(Time::time) * 0.1f, 1.0f)); }
        };
        ring.gameObject().AddComponent<Tick>().image = &fill;
    }
    Label(scene, "TimerLabel", t, {-104, 130, 84, 22}, "<b>Œufs</b>", 15, TextAnchor::MiddleCenter, {1, 0});

    // The Go button, anchored to the bottom centre.
    Panel(scene, "GoShade", t, {-130, -144, 260, 84}, {0.75f, 0.38f, 0.08f, 1.0f}, 30, {0.5f, 1});
    Panel(scene, "Go", t, {-130, -150, 260, 84}, kShowcaseButton, 30, {0.5f, 1});
    Label(scene, "GoLabel", t, {-130, -150, 260, 84}, "<b>Explorer !</b>", 38, TextAnchor::MiddleCenter, {0.5f, 1});
    // Half the width to the left of a centred anchor centres the box: -270 with 540. Its lower
    // edge is 52 - 30 = 22 units above the bottom.
    Label(scene, "Note", t, {-270, -52, 540, 30}, "Équipe prête — à l'<i>aventure</i>, <color=#ffd75a>Gaëlle</color> !",
          18, TextAnchor::MiddleCenter, {0.5f, 1});
}

// A name and health bar floating over a monster, facing the camera.
void BuildBadge(Scene& scene, GameObject& over, const std::string& name, float health) {
    // The badge is not a child of the monster, so the monster's scale and hopping turns do not
    // reach it. FaceTheCamera carries it along instead, and until that first runs it stays where
    // it was created.
    GameObject& root = scene.CreateObject("Badge");
    root.layer = 5;
    auto& canvas = root.AddComponent<Canvas>();
    canvas.renderMode = RenderMode::WorldSpace;
    canvas.raycastTarget = false;
    auto& rect = root.AddComponent<RectTransform>();
    // At the scale below, the panel is 1.8 by 0.6 world units.
    rect.sizeDelta = {180, 60};
    root.transform().SetLocalScale(vec3(0.01f));  // 100 canvas units per world unit
    auto& face = root.AddComponent<FaceTheCamera>();
    face.target = over;
    face.above = {0, 1.55f, 0};
    Transform& t = root.transform();
    // The canvas rect is centred on the object: (-90, -30) is its top left.
    Panel(scene, "Back", t, {-90, -30, 180, 60}, {0.10f, 0.12f, 0.20f, 0.78f}, 16, {0.5f, 0.5f});
    Label(scene, "Name", t, {-90, -26, 180, 28}, "<b>" + name + "</b>", 22, TextAnchor::MiddleCenter, {0.5f, 0.5f});
    Panel(scene, "BarBack", t, {-76, 6, 152, 14}, {0.05f, 0.05f, 0.08f, 0.9f}, 7, {0.5f, 0.5f});
    // Inset by 2 units on each side of its backing, which leaves a dark rim around the bar.
    RectTransform& bar = Widget(scene, "Bar", t, {-74, 8, 148, 10}, {0.5f, 0.5f});
    auto& fill = bar.gameObject().AddComponent<Image>();
    fill.type = eng::ImageType::Filled;
    fill.fillMethod = eng::FillMethod::Horizontal;
    // Health is a fraction from 0 to 1: 0.7 fills 103.6 of the 148 units.
    fill.SetFillAmount(health);
    fill.SetColor({0.35f, 0.92f, 0.38f, 1.0f});
    fill.raycastTarget = false;
}

}  // namespace

// The returned pointers refer to objects created through the scene, so they must not be deleted by
// the caller or used after those objects are gone.
ShowcaseLandmarks BuildShowcaseScene(Scene& scene, bool animate) {
    ShowcaseLandmarks marks;

    GameObject& sun = scene.CreateObject("Sun");
    // A directional light shines along its forward vector, so this one points down, towards -x and
    // +z.
    sun.transform().SetRotation(LookRotation(glm::normalize(vec3(-0.45f, -1.0f, 0.35f))));
    sun.AddComponent<Light>().color = {1.0f, 0.96f, 0.88f, 1.0f};
    sun.GetComponent<Light>()->intensity = 0.85f;
    scene.GetSystem<RenderRegistry>().ambientLight = {0.36f, 0.38f, 0.42f, 1.0f};

    // Ground: an organic patch with gentle bumps, wide enough to fill the view.
    GameObject& groundObject = scene.CreateObject("Ground");
    // Slightly below 0, the height at which the scenery stands, to leave some room for the bumps.
    groundObject.transform().SetPosition({0, -0.05f, 2});
    auto& ground = groundObject.AddComponent<MeshRenderer>();
    ground.mesh.kind = MeshKind::GroundPatch;
    ground.mesh.radius = 34.0f;
    ground.mesh.roughness = 0.12f;
    ground.mesh.segments = 48;
    // A fixed seed gives the same bumps on each run.
    ground.mesh.seed = 7;
    ground.castShadows = false;
    ground.SetSharedMaterial(Paint(kShowcaseGrass));
    marks.ground = &groundObject;

    // The merge board: tiles with a few things on them.
    GameObject& board = scene.CreateObject("Board");
    // Tiles are local to the board. Their centres are 1.25 apart and they are 1.15 wide, leaving
    // gaps of 0.1. Columns fall at x = -2.5 to 2.5 and rows at world z = 3.25, 4.5 and 5.75; the
    // tops are at 0.1 + 0.1 = 0.2, which is the height used for the things standing on them.
    board.transform().SetPosition({0, 0, 4.5f});
    for (int x = 0; x < 5; ++x)
        for (int z = 0; z < 3; ++z) {
            // Neighbours differ by one in x or z, so the parity alternates like a chessboard.
            const bool dark = (x + z) % 2 == 0;
            Shape(scene, "Tile", PrimitiveKind::RoundedBox,
                  dark ? color{0.96f, 0.90f, 0.74f, 1} : color{1.0f, 0.96f, 0.84f, 1},
                  {(float(x) - 2.0f) * 1.25f, 0.1f, (float(z) - 1.0f) * 1.25f}, {1.15f, 0.2f, 1.15f},
                  &board.transform());
        }
    // The line keeps its default of world space points, so moving the fence object or the board
    // would not move it. The loop closes the fourth side.
    auto& fence = scene.CreateObject("Fence").AddComponent<LineRenderer>();
    fence.SetPositions({{-3.4f, 0.35f, 3.4f}, {3.4f, 0.35f, 3.4f}, {3.4f, 0.35f, 6.6f}, {-3.4f, 0.35f, 6.6f}});
    fence.loop = true;
    fence.startWidth = fence.endWidth = 0.06f;
    fence.startColor = fence.endColor = {1, 1, 1, 0.85f};

    // Stands on the first tile of the middle row. This object is a root of its own, so its
    // position repeats the board's numbers and has to change with them.
    GameObject& blue = Monster(scene, "BlueMonster", kShowcaseBlue, {-2.5f, 0.2f, 4.5f}, 0.8f);
    blue.transform().SetEulerAngles({0, 200, 0});
    marks.blueMonster = &blue;
    GameObject& crystalRoot = scene.CreateObject("Crystal");
    crystalRoot.transform().SetPosition({2.5f, 0.2f, 4.5f});
    Shape(scene, "Gem", PrimitiveKind::Cone, {1.0f, 0.85f, 0.2f, 1}, {0, 0.5f, 0}, {0.6f, 0.9f, 0.6f},
          &crystalRoot.transform())
        .SetSharedMaterial(Paint({1.0f, 0.85f, 0.2f, 1}, {0.45f, 0.35f, 0.02f, 1}));
    // The negative y scale turns the cone upside down, so its point faces the ground. Both parts
    // swap their plain material for a glowing one.
    Shape(scene, "GemBase", PrimitiveKind::Cone, {1.0f, 0.80f, 0.15f, 1}, {0, 0.25f, 0}, {0.6f, -0.4f, 0.6f},
          &crystalRoot.transform())
        .SetSharedMaterial(Paint({1.0f, 0.80f, 0.15f, 1}, {0.35f, 0.25f, 0.0f, 1}));
    GameObject& sparkleObject = scene.CreateObject("Sparkles", &crystalRoot.transform());
    sparkleObject.transform().SetLocalPosition({0, 1.0f, 0});
    sparkleObject.transform().SetLocalEulerAngles({-90, 0, 0});  // the cone opens upwards
    auto& sparkles = sparkleObject.AddComponent<ParticleSystem>();
    sparkles.startLifetime = 1.4f;
    sparkles.startSpeed = 1.2f;
    sparkles.startSize = 0.2f;
    sparkles.startColor = {1.0f, 0.92f, 0.45f, 0.85f};
    // At 30 a second, each living 1.4 seconds, about 42 sparkles are alive once the flow is
    // steady.
    sparkles.rateOverTime = 30.0f;
    sparkles.shapeRadius = 0.4f;
    // Sparkles shrink from 0.2 to 0.06 and fade out completely, so they do not pop when their life
    // ends.
    sparkles.endSizeMultiplier = 0.3f;
    sparkles.endAlpha = 0.0f;
    // Fixed, so that the random sequence repeats from run to run.
    sparkles.randomSeed = 12345;
    sparkles.simulationSpace = ParticleSimulationSpace::World;
    {
        auto m = std::make_shared<Material>("Sparkle", "Particle");
        m->SetFloat("_Additive", 1.0f);
        sparkles.SetSharedMaterial(m);
    }
    marks.yellowCrystal = &crystalRoot;
    Shape(scene, "Egg", PrimitiveKind::Sphere, {0.98f, 0.96f, 0.92f, 1}, {0, 0.62f, 5.75f}, {0.6f, 0.8f, 0.6f});
    // The centre lies just inside the egg's surface on the -z side, so part of the small sphere
    // shows as a spot.
    Shape(scene, "EggSpot", PrimitiveKind::Sphere, {0.55f, 0.80f, 0.95f, 1}, {0.12f, 0.72f, 5.5f}, vec3(0.16f));
    GameObject& bubble = scene.CreateObject("Bubble");
    bubble.transform().SetPosition({0, 1.3f, 3.25f});
    auto& bubbleSprite = bubble.AddComponent<SpriteRenderer>();
    bubbleSprite.sprite = Builtin("builtin/soft_dot", {90, 90});
    bubbleSprite.color = {1.0f, 0.55f, 0.85f, 0.9f};
    bubble.AddComponent<FaceTheCamera>();

    // The red monster in front of the board, with its wisp and badge.
    GameObject& red = Monster(scene, "RedMonster", kShowcaseRed, {0, 0, 0}, 1.2f);
    red.transform().SetEulerAngles({0, 180, 0});  // facing the camera
    marks.redMonster = &red;
    // At angle 0 the path is at -1.2 + 1.2 = 0, so the walk begins exactly where the still monster
    // stands. Walker sets the yaw too, starting from the same 180.
    if (animate) red.AddComponent<Walker>().centre = {-1.2f, 0, 0};
    BuildBadge(scene, red, "Fennominion", 0.7f);
    // As a child of the monster the wisp moves with it. The trail goes on this parent object, and
    // the sphere hangs below it.
    GameObject& wisp = scene.CreateObject("Wisp", &red.transform());
    auto& wispShape = Shape(scene, "WispCore", PrimitiveKind::Sphere, {1.0f, 0.95f, 0.7f, 1}, {0, 0, 0}, vec3(0.18f),
                            &wisp.transform());
    wispShape.SetSharedMaterial(Paint({1.0f, 0.95f, 0.7f, 1}, {0.8f, 0.7f, 0.4f, 1}));
    wispShape.castShadows = false;
    if (animate) wisp.AddComponent<Orbiter>();
    // The place of a still wisp. With animation on, the first Update of Orbiter replaces it.
    wisp.transform().SetLocalPosition({1.2f, 1.6f, 0});
    auto& trail = wisp.AddComponent<TrailRenderer>();
    // In 0.6 seconds at 2.2 radians per second the wisp covers 1.32 radians, so the trail spans
    // roughly a fifth of the orbit.
    trail.time = 0.6f;
    trail.startWidth = 0.28f;
    trail.endWidth = 0.02f;
    trail.startColor = {1.0f, 0.95f, 0.55f, 0.9f};
    trail.endColor = {1.0f, 0.55f, 0.85f, 0.0f};

    // Scenery.
    const vec3 trees[] = {{-6, 0, 9},    {-8.5f, 0, 4},  {7, 0, 8.5f}, {8.5f, 0, 2}, {-7, 0, -3},
                          {6.5f, 0, -4}, {-3.5f, 0, 12}, {4, 0, 13},   {10, 0, 12},  {-11, 0, 11}};
    // Sizes cycle through 0.9, 1.05 and 1.2, so neighbours in the list differ.
    for (size_t i = 0; i < std::size(trees); ++i) Tree(scene, trees[i], 0.9f + 0.15f * float(i % 3));
    Shape(scene, "Rock", PrimitiveKind::Sphere, {0.62f, 0.62f, 0.68f, 1}, {-4.5f, 0.2f, -1.5f}, {1.3f, 0.7f, 1.0f});
    Shape(scene, "Rock", PrimitiveKind::RoundedBox, {0.55f, 0.56f, 0.62f, 1}, {4.8f, 0.25f, 0.5f}, {0.9f, 0.6f, 0.8f},
          nullptr, {0, 25, 8});
    Shape(scene, "Portal", PrimitiveKind::Torus, {0.62f, 0.40f, 0.92f, 1}, {-5.5f, 1.6f, 7.5f}, vec3(3.2f), nullptr,
          {90, 20, 0})
        .SetSharedMaterial(Paint({0.62f, 0.40f, 0.92f, 1}, {0.12f, 0.05f, 0.2f, 1}));
    Shape(scene, "Stump", PrimitiveKind::Capsule, {0.86f, 0.55f, 0.35f, 1}, {3.8f, 0.45f, -1.8f}, {0.5f, 0.45f, 0.5f});
    for (int i = 0; i < 7; ++i) {
        // 2.4 radians is about 137.5 degrees, close to the golden angle, so successive flowers
        // spread around without lining up. In x they reach from 5.0 to 6.8 units out, in z 2 units
        // around -2.
        const float a = float(i) * 2.4f;
        Shape(scene, "Flower", PrimitiveKind::Sphere, i % 2 ? color{1, 0.5f, 0.7f, 1} : color{1, 1, 1, 1},
              {std::cos(a) * (5.0f + float(i) * 0.3f), 0.15f, -2.0f + std::sin(a) * 2.0f}, vec3(0.25f))
            .castShadows = false;
    }
    Shape(scene, "Glass", PrimitiveKind::Box, {0.7f, 0.9f, 1.0f, 0.35f}, {-1.2f, 0.55f, 8.0f}, {0.9f, 0.9f, 0.9f},
          nullptr, {0, 30, 0});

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
    // Equal to the real camera's field of view, so the brain has no zoom to make when it takes
    // this camera up.
    vcam.fieldOfView = 50.0f;
    // Following the monster means the view moves along with Walker when animation is on.
    vcam.follow = red;
    auto& body = vcamObject.AddComponent<FramingTransposer>();
    // With the pitch of 52 degrees, 17 units put the camera about 13.4 above and 10.5 behind the
    // monster on the -z side, before the framing offset.
    body.cameraDistance = 17.0f;
    body.screenY = 0.56f;
    body.SetDamping({0.6f, 0.6f, 0.6f});

    BuildHud(scene, animate);
    return marks;
}

// Adds rows of 20 beginning at z = -4 and stepping towards -z. A count of 0 or less adds nothing.
void AddShowcaseCrowd(Scene& scene, int count) {
    static constexpr PrimitiveKind kinds[] = {PrimitiveKind::RoundedBox, PrimitiveKind::Sphere, PrimitiveKind::Cone,
                                              PrimitiveKind::Capsule};
    static constexpr color colours[] = {
        {0.98f, 0.55f, 0.35f, 1}, {0.45f, 0.75f, 0.98f, 1}, {0.98f, 0.85f, 0.3f, 1}, {0.7f, 0.5f, 0.95f, 1}};
    const int perRow = 20;
    for (int i = 0; i < count; ++i) {
        // The integer division picks the row. Item 25 is in column 5 of row 1: x = (5 - 10) * 0.8
        // = -4 and z = -4.8.
        const float x = (float(i % perRow) - perRow * 0.5f) * 0.8f, z = -4.0f - float(i / perRow) * 0.8f;
        // The kind changes with each item and the colour after three, so the pairs repeat after 12
        // items. Each piece gets its own material from Shape.
        Shape(scene, "Crowd", kinds[i % 4], colours[(i / 3) % 4], {x, 0.3f, z}, vec3(0.5f));
    }
}

}  // namespace eng::gfx
