/*
 * Checks that colour changes and blinks land on a renderer's own material, end on the starting
 * colour and leave the shared material as it was. The fixture builds a scene whose renderers begin
 * on one shared material, and time moves only when a test calls Step, which drives the scene's
 * tween system directly. A blink is therefore started first, then stepped to a known moment, then
 * read back from the material. The last test needs no scene and checks the colour arithmetic
 * alone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/app.h"
#include "core/log.h"
#include "core/time.h"
#include "game/util/extensions.h"
#include "game/util/renderer_helper.h"
#include "renderdata/mesh_renderer.h"
#include "scene/scene.h"
#include "tween/tween_system.h"

using namespace menagerie;
using eng::color;

namespace {

struct RendererTest : ::testing::Test {
    // A constructor body runs after the members are initialised, so the scene already exists when
    // the clock is reset.
    RendererTest() { eng::Time::Reset(); }
    eng::Scene scene{"Renderers"};
    // Taken from the scene, so it must stay declared after it: members are initialised in the
    // order they are declared.
    eng::TweenSystem& tweens = scene.GetSystem<eng::TweenSystem>();
    std::shared_ptr<eng::Material> shared = std::make_shared<eng::Material>("Body");

    // The same material goes to each renderer, so a helper that wrote to it directly would show up
    // on the others too.
    eng::MeshRenderer& NewRenderer(const char* name, eng::Transform* parent = nullptr) {
        auto& r = scene.CreateObject(name, parent).AddComponent<eng::MeshRenderer>();
        r.SetSharedMaterial(shared);
        return r;
    }
    void Step(float dt, int times = 1) {
        for (int i = 0; i < times; ++i) tweens.Step(dt, dt);
    }
};

void ExpectNear(const color& a, const color& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.r, b.r, eps);
    EXPECT_NEAR(a.g, b.g, eps);
    EXPECT_NEAR(a.b, b.b, eps);
    EXPECT_NEAR(a.a, b.a, eps);
}

}  // namespace

TEST_F(RendererTest, BrightnessOfEveryRendererUnderAnObjectInactiveOnesIncluded) {
    shared->SetColor({0.8f, 0.4f, 0.2f, 0.5f});
    eng::MeshRenderer& body = NewRenderer("Monster");
    eng::MeshRenderer& hidden = NewRenderer("Hat", &body.transform());
    // An inactive child must still be dimmed, or it would look too bright once it is shown again.
    hidden.gameObject().SetActive(false);
    eng::MeshRenderer& other = NewRenderer("Elsewhere");

    ExtensionMethods::SetChildrenRenderersBrightnessColor(body.gameObject(), 0.5f);
    ExpectNear(body.material()->color(), {0.4f, 0.2f, 0.1f, 0.5f});
    ExpectNear(hidden.material()->color(), {0.4f, 0.2f, 0.1f, 0.5f});
    // The designer's material and the objects sharing it are untouched.
    ExpectNear(shared->color(), {0.8f, 0.4f, 0.2f, 0.5f});
    ExpectNear(other.sharedMaterial()->color(), {0.8f, 0.4f, 0.2f, 0.5f});

    // The factor applies to the current colour, not to the shared one: 0.4 * 2 gives back 0.8.
    ExtensionMethods::SetChildrenRenderersBrightnessColor(body.gameObject(), 2.0f);
    ExpectNear(body.material()->color(), {0.8f, 0.4f, 0.2f, 0.5f});
    ExpectNear(hidden.material()->color(), {0.8f, 0.4f, 0.2f, 0.5f});
}

TEST_F(RendererTest, BlinkFlashesAndEndsOnTheStartingColour) {
    eng::MeshRenderer& r = NewRenderer("Monster");
    const color yellow{1, 1, 0, 1};
    // Two flashes in 0.25 s take 0.125 s each, 0.0625 s up and 0.0625 s down. The steps are binary
    // fractions, so they add up to exactly 0.25 without rounding.
    RendererHelper::BlinkColor(r, yellow, 0.25f, 2);
    eng::Material& m = *r.material();
    Step(0.03125f);  // halfway up the first flash
    // Halfway from white to yellow only blue has moved, from 1 to 0.5; the wide tolerance leaves
    // room for the shape of the curve.
    ExpectNear(m.color(), {1, 1, 0.5f, 1}, 0.05f);
    Step(0.03125f);
    ExpectNear(m.color(), yellow);
    Step(0.0625f);
    ExpectNear(m.color(), color::white());
    Step(0.0625f);
    ExpectNear(m.color(), yellow);
    Step(0.0625f);
    ExpectNear(m.color(), color::white());
    // The finished blink must leave no tween behind that could still write to the material.
    EXPECT_EQ(tweens.ActiveCount(), 0);
    ExpectNear(shared->color(), color::white());
}

TEST_F(RendererTest, ABlinkOnTopOfABlinkNeverDrifts) {
    eng::MeshRenderer& r = NewRenderer("Monster");
    eng::Material& m = *r.material();
    m.SetColor({0.2f, 0.4f, 0.6f, 1});
    for (int i = 0; i < 5; ++i) {
        // Each blink starts while the last one is close to its peak, 0.05 s into a rise of 0.0625
        // s. Taking the colour of that moment as the one to return to would pull the material
        // further towards yellow on each hit.
        RendererHelper::BlinkColor(m, {1, 1, 0, 1}, 0.25f, 2);
        Step(0.05f);  // caught mid-flash by the next hit
    }
    // Started through the renderer instead of the material, this blink must still find the one in
    // progress and return to the same colour.
    RendererHelper::BlinkColorOnce(r, {1, 0, 0, 1});
    Step(0.05f);
    Step(1.0f);
    ExpectNear(m.color(), {0.2f, 0.4f, 0.6f, 1});

    eng::LogCapture log;
    // Zero flashes would leave no time span to divide the duration by, so the call warns and
    // starts no tween.
    RendererHelper::BlinkColor(m, {1, 1, 0, 1}, 0.25f, 0);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning,
                             "RendererHelper : a blink needs at least one flash, got 0; nothing blinks"));
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(RendererTest, EmissionBlinkTurnsTheKeywordOnForTheBlinkOnly) {
    eng::MeshRenderer& r = NewRenderer("Node");
    RendererHelper::BlinkEmission(r, {1, 0.5f, 0, 1}, 0.2f, 1, 3.0f);
    eng::Material& m = *r.material();
    EXPECT_TRUE(m.IsKeywordEnabled(eng::kEmissionKeyword));
    Step(0.1f);
    // The single flash peaks at half of its 0.2 s. The average of {1, 0.5, 0} is 0.5, so intensity
    // 3 multiplies by 6 and the peak is {6, 3, 0}.
    ExpectNear(m.GetColor(eng::shader_property::kEmissionColor), RendererHelper::IntensifyColor({1, 0.5f, 0, 1}, 3.0f));
    Step(0.1f);
    EXPECT_FALSE(m.IsKeywordEnabled(eng::kEmissionKeyword));
    ExpectNear(m.GetColor(eng::shader_property::kEmissionColor), {0, 0, 0, 1}, 1e-5f);

    // A new blink completes the running one first: the keyword is on again afterwards.
    RendererHelper::BlinkEmission(r, {1, 0, 0, 1}, 0.2f, 1, 1.0f);
    Step(0.05f);
    RendererHelper::BlinkEmission(r, {1, 0, 0, 1}, 0.2f, 1, 1.0f);
    // Completing the old blink switches the keyword off, so the new one has to switch it on after
    // that; the other order would leave the flash invisible.
    EXPECT_TRUE(m.IsKeywordEnabled(eng::kEmissionKeyword));
    // The full 0.2 s counts from the second blink, not from the first.
    Step(0.2f);
    EXPECT_FALSE(m.IsKeywordEnabled(eng::kEmissionKeyword));
}

TEST_F(RendererTest, MaterialColourThroughThePropertyBlockMakesNoCopy) {
    eng::MeshRenderer& r = NewRenderer("Crystal");
    RendererHelper::SetMaterialColor(r, {0, 1, 0, 1});
    // Still the same pointer: the colour sits on the renderer, and the material went on being
    // shared.
    EXPECT_EQ(r.sharedMaterial(), shared.get());
    ExpectNear(r.GetEffectiveColor(0, eng::shader_property::kColor), {0, 1, 0, 1});
    ExpectNear(shared->color(), color::white());
}

TEST(RendererHelperColours, IntensifyColorSetsTheAverageAndSurvivesBlack) {
    // The average is 0.5, so the colour is multiplied by 4 to {4, 2, 0}, whose average is 2; alpha
    // is not part of it.
    const color c = RendererHelper::IntensifyColor({1.0f, 0.5f, 0.0f, 0.25f}, 2.0f);
    EXPECT_NEAR((c.r + c.g + c.b) / 3.0f, 2.0f, 1e-5f);
    EXPECT_NEAR(c.r / c.g, 2.0f, 1e-5f);
    EXPECT_EQ(c.a, 0.25f);
    // Black has an average of 0, which cannot be divided by, so it has to come back unchanged.
    const color black = RendererHelper::IntensifyColor({0, 0, 0, 0.5f}, 3.0f);
    EXPECT_FALSE(std::isnan(black.r));
    ExpectNear(black, {0, 0, 0, 0.5f});
}
