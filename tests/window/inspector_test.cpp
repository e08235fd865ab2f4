// The inspector over a real window (run through scripts/window-test): it opens, finds an object
// by name, and its edits reach the object through the same setters a scene file's values take.
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/app.h"
#include "assets/resources.h"
#include "assets/type_registry.h"
#include "assets_tool.h"
#include "camera/camera.h"
#include "core/time.h"
#include "inspector/inspector.h"
#include "physics/collider.h"
#include "physics/layers.h"
#include "platform/platform.h"
#include "platform/window_runner.h"
#include "render/showcase_scene.h"
#include "scene/scene.h"
#include "ui/canvas_group.h"

namespace {

using namespace eng;

// Runs the inspector as an overlay on a hidden window for a few frames and drives it from a
// per-frame callback. RunWindow builds the content through a factory, the callback acts on chosen
// frame numbers and stores what it saw in locals, and the expectations are mostly checked once the
// run has returned. Work is spread over frames because a change made in one frame shows in the
// inspector's counts only after a later draw or update.
class InspectedContent final : public WindowContent {
public:
    InspectedContent() {
        gfx::BuildShowcaseScene(_scene, /*animate=*/false);
        GameObject& fader = _scene.CreateObject("Fader");
        fader.AddComponent<CanvasGroup>();
        // Inactive and parented under the fader, so the search has to reach an object that is both
        // nested and switched off.
        GameObject& hidden = _scene.CreateObject("Hidden Thing", &fader.transform());
        hidden.SetActive(false);
    }
    App& app() override { return _app; }
    Scene& scene() override { return _scene; }

private:
    // Must stay declared before _app: members are built in this order and destroyed in reverse, so
    // the app's scene exists for the app's whole life.
    Scene _scene{"Inspected"};
    App _app{_scene};
};

TEST(InspectorWindow, SelectsAnObjectByNameAndEditsItsFieldsThroughTheirSetters) {
    if (const std::string why = Platform::MissingDisplayReason(); !why.empty()) GTEST_SKIP() << why;
    Time::Reset();
    TypeRegistry types;
    RegisterAppTypes(types);
    AssetDatabase db(types);

    WindowRunOptions run;
    run.hidden = true;
    run.openAudio = false;
    run.frames = 6;
    run.makeOverlay = menagerie::MakeInspectorOverlay;
    run.overlayOpen = true;
    InspectedContent* content = nullptr;
    // The starting values are ones the final checks reject, badWrite being true for the same
    // reason, so a step that never ran cannot pass unnoticed.
    int shownWhileSearching = -1, shownAfter = -1;
    bool logged = false, phasesWatched = false, selected = false, clampedWrite = false, badWrite = true;
    std::string badError;
    float alphaAfterBad = -1.0f, alphaFinal = -1.0f;
    run.onOverlayFrame = [&](WindowOverlay& overlay, WindowContent& c, int frame) {
        // The cast holds because makeOverlay above is set to the inspector's own factory; another
        // overlay type there would make it undefined behaviour.
        auto& inspector = static_cast<menagerie::Inspector&>(overlay);
        std::string error;
        if (frame == 1) inspector.SetSearch("hidden");
        if (frame == 2) {
            shownWhileSearching = inspector.shownObjects();  // drawn on frame 1
            selected = inspector.SelectByName(c.scene(), "Fader") != nullptr;
            // Past its limit: the setter clamps it as it would a scene file's 1.7.
            clampedWrite = inspector.EditField("CanvasGroup", "alpha", "1.7", error);
        }
        if (frame == 3) {
            badWrite = inspector.EditField("CanvasGroup", "alpha", "\"opaque\"", badError);
            logged =
                !inspector.logLines().empty() && inspector.logLines().back().text.find("opaque") != std::string::npos;
            // Read before the valid write below, which would otherwise hide whether the refused
            // value had changed the field.
            alphaAfterBad = inspector.selected()->GetComponent<CanvasGroup>()->alpha();
            // A failed ASSERT inside this lambda leaves only the callback, not the test; the run
            // goes on with the search still set.
            ASSERT_TRUE(inspector.EditField("CanvasGroup", "alpha", "0.25", error)) << error;
            inspector.SetSearch("");
        }
        if (frame == 4) phasesWatched = c.app().phaseTimes != nullptr;
        if (frame == 4) alphaFinal = inspector.selected()->GetComponent<CanvasGroup>()->alpha();
        if (frame == 5) shownAfter = inspector.shownObjects();
    };
    const WindowRunResult result = RunWindow(run, [&](std::string&) -> std::unique_ptr<WindowContent> {
        auto made = std::make_unique<InspectedContent>();
        content = made.get();
        return made;
    });
    if (result.exitCode != 0) GTEST_SKIP() << "no window could be opened here";
    ASSERT_EQ(result.framesRendered, 6);

    EXPECT_EQ(shownWhileSearching, 1) << "the search lists the inactive object by part of its name";
    EXPECT_TRUE(selected);
    EXPECT_TRUE(clampedWrite);
    EXPECT_FALSE(badWrite);
    EXPECT_TRUE(logged) << "the refusal is the log window's last line";
    EXPECT_NE(badError.find("alpha"), std::string::npos) << badError;
    // The 1.7 written on frame 2 was clamped to 1.0, and the refused text on frame 3 must leave
    // that 1.0 in place.
    EXPECT_FLOAT_EQ(alphaAfterBad, 1.0f) << "a refused value leaves the field as it was, clamped";
    EXPECT_FLOAT_EQ(alphaFinal, 0.25f);
    EXPECT_TRUE(phasesWatched) << "the open inspector times the frame's phases";
    // Fader and Hidden Thing alone make two, so more than two means the showcase's objects are
    // listed as well.
    EXPECT_GT(shownAfter, 2) << "without a search the whole tree shows";
    (void)content;
}

// Allocates a known number of blocks every frame, so the count has a floor.
class Allocator final : public Component {
public:
    void Update() override {
        // Each new block is allocated before the assignment frees the old one, so every update
        // makes 25 allocations, the floor the test below expects.
        for (int i = 0; i < 25; ++i) kept[i] = std::make_unique<int>(i);
    }
    std::unique_ptr<int> kept[25];
};

TEST(InspectorWindow, CountsTheFramesAllocationsAndWarpsToTheClickedGround) {
    if (const std::string why = Platform::MissingDisplayReason(); !why.empty()) GTEST_SKIP() << why;
    Time::Reset();
    TypeRegistry types;
    RegisterAppTypes(types);
    AssetDatabase db(types);

    WindowRunOptions run;
    run.hidden = true;
    run.openAudio = false;
    run.frames = 8;
    run.makeOverlay = menagerie::MakeInspectorOverlay;
    run.overlayOpen = true;
    const vec3 target(3.0f, 0.0f, 4.0f);
    std::optional<vec2> warpedTo;
    uint64_t allocations = 0;
    run.onOverlayFrame = [&](WindowOverlay& overlay, WindowContent& c, int frame) {
        auto& inspector = static_cast<menagerie::Inspector&>(overlay);
        if (frame == 1) {
            GameObject& ground = c.scene().CreateObject("Floor");
            ground.layer = PhysicsLayers::NameToLayer("Ground");
            // The box is 1 unit thick and centred at -0.5, so its top lies at y = 0, the target's
            // height. It reaches 30 units each way, which covers x = 3, z = 4.
            ground.transform().SetPosition({0.0f, -0.5f, 0.0f});
            ground.AddComponent<BoxCollider>().size = {60.0f, 1.0f, 60.0f};
            c.scene().CreateObject("Allocator").AddComponent<Allocator>();
            // Replaces the warp's effect with a recording of the ground point, and is set before
            // the click arrives.
            inspector.onWarp = [&](Scene&, vec2 xz) { warpedTo = xz; };
            inspector.ArmWarp();
        }
        // Waits until the Allocator added on frame 1 has been updated, so the last frame's count
        // includes its blocks. The click is only queued here; the remaining frames of the run
        // leave time for it to be handled.
        if (frame == 3) {
            allocations = inspector.allocationsLastFrame();
            const vec3 p = Camera::main()->WorldToScreenPoint(target);
            SDL_Event ev{};
            ev.type = SDL_MOUSEBUTTONDOWN;
            ev.button.button = SDL_BUTTON_LEFT;
            ev.button.state = SDL_PRESSED;
            // Projects the target to a pixel, so the click should lead back to the same ground
            // point. Rounding to whole pixels shifts it slightly, hence the 0.15 tolerance below.
            ev.button.x = int(std::lround(p.x));
            ev.button.y = int(std::lround(p.y));
            SDL_PushEvent(&ev);
        }
    };
    const WindowRunResult result = RunWindow(
        run, [&](std::string&) -> std::unique_ptr<WindowContent> { return std::make_unique<InspectedContent>(); });
    if (result.exitCode != 0) GTEST_SKIP() << "no window could be opened here";
    EXPECT_GE(allocations, 25u) << "the game's own allocations of the last frame are counted";
    ASSERT_TRUE(warpedTo.has_value()) << "the armed click on the ground warps";
    EXPECT_NEAR(warpedTo->x, target.x, 0.15f);
    // The warp point is a vec2 of ground coordinates, so its y holds the world z.
    EXPECT_NEAR(warpedTo->y, target.z, 0.15f);
}

}  // namespace
