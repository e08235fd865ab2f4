/*
 * Checks the vector, transform and colour helpers by comparing their results with values worked
 * out by hand. Plain component moves are compared exactly, while results that pass through a
 * rotation or a colour conversion go through the two ExpectNear overloads, where the type of the
 * first argument picks the overload. The transform test works on one child under a moved, turned
 * and scaled parent, and its steps build on each other, so their order matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/util/extensions.h"
#include "scene/scene.h"

using namespace menagerie;
using eng::color;
using eng::vec3;

namespace {
void ExpectNear(const vec3& a, const vec3& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
void ExpectNear(const color& a, const color& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.r, b.r, eps);
    EXPECT_NEAR(a.g, b.g, eps);
    EXPECT_NEAR(a.b, b.b, eps);
    EXPECT_NEAR(a.a, b.a, eps);
}
}  // namespace

TEST(OvVectorExtensions, GroundPlaneAndComponentHelpers) {
    EXPECT_EQ(OvVectorExtensions::ToFlattened({1, 5, -2}), vec3(1, 0, -2));
    EXPECT_EQ(OvVectorExtensions::ToFlatVector2({1, 5, -2}), eng::vec2(1, -2));
    EXPECT_EQ(OvVectorExtensions::ToFlatVector3XZ({3, 4}), vec3(3, 0, 4));
    EXPECT_EQ(OvVectorExtensions::SetX({1, 2, 3}, 9), vec3(9, 2, 3));
    EXPECT_EQ(OvVectorExtensions::SetY({1, 2, 3}, 9), vec3(1, 9, 3));
    EXPECT_EQ(OvVectorExtensions::SetZ({1, 2, 3}, 9), vec3(1, 2, 9));
}

TEST(OVTransformExtensions, ResetLocalAndWorldUnderATransformedParent) {
    eng::Scene scene("Util");
    eng::Transform& parent = scene.CreateObject("Parent").transform();
    // The parent is moved, turned and scaled so that local and world values differ; under an
    // untouched parent the two resets could not be told apart.
    parent.SetPosition({5, 1, 0});
    parent.SetRotation(eng::EulerDegrees({0, 90, 0}));
    parent.SetLocalScale(vec3(2.0f));
    eng::Transform& t = scene.CreateObject("Child", &parent).transform();
    t.SetLocalPosition({1, 2, 3});
    t.SetLocalRotation(eng::EulerDegrees({10, 20, 30}));
    t.SetLocalScale(vec3(3.0f));

    EXPECT_EQ(&OVTransformExtensions::ResetLocalTransform(t), &t);
    EXPECT_EQ(t.localPosition(), vec3(0.0f));
    EXPECT_EQ(t.localRotation(), eng::kIdentity);
    EXPECT_EQ(t.localScale(), vec3(1.0f));
    // With a zero local position the child sits on the parent's origin, so its world position is
    // the parent's.
    ExpectNear(t.position(), {5, 1, 0});

    t.SetLocalPosition({1, 2, 3});
    EXPECT_EQ(&OVTransformExtensions::ResetWorldTransform(t), &t);
    ExpectNear(t.position(), vec3(0.0f));
    // A quaternion and its negative are the same rotation, so the absolute dot product is
    // compared: 1 means equal, whatever the sign.
    EXPECT_NEAR(std::abs(glm::dot(t.rotation(), eng::kIdentity)), 1.0f, 1e-5f);
    // The scale is reset in local terms, so the child still takes on the parent's factor of 2 in
    // the world.
    EXPECT_EQ(t.localScale(), vec3(1.0f));

    // The local position is not zero here, because standing at the world origin means an offset
    // from the parent. Each setter has to replace its own axis and keep the others.
    OVTransformExtensions::SetLocalX(t, 7);
    OVTransformExtensions::SetLocalY(t, 8);
    OVTransformExtensions::SetLocalZ(t, 9);
    ExpectNear(t.localPosition(), {7, 8, 9});
}

TEST(ExtensionMethods, BrightnessScalesTheValueAndKeepsHueSaturationAndAlpha) {
    const color c{0.8f, 0.4f, 0.2f, 0.5f};
    const color dark = ExtensionMethods::ChangeColorBrightness(c, 0.5f);
    ExpectNear(dark, {0.4f, 0.2f, 0.1f, 0.5f});
    // Half a transparent colour stays transparent: dimmed objects keep their fade.
    EXPECT_EQ(dark.a, 0.5f);
    // Darkening and brightening again gives the colour back.
    ExpectNear(ExtensionMethods::ChangeColorBrightness(dark, 2.0f), c);
    // For c the value is 0.8 and the saturation (0.8 - 0.2) / 0.8 = 0.75; for dark they are 0.4
    // and (0.4 - 0.1) / 0.4 = 0.75.
    const Hsv before = RgbToHsv(c), after = RgbToHsv(dark);
    EXPECT_NEAR(after.h, before.h, 1e-6f);
    EXPECT_NEAR(after.s, before.s, 1e-6f);
    EXPECT_NEAR(after.v, before.v * 0.5f, 1e-6f);

    // Black and greys have no hue: no NaN, and they scale as greys.
    const color black = ExtensionMethods::ChangeColorBrightness({0, 0, 0, 1}, 2.0f);
    // EXPECT_NEAR fails on NaN, so this also catches a division by black's zero maximum.
    ExpectNear(black, {0, 0, 0, 1});
    ExpectNear(ExtensionMethods::ChangeColorBrightness({0.2f, 0.2f, 0.2f, 1}, 2.0f), {0.4f, 0.4f, 0.4f, 1});
    // Every hue sector converts back.
    for (const color& pure : {color(1, 0, 0), color(1, 1, 0), color(0, 1, 0), color(0, 1, 1), color(0, 0, 1),
                              color(1, 0, 1), color(0.3f, 0.9f, 0.6f)})
        ExpectNear(HsvToRgb(RgbToHsv(pure)), pure);
}
