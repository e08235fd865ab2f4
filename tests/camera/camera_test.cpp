/*
 * Checks that a camera maps screen points to rays and world points to screen points consistently,
 * in both directions. The same checks run for the whole screen, for parts of it and for a texture
 * target, since the camera's pixel rectangle is what both mappings measure in. The last test
 * covers which camera counts as the main one, the order in which cameras are listed and how a
 * culling mask selects layers.
 */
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
    // The tiny z offset keeps the view direction from being exactly vertical, where a look-at has
    // no defined roll against a vertical up axis.
    g.transform().LookAt({0, 0, 0.001f});
    EXPECT_EQ(Camera::main(), &cam);

    // The screen centre looks straight down.
    const Ray r = cam.ScreenPointToRay({Screen::width / 2.0f, Screen::height / 2.0f});
    EXPECT_NEAR(r.direction.y, -1.0f, 1e-3f);
    float enter = 0;
    ASSERT_TRUE(Plane({0, 1, 0}, {0, 0, 0}).Raycast(r, enter));
    // The ray starts on the near plane, not at the camera, so its distance to the ground is the
    // height of 10 less the near distance.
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

TEST(Camera, ARectOrATextureIsWhatScreenPointsMeasure) {
    Scene scene;
    // The rect holds fractions of the target with y counted from the top; pixelRect is the
    // expected x, y, width and height in pixels.
    struct Case {
        const char* what;
        vec4 rect;
        int textureSize;  // 0: the screen
        vec4 pixelRect;
    };
    // The clipped case starts at 0.75 * 540 = 405 and 0.5 * 960 = 480. Only 135 and 480 pixels
    // remain to the edges, although the rect asks for 270 and 720.
    const Case cases[] = {
        {"the whole screen", {0, 0, 1, 1}, 0, {0, 0, 540, 960}},
        {"the top-right quarter", {0.5f, 0, 0.5f, 0.5f}, 0, {270, 0, 270, 480}},
        {"a rect past the edge is clipped", {0.75f, 0.5f, 0.5f, 0.75f}, 0, {405, 480, 135, 480}},
        {"a texture", {0, 0, 1, 1}, 128, {0, 0, 128, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& g = scene.CreateObject(c.what);
        g.transform().SetPosition({0, 10, 0});
        g.transform().LookAt({0, 0, 0.001f});
        Camera& cam = g.AddComponent<Camera>();
        cam.rect = c.rect;
        if (c.textureSize > 0) {
            auto t = std::make_shared<RenderTexture>();
            t->width = t->height = c.textureSize;
            cam.targetTexture = AssetRef<RenderTexture>(t);
        }
        const vec4 px = cam.pixelRect();
        EXPECT_EQ(px, c.pixelRect);
        EXPECT_NEAR(cam.aspect(), c.pixelRect.z / c.pixelRect.w, 1e-5f);
        // The middle of its rect looks straight ahead, and a world point comes back to itself.
        const Ray r = cam.ScreenPointToRay({px.x + px.z / 2, px.y + px.w / 2});
        EXPECT_NEAR(r.direction.y, -1.0f, 1e-4f);
        // A point slightly off the axis must land right of the rect's centre yet inside its edge,
        // even in the narrow 135-pixel case.
        const vec3 s = cam.WorldToScreenPoint({1, 0, 1});
        EXPECT_GT(s.x, px.x + px.z / 2);
        EXPECT_LT(s.x, px.x + px.z);
        EXPECT_TRUE(cam.IsOnScreen({1, 0, 1}));
        EXPECT_FALSE(cam.IsOnScreen({100, 0, 0}));
        // The cases share one scene, so each camera is switched off before the next one is made.
        g.SetActive(false);
    }
}

TEST(Camera, LayersAndTheMainCamera) {
    Scene scene;
    GameObject& mapObject = scene.CreateObject("Map");
    Camera& map = mapObject.AddComponent<Camera>();
    map.targetTexture = AssetRef<RenderTexture>(std::make_shared<RenderTexture>());
    map.depth = -3;
    EXPECT_EQ(Camera::main(), nullptr) << "a camera that draws into a texture is nobody's main camera";
    Camera& world = scene.CreateObject("World").AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), &world);
    Camera& overlay = scene.CreateObject("Overlay").AddComponent<Camera>();
    overlay.depth = 2;
    // Listed by rising depth: the map at -3, the world at its default, the overlay at 2.
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{&map, &world, &overlay}));

    world.cullingMask = ~(1u << 5);
    EXPECT_TRUE(world.DrawsLayer(0));
    EXPECT_FALSE(world.DrawsLayer(5));
    EXPECT_TRUE(world.DrawsLayer(31));
    // Layers outside 0 to 31 have no bit in the mask and must be refused, as shifting a 32-bit
    // value by 32 or by -1 is undefined in C++.
    EXPECT_FALSE(world.DrawsLayer(32));
    EXPECT_FALSE(world.DrawsLayer(-1));
}
