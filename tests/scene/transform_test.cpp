/*
 * Builds small object hierarchies in a SceneFixture and checks poses, reparenting and name lookup
 * on their transforms. Parent and child are changed through setters and read back through getters
 * in both spaces, so a world value that did not follow its parent shows up as a wrong number.
 * Vectors are compared per component within 1e-4 to absorb the rounding that rotations bring.
 */
#include <gtest/gtest.h>

#include "scene_fixture.h"

using namespace eng;

static void ExpectNear(const vec3& a, const vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(Transform, WorldFollowsParentAndSettersRoundTrip) {
    SceneFixture f;
    GameObject& p = f.scene.CreateObject("P");
    GameObject& c = f.scene.CreateObject("C", &p.transform());
    p.transform().SetLocalPosition({10, 0, 0});
    p.transform().SetLocalRotation(EulerDegrees({0, 90, 0}));
    p.transform().SetLocalScale({2, 2, 2});
    c.transform().SetLocalPosition({0, 0, 1});
    // +Z turned by 90 degrees about Y is +X, scaled by 2.
    ExpectNear(c.transform().position(), {12, 0, 0});
    ExpectNear(c.transform().forward(), {1, 0, 0});
    ExpectNear(c.transform().lossyScale(), {2, 2, 2});

    // The world target becomes a local one by undoing the parent: {10, 4, 0} minus {10, 0, 0} is
    // {0, 4, 0}, which a turn about Y leaves alone, and dividing by the scale 2 gives {0, 2, 0}.
    c.transform().SetPosition({10, 4, 0});
    ExpectNear(c.transform().localPosition(), {0, 2, 0});
    ExpectNear(c.transform().position(), {10, 4, 0});
    ExpectNear(p.transform().InverseTransformPoint({12, 0, 0}), {0, 0, 1});

    const uint64_t before = c.transform().version();
    p.transform().SetLocalPosition({0, 0, 0});
    EXPECT_GT(c.transform().version(), before);  // a parent's move reaches its children
    ExpectNear(c.transform().position(), {0, 4, 0});
}

TEST(Transform, ReparentKeepsWorldPoseUnlessAsked) {
    SceneFixture f;
    GameObject& a = f.scene.CreateObject("A");
    GameObject& b = f.scene.CreateObject("B");
    a.transform().SetPosition({5, 0, 0});
    b.transform().SetPosition({1, 2, 3});
    b.transform().SetParent(&a.transform());
    ExpectNear(b.transform().position(), {1, 2, 3});
    ExpectNear(b.transform().localPosition(), {-4, 2, 3});
    // Passing false keeps the local position instead of the world one, so the former local {-4, 2,
    // 3} becomes the world position once there is no parent.
    b.transform().SetParent(nullptr, false);
    ExpectNear(b.transform().position(), {-4, 2, 3});
    // A cycle is refused.
    b.transform().SetParent(&a.transform());
    a.transform().SetParent(&b.transform());
    EXPECT_EQ(a.transform().parent(), nullptr);
}

TEST(Transform, LookAtAndFind) {
    SceneFixture f;
    GameObject& a = f.scene.CreateObject("A");
    GameObject& b = f.scene.CreateObject("B", &a.transform());
    f.scene.CreateObject("C", &b.transform());
    a.transform().LookAt({0, 0, -5});
    ExpectNear(a.transform().forward(), {0, 0, -1});
    EXPECT_EQ(a.transform().Find("B/C")->gameObject().name(), "C");
    EXPECT_EQ(a.transform().Find("B/X"), nullptr);
}

TEST(Transform, FindDescendantSearchesEveryDepthFirstChildFirst) {
    SceneFixture f;
    GameObject& root = f.scene.CreateObject("Root");
    GameObject& arm = f.scene.CreateObject("Arm", &root.transform());
    // Two levels below Arm, yet it must win over the shallower namesake created next, because
    // Arm's whole branch is searched before its later sibling.
    GameObject& deep =
        f.scene.CreateObject("SkillSpawnPoint", &f.scene.CreateObject("Hand", &arm.transform()).transform());
    GameObject& later = f.scene.CreateObject("SkillSpawnPoint", &root.transform());  // a later sibling
    // An inactive object must still be found.
    f.scene.CreateObject("Hidden", &later.transform()).SetActive(false);
    EXPECT_EQ(root.transform().FindDescendant("SkillSpawnPoint"), &deep.transform());
    EXPECT_EQ(arm.transform().FindDescendant("SkillSpawnPoint"), &deep.transform());
    EXPECT_NE(root.transform().FindDescendant("Hidden"), nullptr);
    EXPECT_EQ(root.transform().FindDescendant("Root"), nullptr);  // not itself
    EXPECT_EQ(deep.transform().FindDescendant("Arm"), nullptr);
}
