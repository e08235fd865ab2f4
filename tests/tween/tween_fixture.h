#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "core/log.h"
#include "core/time.h"
#include "scene/scene.h"
#include "tween/tween.h"
#include "tween/tween_system.h"

// A scene with its tween system; Step drives the tweens directly with a chosen frame time.
struct TweenTest : ::testing::Test {
    TweenTest() { eng::Time::Reset(); }
    eng::Scene scene{"Tween"};
    eng::App app{scene};
    eng::TweenSystem& tweens = scene.GetSystem<eng::TweenSystem>();

    void Step(float dt, int times = 1) {
        for (int i = 0; i < times; ++i) tweens.Step(dt, dt);
    }
    void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) app.Frame(dt);
    }
    eng::Transform& NewTransform(const char* name = "T") { return scene.CreateObject(name).transform(); }
};

// A component owning plain properties, standing in for widgets and materials.
struct Swatch : eng::Component {
    eng::color color{1, 1, 1, 1};
    float value = 0.0f;
};

// Tweens a swatch's value with a setter that writes through a raw pointer: if the tween ever
// wrote after the swatch was freed, the sanitizer build would catch it.
inline eng::Tween TweenValue(Swatch& s, float end, float duration) {
    Swatch* raw = &s;
    return eng::To(
        s, [raw] { return raw->value; }, [raw](float v) { raw->value = v; }, end, duration);
}

inline void ExpectNear(const eng::vec3& a, const eng::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
