#include <gtest/gtest.h>

#include "camera/camera.h"
#include "core/screen.h"
#include "scene/scene.h"

using namespace eng;

TEST(Camera, ScreenRaysAndWorldPointsAgree) {
    Scene scene;
    GameObject& g = scene.CreateObject("Cam");
    g.tag = "MainCamera";
    Camera& cam = g.AddComponent<Camera>();
    g.transform().SetPosition({0, 10, 0});
    g.transform().LookAt({0, 0, 0.001f});
    EXPECT_EQ(Camera::main(), &cam);

    // The screen centre looks straight down.
    const Ray r = cam.ScreenPointToRay({Screen::width / 2.0f, Screen::height / 2.0f});
    EXPECT_NEAR(r.direction.y, -1.0f, 1e-3f);
    float enter = 0;
    ASSERT_TRUE(Plane({0, 1, 0}, {0, 0, 0}).Raycast(r, enter));
    EXPECT_NEAR(enter, 10.0f - cam.nearClipPlane, 1e-2f);

    // A world point maps to a screen point whose ray passes through it again.
    const vec3 world{1.5f, 0, -2.0f};
    const vec3 s = cam.WorldToScreenPoint(world);
    EXPECT_GT(s.z, 0);
    const Ray back = cam.ScreenPointToRay({s.x, s.y});
    ASSERT_TRUE(Plane({0, 1, 0}, {0, 0, 0}).Raycast(back, enter));
    const vec3 hit = back.GetPoint(enter);
    EXPECT_NEAR(hit.x, world.x, 1e-2f);
    EXPECT_NEAR(hit.z, world.z, 1e-2f);
    EXPECT_TRUE(cam.IsOnScreen(world));
    EXPECT_FALSE(cam.IsOnScreen({0, 20, 0}));  // behind the camera

    // A ray parallel to the plane or pointing away misses.
    EXPECT_FALSE(Plane({0, 1, 0}, {0, 0, 0}).Raycast(Ray{{0, 1, 0}, {1, 0, 0}}, enter));
    EXPECT_FALSE(Plane({0, 1, 0}, {0, 0, 0}).Raycast(Ray{{0, 1, 0}, {0, 1, 0}}, enter));
}
