/*
 * Checks which widget a screen point hits, and in what order when several lie under it. The tests
 * lay out named widgets, query a point and compare the name of the topmost hit, or list all hits
 * from front to back. Overlay canvases are ranked by sorting order and then by position in the
 * tree, while world panels are hit along a ray from the camera and ranked by distance. Several
 * tests change a widget and ask again, with or without a frame in between.
 */
#include <glm/gtc/matrix_transform.hpp>

#include "camera/camera.h"
#include "core/log.h"
#include "ui/canvas_group.h"
#include "ui_fixture.h"

using namespace eng;

using Raycast = UIFixture;

TEST_F(Raycast, TopmostFirstInDrawOrder) {
    Canvas& back = MakeCanvas("Back", 0);
    Canvas& front = MakeCanvas("Front", 10);
    auto& panel = Make("Panel", back, 0, 0, 540, 960);
    auto& left = Make("Left", panel, 0, 0, 300, 300);
    Make("Right", panel, 200, 0, 300, 300);  // later sibling: drawn over Left
    Make("Inside", left, 10, 10, 50, 50);
    Make("Popup", front, 100, 600, 200, 200);

    // Left spans x 0 to 300 and Right 200 to 500, so (250, 100) lies in both and the later sibling
    // answers.
    EXPECT_EQ(TopAt(250, 100), "Right");
    EXPECT_EQ(TopAt(100, 100), "Left");
    EXPECT_EQ(TopAt(20, 20), "Inside") << "children draw over their parent";
    EXPECT_EQ(TopAt(150, 650), "Popup") << "a higher sorting order wins";
    EXPECT_EQ(TopAt(500, 900), "Panel");
    EXPECT_EQ(TopAt(600, 100), "") << "off the screen";

    std::vector<UIRaycastHit> hits;
    ui().RaycastAll({250, 100}, hits);
    std::vector<std::string> names;
    for (const auto& h : hits) names.push_back(h.gameObject->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Right", "Left", "Panel"}));
    EXPECT_EQ(hits.front().gameObject->layer, 5) << "the grid cursor tests hit layers";

    // Sibling order and sorting order changes show up once the frame is over.
    left.transform().SetAsLastSibling();
    Frames(1);
    EXPECT_EQ(TopAt(250, 100), "Left");
    // Takes effect with no frame in between, unlike the two order changes, which are given one.
    front.raycastTarget = false;
    EXPECT_EQ(TopAt(150, 650), "Panel") << "a canvas can let the finger through as a whole";
    front.raycastTarget = true;
    front.sortingOrder = -1;
    Frames(1);
    EXPECT_EQ(TopAt(150, 650), "Panel");
    EXPECT_TRUE(ui().IsPointerOverUI({150, 650}));
}

TEST_F(Raycast, WhatDoesNotCatchTheFinger) {
    Canvas& canvas = MakeCanvas();
    // Lies under all the other widgets, so a point they let through reports Base instead of
    // nothing.
    Make("Base", canvas, 0, 0, 540, 960);
    auto& notTarget = Make("NotTarget", canvas, 0, 0, 100, 100);
    auto& inactive = Make("Inactive", canvas, 100, 0, 100, 100);
    auto& disabled = Make("Disabled", canvas, 200, 0, 100, 100);
    Make("ZeroSize", canvas, 300, 0, 0, 100);
    auto& squashed = Make("Squashed", canvas, 400, 0, 100, 100);
    auto& holder = Widget("Holder", canvas, 0, 200, 540, 200);
    auto& group = Add<CanvasGroup>(holder);
    Make("InGroup", holder, 0, 0, 540, 200);
    auto& inner = Widget("Inner", holder, 0, 100, 540, 100);
    auto& innerGroup = Add<CanvasGroup>(inner);
    Make("InInner", inner, 0, 0, 540, 100);

    notTarget.raycastTarget = false;
    inactive.gameObject().SetActive(false);
    disabled.SetEnabled(false);
    squashed.transform().SetLocalScale({0, 0, 1});
    group.blocksRaycasts = false;
    struct Case {
        vec2 at;
        const char* top;
    };
    // (300, 50) sits on the edge of the zero-width widget. (50, 350) is inside both groups: only
    // the outer one was told not to block, but that reaches the inner one's children too.
    const Case cases[] = {
        {{50, 50}, "Base"},  {{150, 50}, "Base"}, {{250, 50}, "Base"}, {{300, 50}, "Base"},
        {{450, 50}, "Base"}, {{50, 250}, "Base"}, {{50, 350}, "Base"},
    };
    for (const Case& c : cases) EXPECT_EQ(TopAt(c.at.x, c.at.y), c.top) << c.at.x << "," << c.at.y;

    // A group that ignores its parents blocks again.
    innerGroup.ignoreParentGroups = true;
    EXPECT_EQ(TopAt(50, 350), "InInner");
    group.blocksRaycasts = true;
    EXPECT_EQ(TopAt(50, 250), "InGroup");
    // Brought back, they catch it again.
    inactive.gameObject().SetActive(true);
    disabled.SetEnabled(true);
    EXPECT_EQ(TopAt(150, 50), "Inactive");
    EXPECT_EQ(TopAt(250, 50), "Disabled");
}

TEST_F(Raycast, DestroyedWidgetsLeaveNoTrace) {
    Canvas& canvas = MakeCanvas();
    auto& a = Make("A", canvas, 0, 0, 100, 100);
    EXPECT_EQ(TopAt(50, 50), "A");
    scene.Destroy(a.gameObject());
    EXPECT_EQ(TopAt(50, 50), "A") << "still answers until the end of the frame";
    Frames(1);
    EXPECT_EQ(TopAt(50, 50), "");
    scene.Destroy(canvas.gameObject());
    Frames(1);
    EXPECT_TRUE(ui().Layout().empty());
}

TEST_F(Raycast, WorldPanelsAreHitThroughTheCamera) {
    GameObject& camObject = scene.CreateObject("Camera");
    camObject.tag = "MainCamera";
    camObject.AddComponent<Camera>();
    camObject.transform().SetPosition({0, 0, -10});  // looking along +z at the origin

    auto makePanel = [&](const char* name, float z) -> Canvas& {
        Canvas& c = MakeCanvas(name);
        c.renderMode = RenderMode::WorldSpace;
        auto& rt = c.gameObject().AddComponent<RectTransform>();
        rt.sizeDelta = {200, 100};
        c.transform().SetPosition({0, 0, z});
        c.transform().SetLocalScale({0.01f, 0.01f, 0.01f});  // 2 by 1 world units
        return c;
    };
    Canvas& near = makePanel("Near", 0);
    Canvas& far = makePanel("Far", 5);
    // 100 of the panel's 200 units at scale 0.01 cover world x from -1 to 0, so the point at -0.5
    // below is the bar's middle and 0.5 falls beside it.
    auto& nearBar = Make("NearBar", near, 0, 0, 100, 100);  // the left half
    Make("FarBar", far, 0, 0, 200, 100);

    const vec2 centre{Screen::width / 2.0f, Screen::height / 2.0f};
    const vec3 leftWorld{-0.5f, 0.0f, 0.0f}, rightWorld{0.5f, 0.0f, 0.0f};
    const vec3 l = Camera::main()->WorldToScreenPoint(leftWorld);
    const vec3 r = Camera::main()->WorldToScreenPoint(rightWorld);
    EXPECT_EQ(TopAt(l.x, l.y), "NearBar");
    // From the camera at z -10, the ray through x 0.5 at z 0 reaches x 0.75 at z 5, still inside
    // the far panel's half width of 1.
    EXPECT_EQ(TopAt(r.x, r.y), "FarBar") << "the near panel has nothing there";
    std::vector<UIRaycastHit> hits;
    ui().RaycastAll({l.x, l.y}, hits);
    ASSERT_EQ(hits.size(), 2u);
    // Both panels are hit here, and the nearer one comes first although Far was made later.
    EXPECT_LT(hits[0].distance, hits[1].distance);

    // A screen overlay is above every world panel.
    Canvas& overlay = MakeCanvas("Overlay");
    Make("Hud", overlay, 0, 0, 540, 960);
    // The far panel covers the centre too, so the overlay wins by rank and not for lack of a
    // rival.
    EXPECT_EQ(TopAt(centre.x, centre.y), "Hud");

    // The screen box of a world widget comes through the same camera.
    const Rect box = nearBar.rectTransform()->GetScreenRect();
    EXPECT_NEAR(box.center().x, l.x, 0.5f);
    EXPECT_NEAR(box.center().y, l.y, 0.5f);

    // Seen edge-on, a panel is never hit.
    near.transform().SetEulerAngles({0, 90, 0});
    overlay.gameObject().SetActive(false);
    far.gameObject().SetActive(false);
    // Turned by 90 degrees, the panel's plane passes through the camera, so a ray to the side
    // meets it nowhere in front. The overlay and the far panel are switched off because either
    // would answer instead.
    EXPECT_EQ(TopAt(l.x, l.y), "");
}
