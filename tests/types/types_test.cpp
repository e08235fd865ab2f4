// The engine modules' designer fields, read from template files the way the game and the asset
// check read them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "anim/anim_types.h"
#include "anim/animator.h"
#include "assets/check.h"
#include "assets/resources.h"
#include "assets/type_registry.h"
#include "camera/camera.h"
#include "camera/camera_types.h"
#include "core/log.h"
#include "nav/nav_mesh_agent.h"
#include "nav/nav_mesh_obstacle.h"
#include "nav/nav_types.h"
#include "physics/collider.h"
#include "physics/physics_types.h"
#include "physics/rigidbody.h"
#include "renderdata/light.h"
#include "renderdata/line_renderer.h"
#include "renderdata/mesh_renderer.h"
#include "renderdata/particle_system.h"
#include "renderdata/renderdata_types.h"
#include "renderdata/sprite_renderer.h"
#include "renderdata/trail_renderer.h"
#include "scene/scene.h"
#include "support/temp_folder.h"
#include "ui/button.h"
#include "ui/canvas.h"
#include "ui/canvas_group.h"
#include "ui/event_system.h"
#include "ui/image.h"
#include "ui/joystick.h"
#include "ui/layout_group.h"
#include "ui/rect_transform.h"
#include "ui/slider.h"
#include "ui/text.h"
#include "ui/toggle.h"
#include "ui/toggle_group.h"
#include "ui/ui_types.h"

using namespace eng;
using ::testing::IsEmpty;

namespace {

using RegisterFunction = void (*)(TypeRegistry&);

// Pairs each engine module's name with the function that registers its component types, so that a
// test can take the modules one at a time or all together. The name only labels failures.
const std::vector<std::pair<const char*, RegisterFunction>> kModules = {
    {"camera", RegisterCameraTypes}, {"physics", RegisterPhysicsTypes},       {"nav", RegisterNavTypes},
    {"anim", RegisterAnimTypes},     {"renderdata", RegisterRenderDataTypes}, {"ui", RegisterUiTypes},
};

// Fills one registry with every module in the table. The asset check test needs this, because its
// files mix components from all six modules.
void RegisterAll(TypeRegistry& types) {
    for (const auto& [name, fn] : kModules) fn(types);
}

// Finds the component T on the object at path, where "." is the root itself and other paths are
// looked up from the root's transform: "Volume/Fill" is the child Fill of the child Volume. It
// throws rather than return null, so callers can use the reference at once, and they must call it
// inside a try block to turn a miss into a test failure.
template <typename T>
T& Get(GameObject& root, std::string_view path = ".") {
    Transform* t = path == "." ? &root.transform() : root.transform().Find(path);
    // An object that was not found also leaves c null, so the single test below covers both a
    // wrong path and a missing component.
    T* c = t ? t->gameObject().GetComponent<T>() : nullptr;
    if (!c) throw std::runtime_error("no " + std::string(path) + " with that component");
    return *c;
}

// A small controller for the anim row: two states joined by one transition that depends on the
// bool parameter. Walk is second in the list, and that row relies on its position.
constexpr const char* kController = R"({
  "parameters": [{"name": "walk", "type": "bool"}],
  "states": [{"name": "Idle"}, {"name": "Walk", "length": 0.8}],
  "transitions": [{"from": "Idle", "to": "Walk", "conditions": [{"parameter": "walk"}]}]
})";

TEST(Types, EachModuleRegistersOnItsOwn) {
    // Alone, so that a module's tests and tools need no other module's function.
    for (const auto& [name, fn] : kModules) {
        // The registry is new on each pass. With a shared one, a type registered by an earlier
        // module could hide that a later module does not stand on its own.
        TypeRegistry types;
        fn(types);
        EXPECT_THAT(types.Problems(), IsEmpty()) << name;
    }
}

// One row of the field loading test: the module to register, the files to write and the checks to
// make on the loaded object. Only this row's function is run, so the files can use only the types
// which that function makes available.
struct ModuleCase {
    const char* module;
    RegisterFunction registerTypes;
    // Each pair is a file path and its JSON text. The test asks for the template by name, so a row
    // without that path fails before its check runs.
    std::vector<std::pair<std::string, std::string>> files;  // the first is the template "prefabs/Root"
    // Receives the instantiated root. It may throw through Get, which fails the row and lets the
    // next one run. An ASSERT inside it leaves only this function, not the whole test.
    std::function<void(GameObject&)> check;
};

// Roots are inactive: only the loading is under test, no creation hook runs.
const std::vector<ModuleCase> kTemplates = {
    {"camera",
     RegisterCameraTypes,
     {{"prefabs/Root.prefab.json", R"({"active": false, "components": [{"type": "Camera", "fields": {
        "orthographic": true, "fieldOfView": 40, "orthographicSize": 8, "nearClipPlane": 0.5,
        "farClipPlane": 300, "depth": 2, "backgroundColor": "#336699"}}]})"}},
     [](GameObject& root) {
         const Camera& c = Get<Camera>(root);
         EXPECT_TRUE(c.orthographic);
         // The file writes 40 without a decimal point; a whole number has to be accepted for a
         // float field.
         EXPECT_EQ(c.fieldOfView, 40.0f);
         EXPECT_EQ(c.orthographicSize, 8.0f);
         EXPECT_EQ(c.nearClipPlane, 0.5f);
         EXPECT_EQ(c.farClipPlane, 300.0f);
         EXPECT_EQ(c.depth, 2);
         // The last pair of "#336699" is hex 99, which is 153, and 153 / 255 is 0.6. The tolerance
         // allows for float rounding.
         EXPECT_NEAR(c.backgroundColor.b, 0.6f, 1e-6f);
     }},
    {"physics",
     RegisterPhysicsTypes,
     {{"prefabs/Root.prefab.json", R"({"active": false, "layer": "Monster", "components": [
        {"type": "Rigidbody", "fields": {"mass": 3, "drag": 0.5, "angularDrag": 0.1, "useGravity": false,
          "isKinematic": true, "constraints": "FreezePositionY | FreezeRotation"}},
        {"type": "SphereCollider", "fields": {"isTrigger": true, "center": [0, 1, 0], "radius": 2}},
        {"type": "BoxCollider", "fields": {"size": [1, 2, 3]}},
        {"type": "CapsuleCollider", "fields": {"radius": 0.25, "height": 1.5, "direction": 2}},
        {"type": "MeshCollider", "fields": {"convex": true}}]})"}},
     [](GameObject& root) {
         // The file gives the layer by name, "Monster", and the object must end up with its
         // number.
         EXPECT_EQ(root.layer, 9);
         const Rigidbody& body = Get<Rigidbody>(root);
         EXPECT_EQ(body.mass, 3.0f);
         EXPECT_EQ(body.drag, 0.5f);
         EXPECT_EQ(body.angularDrag, 0.1f);
         EXPECT_FALSE(body.useGravity);
         EXPECT_TRUE(body.isKinematic);
         // Flags are written as member names joined with a bar, and the result must equal the same
         // members combined in code.
         EXPECT_EQ(body.constraints, RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
         const SphereCollider& sphere = Get<SphereCollider>(root);
         EXPECT_TRUE(sphere.isTrigger);  // from the Collider base
         EXPECT_EQ(sphere.center, vec3(0, 1, 0));
         EXPECT_EQ(sphere.radius, 2.0f);
         // The object carries four kinds of collider, and Get picks one by its type, so each check
         // reads the fields of its own component.
         EXPECT_EQ(Get<BoxCollider>(root).size, vec3(1, 2, 3));
         const CapsuleCollider& capsule = Get<CapsuleCollider>(root);
         EXPECT_EQ(capsule.radius, 0.25f);
         EXPECT_EQ(capsule.height, 1.5f);
         // The direction is an axis number: 0 is x, 1 is y and 2 is z. The check test below
         // expects 3 to be refused.
         EXPECT_EQ(capsule.direction, 2);
         EXPECT_TRUE(Get<MeshCollider>(root).convex);
     }},
    {"nav",
     RegisterNavTypes,
     {{"prefabs/Root.prefab.json", R"({"active": false, "components": [
        {"type": "NavMeshAgent", "fields": {"speed": 5, "acceleration": 12, "angularSpeed": 360, "radius": 0.4,
          "height": 1.2, "stoppingDistance": 0.3, "autoBraking": false, "updateRotation": false,
          "obstacleAvoidance": "High"}},
        {"type": "NavMeshObstacle", "fields": {"shape": "Cylinder", "center": [0, 0.5, 0], "size": [2, 1, 2],
          "moveThreshold": 0.25}}]})"}},
     [](GameObject& root) {
         const NavMeshAgent& a = Get<NavMeshAgent>(root);
         EXPECT_EQ(a.speed, 5.0f);
         EXPECT_EQ(a.acceleration, 12.0f);
         EXPECT_EQ(a.angularSpeed, 360.0f);
         // 0.4 has no exact float form. The exact comparison holds only if loading arrives at the
         // same nearest float as the literal.
         EXPECT_EQ(a.radius, 0.4f);
         EXPECT_EQ(a.height, 1.2f);
         EXPECT_EQ(a.stoppingDistance, 0.3f);
         EXPECT_FALSE(a.autoBraking);
         EXPECT_FALSE(a.updateRotation);
         // Enum fields are written in the file by member name, here "High".
         EXPECT_EQ(a.obstacleAvoidance, NavAvoidance::High);
         const NavMeshObstacle& o = Get<NavMeshObstacle>(root);
         EXPECT_EQ(o.shape, NavObstacleShape::Cylinder);
         EXPECT_EQ(o.center, vec3(0, 0.5f, 0));
         EXPECT_EQ(o.size, vec3(2, 1, 2));
         EXPECT_EQ(o.moveThreshold, 0.25f);
     }},
    {"anim",
     RegisterAnimTypes,
     {{"prefabs/Root.prefab.json", R"({"active": false,
        "components": [{"type": "Animator", "fields": {"controller": "anim/walker", "speed": 1.5}}],
        "children": [{"name": "Suffixed", "components": [
          {"type": "Animator", "fields": {"controller": "anim/walker.controller.json"}}]}]})"},
      {"anim/walker.controller.json", kController}},
     [](GameObject& root) {
         const Animator& a = Get<Animator>(root);
         // The field holds a file name in the JSON and a loaded controller here. The pointer is
         // used on the next line, so a failed load has to stop this check first.
         ASSERT_NE(a.controller, nullptr);
         // The result is the state's position in the file's list: Idle is 0 and Walk is 1.
         EXPECT_EQ(a.controller->FindState("Walk"), 1);
         EXPECT_EQ(a.speed, 1.5f);
         // This child names the same file with its ".controller.json" ending, while the root
         // leaves the ending off. Both spellings must find the controller.
         EXPECT_NE(Get<Animator>(root, "Suffixed").controller, nullptr);
     }},
    {"renderdata",
     RegisterRenderDataTypes,
     {{"prefabs/Root.prefab.json", R"({"active": false, "components": [
        {"type": "MeshRenderer", "fields": {"sharedMaterials": ["materials/Glow"], "castShadows": false,
          "receiveShadows": false, "sortingOrder": 3,
          "mesh": {"kind": "Torus", "radius": 2, "tubeRadius": 0.5, "segments": 24, "seed": 7}}},
        {"type": "Light", "fields": {"type": "Point", "color": [1, 0, 0], "intensity": 2, "range": 4, "shadows": false}}],
       "children": [
        {"name": "Twin", "components": [{"type": "MeshRenderer", "fields": {"sharedMaterials": ["materials/Glow"]}}]},
        {"name": "Fx", "components": [{"type": "ParticleSystem", "fields": {"duration": 2, "looping": false,
          "playOnAwake": false, "startLifetime": 0.5, "startSpeed": 3, "startSize": 0.2, "startColor": "#FFFF00",
          "rateOverTime": 0, "bursts": [{"time": 0.1, "count": 12}, {"count": 4}], "emissionEnabled": false,
          "maxParticles": 50, "gravityModifier": 1, "shape": "Box", "shapeRadius": 0.5, "shapeAngle": 10,
          "shapeBoxSize": [2, 1, 2], "simulationSpace": "World", "useUnscaledTime": true,
          "endSizeMultiplier": 0, "endAlpha": 0, "stopAction": "Destroy", "randomSeed": 99}}]},
        {"name": "Trail", "components": [{"type": "TrailRenderer", "fields": {"time": 0.25, "minVertexDistance": 0.05,
          "startWidth": 0.5, "endWidth": 0.1, "startColor": "#FF0000", "endColor": "#0000FF00", "emitting": false}}]},
        {"name": "Line", "components": [{"type": "LineRenderer", "fields": {"positions": [[0, 0, 0], [1, 2, 3]],
          "useWorldSpace": false, "loop": true, "startWidth": 0.2, "endWidth": 0.3, "startColor": "#00FF00",
          "endColor": "#000000"}}]},
        {"name": "Badge", "components": [{"type": "SpriteRenderer", "fields": {"sprite": "sprites/Heart",
          "color": [0.5, 0.5, 0.5], "flipX": true, "flipY": true}}]}]})"},
      {"materials/Glow.asset.json", R"({"type": "Material", "fields": {"shader": "Unlit", "color": "#FF8000",
        "emission": true, "emissionColor": [0, 0.5, 1], "mainTexture": "textures/glow", "renderQueue": 3000,
        "enableInstancing": false}})"},
      {"sprites/Heart.asset.json", R"({"type": "Sprite", "fields": {"texture": "textures/ui", "tint": "#FF000080",
        "uvRect": [0, 0.5, 0.25, 0.5], "size": [64, 32], "border": [4, 4, 4, 4], "pivot": [0.5, 1],
        "pixelsPerUnit": 64}})"}},
     [](GameObject& root) {
         const MeshRenderer& m = Get<MeshRenderer>(root);
         // The mesh is a record nested inside the component, and its own enum and number fields
         // are read by the same rules as those of the component.
         EXPECT_EQ(m.mesh.kind, MeshKind::Torus);
         EXPECT_EQ(m.mesh.radius, 2.0f);
         EXPECT_EQ(m.mesh.tubeRadius, 0.5f);
         EXPECT_EQ(m.mesh.segments, 24);
         EXPECT_EQ(m.mesh.seed, 7u);
         EXPECT_EQ(m.mesh.height, MeshShape().height);  // a record written in part keeps the rest
         EXPECT_FALSE(m.castShadows);
         EXPECT_FALSE(m.receiveShadows);
         EXPECT_EQ(m.sortingOrder, 3);
         // The size is asserted before the first element is used, so a material that failed to
         // load cannot lead to reading past the end.
         ASSERT_EQ(m.sharedMaterials.size(), 1u);
         const Material& glow = *m.sharedMaterials[0];
         // No field in the file gives this name. It comes from the file name: Glow.asset.json
         // becomes "Glow".
         EXPECT_EQ(glow.name, "Glow");
         EXPECT_EQ(glow.shader, "Unlit");
         // The texture stays a piece of text. This row writes no such texture file, and the load
         // must still report no errors.
         EXPECT_EQ(glow.mainTexture, "textures/glow");
         EXPECT_EQ(glow.renderQueue, 3000);
         EXPECT_FALSE(glow.enableInstancing);
         // Green in "#FF8000" is hex 80, which is 128 out of 255, or about 0.502.
         EXPECT_NEAR(glow.color().g, 128.0f / 255.0f, 1e-6f);
         // In the file emission is a plain true, but the material shows it as a shader keyword
         // that is switched on.
         EXPECT_TRUE(glow.IsKeywordEnabled(kEmissionKeyword));
         EXPECT_EQ(glow.GetColor(shader_property::kEmissionColor), color(0, 0.5f, 1));
         // Two renderers naming one file share one material.
         EXPECT_EQ(Get<MeshRenderer>(root, "Twin").sharedMaterials.at(0), m.sharedMaterials[0]);

         const Light& light = Get<Light>(root);
         EXPECT_EQ(light.type, LightType::Point);
         // A colour can be a list of numbers as well as a hex string. With three numbers the alpha
         // must equal the one that color uses when none is given.
         EXPECT_EQ(light.color, color(1, 0, 0));
         EXPECT_EQ(light.intensity, 2.0f);
         EXPECT_EQ(light.range, 4.0f);
         EXPECT_FALSE(light.shadows);

         const ParticleSystem& fx = Get<ParticleSystem>(root, "Fx");
         EXPECT_EQ(fx.duration, 2.0f);
         EXPECT_FALSE(fx.looping);
         EXPECT_FALSE(fx.playOnAwake);
         EXPECT_EQ(fx.startLifetime, 0.5f);
         EXPECT_EQ(fx.startSpeed, 3.0f);
         EXPECT_EQ(fx.startSize, 0.2f);
         EXPECT_EQ(fx.startColor, color(1, 1, 0));
         EXPECT_EQ(fx.rateOverTime, 0.0f);
         // Both bursts are read below by index, so the count has to be right before going on.
         ASSERT_EQ(fx.bursts.size(), 2u);
         EXPECT_EQ(fx.bursts[0].time, 0.1f);
         EXPECT_EQ(fx.bursts[0].count, 12);
         // The second burst in the file gives only a count, so its time is expected to be 0.
         EXPECT_EQ(fx.bursts[1].time, 0.0f);
         EXPECT_EQ(fx.bursts[1].count, 4);
         EXPECT_FALSE(fx.emissionEnabled);
         EXPECT_EQ(fx.maxParticles, 50);
         EXPECT_EQ(fx.gravityModifier, 1.0f);
         EXPECT_EQ(fx.shape, ParticleShape::Box);
         // Radius and angle are loaded although the shape is a Box. Fields are read whether or not
         // the chosen shape has a use for them.
         EXPECT_EQ(fx.shapeRadius, 0.5f);
         EXPECT_EQ(fx.shapeAngle, 10.0f);
         EXPECT_EQ(fx.shapeBoxSize, vec3(2, 1, 2));
         EXPECT_EQ(fx.simulationSpace, ParticleSimulationSpace::World);
         EXPECT_TRUE(fx.useUnscaledTime);
         EXPECT_EQ(fx.endSizeMultiplier, 0.0f);
         EXPECT_EQ(fx.endAlpha, 0.0f);
         EXPECT_EQ(fx.stopAction, ParticleStopAction::Destroy);
         EXPECT_EQ(fx.randomSeed, 99u);

         const TrailRenderer& trail = Get<TrailRenderer>(root, "Trail");
         EXPECT_EQ(trail.time, 0.25f);
         EXPECT_EQ(trail.minVertexDistance, 0.05f);
         EXPECT_EQ(trail.startWidth, 0.5f);
         EXPECT_EQ(trail.endWidth, 0.1f);
         EXPECT_EQ(trail.startColor, color(1, 0, 0));
         // With eight hex digits the last pair is the alpha: "#0000FF00" is blue with an alpha of
         // 0.
         EXPECT_EQ(trail.endColor, color(0, 0, 1, 0));
         EXPECT_FALSE(trail.emitting);

         const LineRenderer& line = Get<LineRenderer>(root, "Line");
         // The extra parentheses keep the preprocessor from taking the commas inside the braces as
         // separators between macro arguments.
         EXPECT_EQ(line.positions, (std::vector<vec3>{{0, 0, 0}, {1, 2, 3}}));
         EXPECT_FALSE(line.useWorldSpace);
         EXPECT_TRUE(line.loop);
         EXPECT_EQ(line.startWidth, 0.2f);
         EXPECT_EQ(line.endWidth, 0.3f);
         EXPECT_EQ(line.startColor, color(0, 1, 0));
         EXPECT_EQ(line.endColor, color(0, 0, 0));

         const SpriteRenderer& badge = Get<SpriteRenderer>(root, "Badge");
         ASSERT_NE(badge.sprite, nullptr);
         EXPECT_EQ(badge.sprite->name, "Heart");
         EXPECT_EQ(badge.sprite->texture, "textures/ui");
         // The tint "#FF000080" ends in hex 80, so its alpha is 128 / 255, about 0.502.
         EXPECT_NEAR(badge.sprite->tint.a, 128.0f / 255.0f, 1e-6f);
         EXPECT_EQ(badge.sprite->uvRect, vec4(0, 0.5f, 0.25f, 0.5f));
         EXPECT_EQ(badge.sprite->size, vec2(64, 32));
         // A vec4 built from one number has it in all four places, which matches [4, 4, 4, 4] in
         // the file.
         EXPECT_EQ(badge.sprite->border, vec4(4));
         EXPECT_EQ(badge.sprite->pivot, vec2(0.5f, 1));
         EXPECT_EQ(badge.sprite->pixelsPerUnit, 64.0f);
         // The renderer's own colour is separate from the sprite's tint: this one is grey while
         // the tint in the shared sprite file is red.
         EXPECT_EQ(badge.color, color(0.5f, 0.5f, 0.5f));
         EXPECT_TRUE(badge.flipX);
         EXPECT_TRUE(badge.flipY);
     }},
    {"ui",
     RegisterUiTypes,
     {{"prefabs/Root.prefab.json", R"({"active": false, "components": [
        {"type": "Canvas", "fields": {"renderMode": "WorldSpace", "worldCamera": null, "planeDistance": 5,
          "sortingOrder": 2, "scaleMode": "ConstantPixelSize", "referenceResolution": [1080, 1920],
          "matchWidthOrHeight": 1, "scaleFactor": 2, "raycastTarget": false}},
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 1],
          "anchoredPosition": [10, 20], "sizeDelta": [-8, -8], "ignoreLayout": true}},
        {"type": "CanvasGroup", "fields": {"interactable": false, "blocksRaycasts": false, "ignoreParentGroups": true}},
        {"type": "ToggleGroup", "fields": {"allowSwitchOff": true}},
        {"type": "EventSystem", "fields": {"dragThreshold": 24}},
        {"type": "VerticalLayoutGroup", "fields": {"padding": {"left": 4, "bottom": 2}, "childAlignment": "UpperCenter",
          "spacing": 6, "childControlWidth": true, "childControlHeight": true, "childForceExpandWidth": true,
          "childForceExpandHeight": true, "reverseArrangement": true}}],
       "children": [
        {"name": "Icon", "components": [{"type": "Image", "fields": {"sprite": "sprites/Coin", "type": "Filled",
          "fillMethod": "Vertical", "fillOrigin": 1, "fillClockwise": false, "preserveAspect": true,
          "raycastTarget": false}}]},
        {"name": "Label", "components": [{"type": "Text", "fields": {"font": "DejaVuSans-Bold", "fontSize": 20,
          "alignment": "LowerRight", "fontStyle": "BoldAndItalic", "richText": false, "wordWrap": false,
          "lineSpacing": 1.5}}]},
        {"name": "Ok", "components": [{"type": "Button", "fields": {"interactable": false, "transition": "Scale",
          "targetGraphic": "Icon", "colors": {"pressedColor": "#808080", "colorMultiplier": 2}, "pressedScale": 0.8}}]},
        {"name": "Volume", "components": [{"type": "Slider", "fields": {"fillRect": "Volume/Fill",
          "handleRect": "Volume/Fill", "direction": "BottomToTop"}}],
         "children": [{"name": "Fill", "components": [{"type": "RectTransform"}]}]},
        {"name": "Mute", "components": [{"type": "Toggle", "fields": {"graphic": "Icon", "group": "."}}]},
        {"name": "Grid", "components": [{"type": "RectTransform"}, {"type": "GridLayoutGroup", "fields": {"cellSize": [50, 60], "spacing": [2, 3],
          "constraint": "FixedRowCount", "constraintCount": 3, "padding": {"top": 1}}}]},
        {"name": "Row", "components": [{"type": "HorizontalLayoutGroup", "fields": {"spacing": 9}}]},
        {"name": "Stick", "components": [{"type": "Joystick", "fields": {"background": "Grid", "handle": "Volume/Fill",
          "handleRange": 0.5, "deadZone": 0.2, "axisOptions": "Horizontal", "dynamic": false,
          "hideWhenReleased": false, "keyboard": false}}]}]})"},
      {"sprites/Coin.asset.json", R"({"type": "Sprite", "fields": {"size": [32, 32]}})"}},
     [](GameObject& root) {
         const Canvas& canvas = Get<Canvas>(root);
         // The file also sets worldCamera to null, which must be accepted for a reference. A
         // complaint would show in the database's errors, which the test looks at before it calls
         // this check.
         EXPECT_EQ(canvas.renderMode, RenderMode::WorldSpace);
         EXPECT_EQ(canvas.planeDistance, 5.0f);
         EXPECT_EQ(canvas.sortingOrder, 2);
         EXPECT_EQ(canvas.scaleMode, CanvasScaleMode::ConstantPixelSize);
         EXPECT_EQ(canvas.referenceResolution, vec2(1080, 1920));
         EXPECT_EQ(canvas.matchWidthOrHeight, 1.0f);
         EXPECT_EQ(canvas.scaleFactor, 2.0f);
         EXPECT_FALSE(canvas.raycastTarget);

         const RectTransform& rt = Get<RectTransform>(root);
         EXPECT_EQ(rt.anchorMin, vec2(0, 0));
         EXPECT_EQ(rt.anchorMax, vec2(1, 1));
         EXPECT_EQ(rt.pivot, vec2(0, 1));
         EXPECT_EQ(rt.anchoredPosition, vec2(10, 20));
         // Negative sizes must load as written, with no clamping to zero.
         EXPECT_EQ(rt.sizeDelta, vec2(-8, -8));
         EXPECT_TRUE(rt.ignoreLayout);

         const CanvasGroup& group = Get<CanvasGroup>(root);
         EXPECT_FALSE(group.interactable);
         EXPECT_FALSE(group.blocksRaycasts);
         EXPECT_TRUE(group.ignoreParentGroups);
         EXPECT_TRUE(Get<ToggleGroup>(root).allowSwitchOff);
         EXPECT_EQ(Get<EventSystem>(root).dragThreshold, 24.0f);

         const VerticalLayoutGroup& column = Get<VerticalLayoutGroup>(root);
         EXPECT_EQ(column.padding.left, 4.0f);
         EXPECT_EQ(column.padding.bottom, 2.0f);
         // The file gives only left and bottom, so the top padding stays at 0.
         EXPECT_EQ(column.padding.top, 0.0f);
         EXPECT_EQ(column.childAlignment, TextAnchor::UpperCenter);
         EXPECT_EQ(column.spacing, 6.0f);
         EXPECT_TRUE(column.childControlWidth);
         EXPECT_TRUE(column.childControlHeight);
         EXPECT_TRUE(column.childForceExpandWidth);
         EXPECT_TRUE(column.childForceExpandHeight);
         EXPECT_TRUE(column.reverseArrangement);

         // The address of this image is compared further down with the references that the button
         // and the toggle make to it by path.
         const Image& icon = Get<Image>(root, "Icon");
         ASSERT_NE(icon.sprite, nullptr);
         EXPECT_EQ(icon.sprite->name, "Coin");
         EXPECT_EQ(icon.sprite->size, vec2(32, 32));
         EXPECT_EQ(icon.type, ImageType::Filled);
         EXPECT_EQ(icon.fillMethod, FillMethod::Vertical);
         EXPECT_EQ(icon.fillOrigin, 1);
         EXPECT_FALSE(icon.fillClockwise);
         EXPECT_TRUE(icon.preserveAspect);
         EXPECT_FALSE(icon.raycastTarget);

         const Text& label = Get<Text>(root, "Label");
         EXPECT_EQ(label.font, "DejaVuSans-Bold");
         EXPECT_EQ(label.fontSize, 20.0f);
         EXPECT_EQ(label.alignment, TextAnchor::LowerRight);
         EXPECT_EQ(label.fontStyle, FontStyle::BoldAndItalic);
         EXPECT_FALSE(label.richText);
         EXPECT_FALSE(label.wordWrap);
         EXPECT_EQ(label.lineSpacing, 1.5f);

         const Button& ok = Get<Button>(root, "Ok");
         EXPECT_FALSE(ok.interactable);
         EXPECT_EQ(ok.transition, Transition::Scale);
         // The path "Icon" is followed from the template's root, not from the button that holds
         // it: Icon is the button's sibling. The reference must point at the very component in
         // this instance.
         EXPECT_EQ(ok.targetGraphic.get(), &icon);
         EXPECT_EQ(ok.colors.pressedColor, color(128 / 255.0f, 128 / 255.0f, 128 / 255.0f));
         // Only pressedColor and colorMultiplier are in the file. The other colours of the block
         // keep the values of a newly made ColorBlock.
         EXPECT_EQ(ok.colors.normalColor, ColorBlock().normalColor);
         EXPECT_EQ(ok.colors.colorMultiplier, 2.0f);
         EXPECT_EQ(ok.pressedScale, 0.8f);

         const Slider& volume = Get<Slider>(root, "Volume");
         // The file spells this path out from the root even for the slider, although Fill is the
         // slider's own child. The slider's two references and the joystick's handle all lead to
         // this one object.
         const RectTransform* fill = &Get<RectTransform>(root, "Volume/Fill");
         EXPECT_EQ(volume.fillRect.get(), fill);
         EXPECT_EQ(volume.handleRect.get(), fill);
         EXPECT_EQ(volume.direction, SliderDirection::BottomToTop);

         const Toggle& mute = Get<Toggle>(root, "Mute");
         EXPECT_EQ(mute.graphic.get(), &icon);
         // The path "." stands for the root, where the toggle group sits.
         EXPECT_EQ(mute.group.get(), &Get<ToggleGroup>(root));

         const GridLayoutGroup& grid = Get<GridLayoutGroup>(root, "Grid");
         EXPECT_EQ(grid.cellSize, vec2(50, 60));
         EXPECT_EQ(grid.spacing, vec2(2, 3));
         EXPECT_EQ(grid.constraint, GridConstraint::FixedRowCount);
         EXPECT_EQ(grid.constraintCount, 3);
         EXPECT_EQ(grid.padding.top, 1.0f);
         EXPECT_EQ(Get<HorizontalLayoutGroup>(root, "Row").spacing, 9.0f);

         const Joystick& stick = Get<Joystick>(root, "Stick");
         // A reference names only an object, and the type of the field decides which component is
         // taken from it: RectTransform here, but Image for the toggle's graphic. The file lists a
         // RectTransform on Grid and on Fill, so there is one to find.
         EXPECT_EQ(stick.background.get(), &Get<RectTransform>(root, "Grid"));
         EXPECT_EQ(stick.handle.get(), fill);
         EXPECT_EQ(stick.handleRange, 0.5f);
         EXPECT_EQ(stick.deadZone, 0.2f);
         EXPECT_EQ(stick.axisOptions, AxisOptions::Horizontal);
         EXPECT_FALSE(stick.dynamic);
         EXPECT_FALSE(stick.hideWhenReleased);
         EXPECT_FALSE(stick.keyboard);
     }},
};

// Takes each row through the whole path from files on disk to live components: write the files,
// register one module, load the template, instantiate it and run the row's check. To cover a new
// field, add it to the row's JSON and to the row's check.
TEST(Types, TemplatesSetEveryModulesFields) {
    for (const ModuleCase& c : kTemplates) {
        // Adds the module's name to each failure reported in this pass, since the rows all share
        // the same lines of code.
        SCOPED_TRACE(c.module);
        // Made anew for every row, because all rows use the same path for their template. It is
        // declared first and so destroyed last, after the database and the scene that were built
        // on top of it.
        TempAssets folder;
        for (const auto& [path, text] : c.files) folder.Write(path, text);
        TypeRegistry types;
        c.registerTypes(types);
        AssetDatabase db(types, folder.root);
        Scene scene("Types");
        TemplateRef<> t = db.LoadTemplate("prefabs/Root");
        // An ASSERT here leaves the whole test, so the rows after this one are not run.
        ASSERT_TRUE(t);
        // Errors about fields do not stop the row. The check still runs and shows which values
        // came out wrong.
        EXPECT_THAT(db.errors(), IsEmpty());
        GameObject* root = t.Instantiate(scene);
        ASSERT_NE(root, nullptr);
        try {
            c.check(*root);
        } catch (const std::exception& e) {
            // Get throws when an object or a component is missing. Catching it here turns that
            // into a failure of this row, and the loop goes on.
            ADD_FAILURE() << e.what();
        }
    }
}

TEST(Types, MaterialsAndSpritesStayOneObjectPerFileWhileUsed) {
    TempAssets folder;
    folder.Write("materials/Red.asset.json", R"({"type": "Material", "fields": {"color": "#FF0000"}})");
    folder.Write("sprites/Star.asset.json", R"({"type": "Sprite", "fields": {}})");
    TypeRegistry types;
    RegisterRenderDataTypes(types);
    // The load calls below take no database argument, so this one has to exist before them.
    AssetDatabase db(types, folder.root);

    std::shared_ptr<Material> red = LoadMaterial("materials/Red");
    SpriteRef star = LoadSprite("sprites/Star");
    // Both pointers must be real before they are compared below. Otherwise two failed loads would
    // be equal as nulls and the test would pass without proving anything.
    ASSERT_NE(red, nullptr);
    ASSERT_NE(star, nullptr);
    db.UnloadUnusedAssets();  // both files are still in use through what they handed out
    // Comparing pointers, not contents, shows that the second load returned the same object and
    // not a fresh copy made from the file.
    EXPECT_EQ(LoadMaterial("materials/Red"), red);
    EXPECT_EQ(LoadSprite("sprites/Star"), star);
    // Capturing starts before the two failing loads, so that their messages are recorded.
    LogCapture log;
    EXPECT_EQ(LoadMaterial("materials/Missing"), nullptr);
    // The file exists but holds another type. The result is null, as for a missing file, and the
    // log has to name the type that was found and the type that was wanted.
    EXPECT_EQ(LoadMaterial("sprites/Star"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "assets/sprites/Star.asset.json: is a Sprite, not a Material"));
}

// The interface's values kept behind setters: written like fields, clamped by the setters, which
// see the references already set.
TEST(Types, InterfacePropertiesGoThroughTheirSetters) {
    TempAssets folder;
    // The alpha of 1.5 and the fill of -2 lie outside 0 to 1, so the setters have something to
    // clamp. The slider's value comes before its limits, so applying the keys in file order would
    // clamp the 20 against a range that is not yet set.
    folder.Write("prefabs/Panel.prefab.json", R"({"active": false, "components": [
        {"type": "CanvasGroup", "fields": {"alpha": 1.5}}],
      "children": [
        {"name": "Icon", "components": [{"type": "Image", "fields": {"color": "#00FF00", "fillAmount": -2}}]},
        {"name": "Label", "components": [{"type": "Text", "fields": {"text": "Hi <b>you</b>", "color": [1, 0, 0, 0.5]}}]},
        {"name": "Volume", "components": [{"type": "Slider", "fields": {
          "value": 20, "maxValue": 10, "minValue": 2, "wholeNumbers": true}}]},
        {"name": "Mute", "components": [{"type": "Toggle", "fields": {"isOn": true, "graphic": "Mute/Check"}}],
         "children": [{"name": "Check", "components": [{"type": "Image", "enabled": false}]}]}]})");
    // Places the same template through a scene. Overrides are keyed by object path, then
    // component, then field, with "." for the root. Only the alpha and the slider's value differ
    // from the template.
    folder.Write("scenes/Menu.scene.json", R"({"objects": [{"template": "prefabs/Panel", "overrides": {
        ".": {"CanvasGroup": {"alpha": 0.25}}, "Volume": {"Slider": {"value": 3.6}}}}]})");
    // Wrong kinds of value for properties that sit behind setters: a number where text belongs,
    // and text where a number belongs.
    folder.Write("prefabs/Bad.prefab.json", R"({"components": [{"type": "Text", "fields": {"text": 5}}],
        "children": [{"name": "Knob", "components": [{"type": "Slider", "fields": {"value": "max"}}]}]})");
    // The same kind of mistake, made in a scene's overrides instead of in a template.
    folder.Write("scenes/Broken.scene.json", R"({"objects": [{"template": "prefabs/Panel", "overrides": {
        "Mute": {"Toggle": {"isOn": "yes"}}, "Volume": {"Slider": {"minValue": "low"}}}}]})");
    TypeRegistry types;
    RegisterUiTypes(types);

    const AssetCheckReport report = CheckAssets(types, folder.root);
    // The matcher wants exactly these four messages in any order, so it also proves that the Panel
    // template and the Menu scene raise none. An unnamed root is shown under its file's name, as
    // in /Bad, and an object placed by a scene under its template's name, as in /Panel.
    EXPECT_THAT(report.problems,
                ::testing::UnorderedElementsAre(
                    R"(assets/prefabs/Bad.prefab.json: /Bad Text.text: expected a string, got 5)",
                    R"(assets/prefabs/Bad.prefab.json: /Bad/Knob Slider.value: expected a number, got "max")",
                    R"(assets/scenes/Broken.scene.json: /Panel/Mute Toggle.isOn: expected a bool, got "yes")",
                    R"(assets/scenes/Broken.scene.json: /Panel/Volume Slider.minValue: expected a number, got "low")"));

    AssetDatabase db(types, folder.root);
    Scene scene("Types");
    TemplateRef<> panel = db.LoadTemplate("prefabs/Panel");
    ASSERT_TRUE(panel);
    // This copy comes straight from the template. The scene below adds a second one with
    // overrides, and both are compared with the same expectations.
    GameObject* root = panel.Instantiate(scene);
    const SceneLoadResult menu = db.LoadScene("Menu", scene);
    // When the scene does not load, the database's own errors are printed with the failure.
    ASSERT_TRUE(menu.ok) << ::testing::PrintToString(db.errors());
    // Guards the access to the first root on the next line.
    ASSERT_EQ(menu.roots.size(), 1u);
    GameObject* overridden = menu.roots[0];
    try {
        // Everything that the scene does not override must be the same in both copies.
        for (GameObject* g : {root, overridden}) {
            const Image& icon = Get<Image>(*g, "Icon");
            EXPECT_EQ(icon.color(), color(0, 1, 0));
            // The file's -2 is clamped to the lower end of the range.
            EXPECT_EQ(icon.fillAmount(), 0.0f);
            const Text& label = Get<Text>(*g, "Label");
            // The tags are still there, so the text property returns what was written, not what
            // would be shown.
            EXPECT_EQ(label.text(), "Hi <b>you</b>");
            EXPECT_EQ(label.color(), color(1, 0, 0, 0.5f));
            const Slider& volume = Get<Slider>(*g, "Volume");
            EXPECT_EQ(volume.minValue(), 2.0f);
            EXPECT_EQ(volume.maxValue(), 10.0f);
            EXPECT_TRUE(volume.wholeNumbers());
            // In the file isOn comes before graphic, and Check starts with its image disabled. The
            // image can be found enabled below only if the reference is set before isOn is
            // applied.
            EXPECT_TRUE(Get<Toggle>(*g, "Mute").isOn());
            EXPECT_TRUE(Get<Image>(*g, "Mute/Check").enabled());  // the toggle's setter shows its mark
        }
        // The file's 1.5 is clamped to 1.
        EXPECT_EQ(Get<CanvasGroup>(*root).alpha(), 1.0f);
        // The 20 from the file is cut to the maximum of 10.
        EXPECT_EQ(Get<Slider>(*root, "Volume").value(), 10.0f);  // after its range, whatever the key order
        // The override's 0.25 takes the place of the template's 1.5, so no clamping shows here.
        EXPECT_EQ(Get<CanvasGroup>(*overridden).alpha(), 0.25f);
        // The override's 3.6 lies within 2 to 10, and wholeNumbers, which still comes from the
        // template, makes it 4.
        EXPECT_EQ(Get<Slider>(*overridden, "Volume").value(), 4.0f);  // rounded
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
}

// What `menagerie assets check` says about mistakes on each module's components.
TEST(Types, TheCheckReportsUnknownFieldsAndBadValues) {
    // Each file holds at least one mistake: a misspelt field, an unknown enum member or layer, a
    // value of the wrong kind, or a reference to a file that does not exist. The flawed controller
    // must stay at index 4, because the code below reads its text from there.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"prefabs/Camera.prefab.json",
         R"({"components": [{"type": "Camera", "fields": {"fieldOfVeiw": 40, "depth": "front"}}]})"},
        {"prefabs/Physics.prefab.json", R"({"layer": "Monstr", "components": [
            {"type": "BoxCollider", "fields": {"sise": [1, 1, 1]}},
            {"type": "CapsuleCollider", "fields": {"direction": 3}},
            {"type": "Rigidbody", "fields": {"constraints": "FreezePositionY | FreezeRotationW"}}]})"},
        {"prefabs/Nav.prefab.json", R"({"components": [{"type": "NavMeshAgent", "fields": {"obstacleAvoidance": "Hgh"}},
            {"type": "NavMeshObstacle", "fields": {"shape": 5}}]})"},
        {"prefabs/Anim.prefab.json",
         R"({"components": [{"type": "Animator", "fields": {"controller": "anim/missing", "sped": 2}}],
            "children": [{"name": "Flawed", "components": [{"type": "Animator", "fields": {"controller": "anim/flawed"}}]}]})"},
        {"anim/flawed.controller.json",
         R"({"states": [{"name": "Idle"}], "transitions": [{"from": "Idle", "to": "Run", "exitTime": 1}]})"},
        {"prefabs/Render.prefab.json", R"({"components": [
            {"type": "MeshRenderer", "fields": {"mesh": {"kind": "Cube"}, "sharedMaterials": ["materials/Nope"]}},
            {"type": "ParticleSystem", "fields": {"burst": [], "shape": "Circle"}},
            {"type": "Light", "fields": {"type": "Spot"}}]})"},
        {"materials/Toon.asset.json", R"({"type": "Material", "fields": {"shader": "Toon", "emision": true}})"},
        {"prefabs/Ui.prefab.json", R"({"components": [
            {"type": "Image", "fields": {"type": "Tiled", "sprite": "sprites/Nope"}},
            {"type": "Button", "fields": {"colors": {"pressedColour": "#FFFFFF"}}},
            {"type": "Text", "fields": {"fontsize": 12}}]})"},
    };
    TempAssets folder;
    for (const auto& [path, text] : files) folder.Write(path, text);
    TypeRegistry types;
    // One folder holds files for all the modules, so they must all be registered. Without that,
    // components of a module left out would be reported as well.
    RegisterAll(types);

    const AssetCheckReport report = CheckAssets(types, folder.root);
    // Parses the flawed controller directly to get the wording of its problem, a transition to the
    // state "Run" that it does not have. The expected message is built from this, so a change of
    // wording in the parser does not break the test. If the parser found no problem, at(0) would
    // throw.
    const std::string runProblem =
        AnimatorController::FromJson(files[4].second, "anim/flawed.controller.json")->problems().at(0);
    // Order does not matter, but the set must match exactly: an extra message fails the test just
    // as a missing one does. A suggestion is expected only where a known name is close, so "Hgh"
    // leads to "High" and "Cube" to "Cone", while "Circle" and "Spot" get none. Problems inside a
    // record or a list carry the full path, such as mesh.kind or sharedMaterials[0].
    EXPECT_THAT(
        report.problems,
        ::testing::UnorderedElementsAreArray(std::vector<std::string>{
            R"(assets/prefabs/Camera.prefab.json: /Camera Camera.fieldOfVeiw: unknown field (did you mean "fieldOfView"?))",
            R"(assets/prefabs/Camera.prefab.json: /Camera Camera.depth: expected an integer, got "front")",
            R"(assets/prefabs/Physics.prefab.json: /Physics: layer: expected a layer number 0..31 or a layer name, got "Monstr")",
            R"(assets/prefabs/Physics.prefab.json: /Physics BoxCollider.sise: unknown field (did you mean "size"?))",
            R"(assets/prefabs/Physics.prefab.json: /Physics CapsuleCollider.direction: 3 is not an axis (0 x, 1 y, 2 z))",
            R"(assets/prefabs/Physics.prefab.json: /Physics Rigidbody.constraints: unknown RigidbodyConstraints "FreezePositionY | FreezeRotationW")",
            R"(assets/prefabs/Nav.prefab.json: /Nav NavMeshAgent.obstacleAvoidance: NavAvoidance has no member "Hgh" (did you mean "High"?))",
            R"(assets/prefabs/Nav.prefab.json: /Nav NavMeshObstacle.shape: NavObstacleShape has no member with value 5)",
            R"(assets/prefabs/Anim.prefab.json: /Anim Animator.controller: unknown AnimatorController "anim/missing")",
            R"(assets/prefabs/Anim.prefab.json: /Anim Animator.sped: unknown field (did you mean "speed"?))",
            "assets/prefabs/Anim.prefab.json: /Anim/Flawed Animator.controller: " + runProblem,
            R"(assets/prefabs/Render.prefab.json: /Render MeshRenderer.mesh.kind: MeshKind has no member "Cube" (did you mean "Cone"?))",
            R"(assets/prefabs/Render.prefab.json: /Render MeshRenderer.sharedMaterials[0]: unknown Material "materials/Nope")",
            R"(assets/prefabs/Render.prefab.json: /Render ParticleSystem.burst: unknown field (did you mean "bursts"?))",
            R"(assets/prefabs/Render.prefab.json: /Render ParticleSystem.shape: ParticleShape has no member "Circle")",
            R"(assets/prefabs/Render.prefab.json: /Render Light.type: LightType has no member "Spot")",
            R"(assets/materials/Toon.asset.json: Material.emision: unknown field (did you mean "emission"?))",
            R"(assets/materials/Toon.asset.json: Material.shader: unknown shader "Toon" (Lit, Unlit, Particle, Sprite or UI))",
            R"(assets/prefabs/Ui.prefab.json: /Ui Image.type: ImageType has no member "Tiled" (did you mean "Filled"?))",
            R"(assets/prefabs/Ui.prefab.json: /Ui Image.sprite: unknown Sprite "sprites/Nope")",
            R"(assets/prefabs/Ui.prefab.json: /Ui Button.colors.pressedColour: unknown field (did you mean "pressedColor"?))",
            R"(assets/prefabs/Ui.prefab.json: /Ui Text.fontsize: unknown field (did you mean "fontSize"?))",
        }));
}

}  // namespace
