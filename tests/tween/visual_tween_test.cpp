/*
 * Runs the tween shortcuts for widgets and materials and checks the values they write. Each test
 * gets its scene and clock from the TweenTest fixture: it starts tweens, moves time on with Step,
 * then reads the properties back. Where midpoints are checked the easing is linear, so the
 * expected number is the plain average of start and end.
 */
#include <climits>
#include <memory>

#include "renderdata/material.h"
#include "scene/game_object.h"
#include "tween/visual_tweens.h"
#include "tween_fixture.h"
#include "ui/canvas_group.h"
#include "ui/image.h"
#include "ui/slider.h"
#include "ui/text.h"

using namespace eng;

TEST_F(TweenTest, WidgetShortcutsDriveTheirProperties) {
    Image& image = scene.CreateObject("Image").AddComponent<Image>();
    image.SetColor({1, 0, 0, 1});
    DOFade(image, 0.0f, 1.0f).SetEase(Ease::Linear);
    Image& bar = scene.CreateObject("Bar").AddComponent<Image>();
    DOFillAmount(bar, 0.25f, 1.0f).SetEase(Ease::Linear);
    Text& label = scene.CreateObject("Label").AddComponent<Text>();
    DOColor(label, {0, 0, 1, 1}, 1.0f).SetEase(Ease::Linear);
    CanvasGroup& group = scene.CreateObject("Group").AddComponent<CanvasGroup>();
    DOFade(group, 0.5f, 1.0f).SetEase(Ease::Linear);
    Slider& slider = scene.CreateObject("Slider").AddComponent<Slider>();
    slider.SetMaxValue(10.0f);
    std::vector<float> heard;
    slider.onValueChanged.ConnectForever([&](float v) { heard.push_back(v); });
    // From 0 to 10 the two half steps give 5 and 10, so the listener hears two changes.
    DOValue(slider, 10.0f, 1.0f).SetEase(Ease::Linear);

    Step(0.5f);
    EXPECT_NEAR(image.alpha(), 0.5f, 1e-5f);
    EXPECT_EQ(image.color().r, 1.0f);  // fading keeps the colour
    // The bar starts full: halfway from 1 to 0.25 is 0.625.
    EXPECT_NEAR(bar.fillAmount(), 0.625f, 1e-5f);
    EXPECT_NEAR(label.color().r, 0.5f, 1e-5f);
    EXPECT_NEAR(group.alpha(), 0.75f, 1e-5f);
    EXPECT_NEAR(slider.value(), 5.0f, 1e-5f);
    Step(0.5f);
    EXPECT_EQ(image.alpha(), 0.0f);
    EXPECT_EQ(slider.value(), 10.0f);
    EXPECT_EQ(heard.size(), 2u);

    // Each widget is its own target.
    DOFade(image, 1.0f, 1.0f);
    // DOKill returns how many tweens it stopped. The bar's own tween has already finished, so the
    // count is 0.
    EXPECT_EQ(DOKill(bar), 0);
    EXPECT_EQ(DOKill(image), 1);
}

TEST_F(TweenTest, TextCounterWritesThousands) {
    Text& label = scene.CreateObject("Gold").AddComponent<Text>();
    DOCounter(label, 990, 1010, 1.0f).SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_EQ(label.text(), "1,000");
    Step(0.5f);
    EXPECT_EQ(label.text(), "1,010");
    // With no duration, a step of zero time is enough to write the end value; the last argument
    // turns the separators off.
    DOCounter(label, 0, 123456, 0.0f, false);
    Step(0.0f);
    EXPECT_EQ(label.text(), "123456");

    const std::pair<long long, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {-1234567, "-1,234,567"},
        {100000, "100,000"},
        {LLONG_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatWithThousands(value), text);
}

TEST_F(TweenTest, MaterialColoursByPropertyAndAFreedMaterialIsNeverWritten) {
    auto material = std::make_shared<Material>();
    DOColor(*material, {0, 0, 0, 1}, 1.0f).SetEase(Ease::Linear);
    DOColor(*material, {1, 1, 0, 1}, shader_property::kEmissionColor, 1.0f).SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_NEAR(material->color().g, 0.5f, 1e-5f);
    EXPECT_NEAR(material->GetColor(shader_property::kEmissionColor).g, 0.5f, 1e-5f);
    // Both tweens share one target, so one call stops both.
    EXPECT_EQ(DOKill(*material), 2);

    int completed = 0;
    Tween fade = DOFade(*material, 0.0f, 1.0f).OnComplete([&] { ++completed; });
    // The tween ends without completing, so its callback must not run.
    material.reset();  // the last owner lets go
    Step(1.0f);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(completed, 0);
}
