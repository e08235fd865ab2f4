/*
 * Checks where widgets end up on the screen and how label text is split into styled runs. Most
 * tests build a small widget tree on a canvas, change the screen size or a layout setting, and
 * compare screen rects in pixels with values worked out by hand. Screen size and insets are global
 * state that the tests write directly, so each sets what it depends on before it reads a rect. The
 * rich text tests need no canvas until a label caches its runs.
 */
#include <cmath>

#include "ui/layout_group.h"
#include "ui/safe_area.h"
#include "ui/text.h"
#include "ui_fixture.h"

using namespace eng;

namespace {
void ExpectRect(const Rect& r, float x, float y, float w, float h, const char* what = "") {
    EXPECT_NEAR(r.x, x, 1e-3f) << what;
    EXPECT_NEAR(r.y, y, 1e-3f) << what;
    EXPECT_NEAR(r.width, w, 1e-3f) << what;
    EXPECT_NEAR(r.height, h, 1e-3f) << what;
}
}  // namespace

using Layout = UIFixture;

TEST_F(Layout, AnchorsFollowAResizedScreen) {
    Canvas& canvas = MakeCanvas();
    // One canvas unit is one pixel here, so the expected rects follow from the case numbers with
    // no scale in between.
    canvas.scaleMode = CanvasScaleMode::ConstantPixelSize;
    struct Case {
        const char* what;
        vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
        Rect at540x960, at800x600;
    };
    // Anchors pick a span of the parent, sizeDelta is added to that span, and the pivot is the
    // point of the widget that anchoredPosition moves. For the bottom-right corner at 540x960 the
    // anchor is (540, 960), the pivot lands on (530, 950), and a 100x50 box ending there starts at
    // (430, 900). Stretched with -20, the width is 540 - 20 = 520, which leaves 10 on each side.
    const Case cases[] = {
        {"bottom-right corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {100, 50},
         {430, 900, 100, 50},
         {690, 540, 100, 50}},
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {170, 430, 200, 100},
         {300, 250, 200, 100}},
        {"stretched with a margin",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -20},
         {10, 10, 520, 940},
         {10, 10, 780, 580}},
        {"top bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {0, 80}, {0, 5, 540, 80}, {0, 5, 800, 80}},
        {"zero-size anchors collapse",
         {0.25f, 0.5f},
         {0.25f, 0.5f},
         {0, 0},
         {0, 0},
         {0, 0},
         {135, 480, 0, 0},
         {200, 300, 0, 0}},
    };
    for (const Case& c : cases) {
        GameObject& g = scene.CreateObject(c.what, &canvas.transform());
        auto& rt = g.AddComponent<RectTransform>();
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.anchoredPosition = c.position;
        rt.sizeDelta = c.sizeDelta;
        Screen::width = 540;
        Screen::height = 960;
        ExpectRect(rt.GetScreenRect(), c.at540x960.x, c.at540x960.y, c.at540x960.width, c.at540x960.height, c.what);
        Screen::width = 800;
        Screen::height = 600;
        // No frame runs after the resize, so the rect has to be worked out from the screen size at
        // the time of the call.
        ExpectRect(rt.GetScreenRect(), c.at800x600.x, c.at800x600.y, c.at800x600.width, c.at800x600.height, c.what);
        // The layout pass the renderer reads agrees with the live query.
        const UINode* node = ui().FindNode(g);
        ASSERT_NE(node, nullptr) << c.what;
        ExpectRect(node->rect, c.at800x600.x, c.at800x600.y, c.at800x600.width, c.at800x600.height, c.what);
    }
}

TEST_F(Layout, ScaleWithScreenSizeMatchesWidthOrHeight) {
    Canvas& canvas = MakeCanvas();
    struct Case {
        int width, height;
        float match, scale;
    };
    // The design size is 540x960, and the two ratios are blended as logarithms: 540x1920 at match
    // 0.5 has ratios 1 and 2, giving 2 to the power 0.5, about 1.414, and not the plain mean of
    // 1.5. A zero-sized screen counts as 1 pixel each way, giving 1/720, so the logarithms stay
    // finite.
    const Case cases[] = {
        {540, 960, 0.5f, 1.0f},
        {1080, 1920, 0.0f, 2.0f},
        {1080, 1920, 1.0f, 2.0f},
        {540, 1920, 0.0f, 1.0f},
        {540, 1920, 1.0f, 2.0f},
        {540, 1920, 0.5f, std::sqrt(2.0f)},
        {0, 0, 0.5f, std::exp2((std::log2(1.0f / 540) + std::log2(1.0f / 960)) / 2)},  // a vanished window
    };
    for (const Case& c : cases) {
        Screen::width = c.width;
        Screen::height = c.height;
        canvas.matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-4f) << c.width << "x" << c.height << " match " << c.match;
    }
    // The canvas keeps its design size in canvas units; widgets grow on screen with it.
    Screen::width = 1080;
    Screen::height = 1920;
    auto& rt = Widget("Button", canvas, 20, 40, 100, 50);
    ExpectRect(canvas.CanvasRect(), 0, 0, 540, 960);
    ExpectRect(rt.GetScreenRect(), 40, 80, 200, 100);
    vec2 local;
    ASSERT_TRUE(rt.ScreenPointToNormalizedPoint({140, 130}, local));
    EXPECT_NEAR(local.x, 0.5f, 1e-5f);
    EXPECT_NEAR(local.y, 0.5f, 1e-5f);
}

TEST_F(Layout, ChildrenNestAndScaleAroundTheirPivot) {
    Canvas& canvas = MakeCanvas();
    auto& panel = Widget("Panel", canvas, 100, 200, 300, 400);
    auto& child = Widget("Child", panel, 0, 0, 0, 0);
    child.anchorMin = {0.5f, 0.5f};
    child.anchorMax = {1.0f, 1.0f};
    child.sizeDelta = {0, 0};
    ExpectRect(child.GetScreenRect(), 250, 400, 150, 200, "anchored inside its parent");

    // A scale tween on the panel shrinks it (and its children) towards its pivot.
    panel.pivot = {0.5f, 0.5f};
    panel.anchoredPosition = {250, 400};  // pivot stays where the centre was
    panel.transform().SetLocalScale({0.5f, 0.5f, 1.0f});
    ExpectRect(panel.GetScreenRect(), 175, 300, 150, 200, "half size about its centre");
    // The child's top left corner lies on the panel's pivot, so it stays put while the size
    // halves.
    ExpectRect(child.GetScreenRect(), 250, 400, 75, 100, "the child shrinks with it");

    // A quarter turn about the view axis makes a wide bar tall.
    auto& bar = Widget("Bar", canvas, 0, 0, 200, 20);
    bar.pivot = {0.5f, 0.5f};
    bar.anchoredPosition = {270, 700};
    bar.transform().SetLocalEulerAngles({0, 0, 90});
    ExpectRect(bar.GetScreenRect(), 260, 600, 20, 200, "turned");

    // Moving a widget by a screen point puts its pivot there, whatever its parent.
    ASSERT_TRUE(child.SetScreenPosition({300, 450}));
    std::array<vec2, 4> corners;
    ASSERT_TRUE(child.GetScreenCorners(corners));
    // Going along the diagonal by the pivot's fractions works because the child is not turned: its
    // sides run along the screen axes.
    vec2 pivotOnScreen = corners[0] + (corners[2] - corners[0]) * child.pivot;
    EXPECT_NEAR(pivotOnScreen.x, 300, 1e-3f);
    EXPECT_NEAR(pivotOnScreen.y, 450, 1e-3f);

    // A widget outside any canvas has no place on the screen.
    auto& loose = scene.CreateObject("Loose").AddComponent<RectTransform>();
    EXPECT_EQ(loose.GetScreenRect(), Rect{});
    vec2 unused;
    EXPECT_FALSE(loose.ScreenPointToLocalPoint({1, 1}, unused));
}

TEST_F(Layout, LayoutGroupsPlaceTheirChildren) {
    Canvas& canvas = MakeCanvas();
    auto& row = Widget("Row", canvas, 0, 0, 320, 100);
    auto& h = Add<HorizontalLayoutGroup>(row);
    h.padding = {10, 10, 5, 5};
    h.spacing = 10;
    h.childAlignment = TextAnchor::MiddleLeft;
    auto& a = Widget("A", row, 0, 0, 50, 40);
    auto& b = Widget("B", row, 0, 0, 70, 60);
    auto& skipped = Widget("Skipped", row, 0, 0, 10, 10);
    skipped.ignoreLayout = true;
    // The padding leaves an inner box of 300x90 at (10, 5). A is centred in its height at 5 + (90
    // - 40) / 2 = 30 and B at 5 + (90 - 60) / 2 = 20, with B's x at 10 + 50 + 10 = 70.
    ExpectRect(a.GetScreenRect(), 10, 30, 50, 40, "first in the row");
    ExpectRect(b.GetScreenRect(), 70, 20, 70, 60, "after the spacing");

    // Controlled and expanded: equal shares of the inner width, full inner height.
    h.childControlWidth = h.childForceExpandWidth = true;
    h.childControlHeight = true;
    ui().Layout();
    // Two children get (300 - 10) / 2 = 145 each, so B starts at 10 + 145 + 10 = 165. The skipped
    // widget takes neither a share nor a gap.
    ExpectRect(b.GetScreenRect(), 165, 5, 145, 90, "second share");

    auto& column = Widget("Column", canvas, 0, 200, 100, 300);
    auto& v = Add<VerticalLayoutGroup>(column);
    v.spacing = 5;
    v.childAlignment = TextAnchor::LowerCenter;
    auto& top = Widget("Top", column, 0, 0, 40, 20);
    auto& bottom = Widget("Bottom", column, 0, 0, 60, 30);
    // The block is 20 + 5 + 30 = 55 high and ends at the column's lower edge, 500, so Bottom
    // starts at 470 and Top at 445. Each is centred across by its own width.
    ExpectRect(bottom.GetScreenRect(), 20, 470, 60, 30, "the block sits at the bottom");
    ExpectRect(top.GetScreenRect(), 30, 445, 40, 20);
    bottom.gameObject().SetActive(false);
    ui().Layout();
    ExpectRect(top.GetScreenRect(), 30, 480, 40, 20, "inactive children take no room");

    auto& grid = Widget("Grid", canvas, 0, 600, 230, 300);
    auto& gl = Add<GridLayoutGroup>(grid);
    gl.cellSize = {50, 40};
    gl.spacing = {10, 10};
    RectTransform* cells[5];
    for (int i = 0; i < 5; ++i) cells[i] = &Widget("Cell" + std::to_string(i), grid, 0, 0, 1, 1);
    // Four cells of 50 with three gaps of 10 fill the 230 exactly, and an exact fit must not wrap
    // early. The cells' own 1x1 size gives way to cellSize.
    ExpectRect(cells[3]->GetScreenRect(), 180, 600, 50, 40, "four columns fit");
    ExpectRect(cells[4]->GetScreenRect(), 0, 650, 50, 40, "then the next row");
    gl.constraint = GridConstraint::FixedColumnCount;
    gl.constraintCount = 2;
    ui().Layout();
    // With two columns the fifth cell opens the third row: 600 + 2 * (40 + 10) = 700.
    ExpectRect(cells[4]->GetScreenRect(), 0, 700, 50, 40);
}

TEST(RichText, TagsColourAndStyleRuns) {
    const color base{0.5f, 0.5f, 0.5f, 0.5f};
    const auto runs =
        ParseRichText("Gold <color=#FFD700>1,250</color> <b>now</b> <size=3>x</size>", base, false, false);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].text, "Gold ");
    EXPECT_EQ(runs[0].tint, base);
    EXPECT_EQ(runs[1].text, "1,250");
    // The tag's colour replaces the base colour instead of being mixed with it, while the base
    // alpha of 0.5 carries over. D7 in hex is 215.
    EXPECT_NEAR(runs[1].tint.r, 1.0f, 1e-6f);
    EXPECT_NEAR(runs[1].tint.g, 215.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(runs[1].tint.a, 0.5f, 1e-6f) << "the label's fade reaches tagged text too";
    EXPECT_EQ(runs[2].text, " ");
    EXPECT_TRUE(runs[3].bold);
    EXPECT_EQ(runs[4].text, " <size=3>x</size>") << "unknown tags show as written";

    struct Case {
        const char* text;
        const char* plain;
    };
    // A rejected opening tag stays as text, but its closing tag is still swallowed.
    const Case cases[] = {
        {"<color=red>a</color>b", "ab"},
        {"<color=#12345678>a", "a"},                 // alpha form, never closed
        {"<color=#XYZ>a</color>", "<color=#XYZ>a"},  // a bad colour is text
        {"</color>a<", "a<"},                        // a stray close and a lone bracket
        {"<i><b>x</b></i>", "x"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string plain;
        for (const TextRun& r : ParseRichText(c.text, base, false, false)) plain += r.text;
        EXPECT_EQ(plain, c.plain) << c.text;
    }
}

TEST_F(Layout, TextLabelCachesItsRuns) {
    Canvas& canvas = MakeCanvas();
    auto& label = Make<Text>("Label", canvas, 0, 0, 100, 40);
    label.SetText("<color=#00FF00>3</color>/5");
    EXPECT_EQ(label.plainText(), "3/5");
    EXPECT_EQ(label.runs().size(), 2u);
    // Changing this field, or the colour below, after the runs have been read must show in the
    // next read; a cache that missed it would serve the old runs.
    label.richText = false;
    EXPECT_EQ(label.plainText(), "<color=#00FF00>3</color>/5");
    label.SetColor(color(1, 0, 0, 1));
    EXPECT_EQ(label.runs().front().tint, color(1, 0, 0, 1));
}

TEST_F(Layout, SafeAreaKeepsAPanelClearOfTheInsets) {
    Canvas& canvas = MakeCanvas();
    canvas.scaleMode = CanvasScaleMode::ScaleWithScreenSize;  // canvas units are not pixels
    // Twice the first case's screen size, so the scale there is 0.5 and insets mistaken for canvas
    // units would put the panel in the wrong place.
    canvas.referenceResolution = {1080, 1920};
    RectTransform& panel = Widget("Safe", canvas, 0, 0, 10, 10);
    SafeArea& safe = panel.gameObject().AddComponent<SafeArea>();
    RectTransform& button = Widget("TopButton", panel, 0, 0, 100, 50);  // pinned to the panel's top left

    struct Case {
        const char* what;
        int width, height;
        ScreenInsets insets;
        bool conformX, conformY;
        Rect panel;  // on the screen, in pixels
    };
    // Insets run left, top, right, bottom. The notch and home bar leave 960 - 44 - 34 = 882. In
    // the nonsense case -5 counts as 0, and 600 + 600 is cut in proportion to the 960 available,
    // 480 each, which leaves a panel of no height at y 480.
    const Case cases[] = {
        {"no insets", 540, 960, {}, true, true, {0, 0, 540, 960}},
        {"a notch and a home bar", 540, 960, {0, 44, 0, 34}, true, true, {0, 44, 540, 882}},
        {"turned on its side", 960, 540, {44, 0, 44, 21}, true, true, {44, 0, 872, 519}},
        {"only across", 960, 540, {44, 0, 44, 21}, true, false, {44, 0, 872, 540}},
        {"only up and down", 540, 960, {10, 44, 10, 34}, false, true, {0, 44, 540, 882}},
        {"nonsense insets", 540, 960, {-5, 600, 0, 600}, true, true, {0, 480, 540, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen::width = c.width;
        Screen::height = c.height;
        Screen::safeAreaInsets = c.insets;
        safe.conformX = c.conformX;
        safe.conformY = c.conformY;
        Frames(1);  // follows on the next frame, with no call
        ExpectRect(panel.GetScreenRect(), c.panel.x, c.panel.y, c.panel.width, c.panel.height);
        if (c.panel.height > 0) {
            EXPECT_NEAR(button.GetScreenRect().y, c.panel.y, 1e-3f);
        }
    }

    // Under a parent that covers only the screen's bottom half, the fit is to the parent.
    Screen::width = 540;
    Screen::height = 960;
    Screen::safeAreaInsets = {0, 44, 0, 34};
    RectTransform& lower = Widget("Lower", canvas, 0, 0, 0, 0);
    lower.anchorMin = {0, 0.5f};
    lower.anchorMax = {1, 1};
    RectTransform& inner = Widget("InnerSafe", lower, 0, 0, 10, 10);
    inner.gameObject().AddComponent<SafeArea>();
    Frames(1);
    // The top inset ends at 44, well above this parent's edge at 480, so it takes nothing. The
    // bottom one takes 34 of the parent's 480, leaving 446.
    ExpectRect(inner.GetScreenRect(), 0, 480, 540, 446);
}

TEST(ScreenInsets, AreMadeUsable) {
    struct Case {
        ScreenInsets in, out;
    };
    // Negative and non-finite values become 0. Insets that together exceed the screen are scaled
    // to fit: 540 / 600 is 0.9, which turns 400 and 200 into 360 and 180.
    const Case cases[] = {
        {{0, 44, 0, 34}, {0, 44, 0, 34}},
        {{-3, NAN, INFINITY, 10}, {0, 0, 0, 10}},
        {{400, 0, 200, 0}, {360, 0, 180, 0}},  // 600 across a 540 screen: in proportion
        {{0, 2000, 0, 0}, {0, 960, 0, 0}},
    };
    for (const Case& c : cases) {
        Screen::width = 540;
        Screen::height = 960;
        Screen::safeAreaInsets = c.in;
        const ScreenInsets s = Screen::SafeInsets();
        EXPECT_FLOAT_EQ(s.left, c.out.left);
        EXPECT_FLOAT_EQ(s.top, c.out.top);
        EXPECT_FLOAT_EQ(s.right, c.out.right);
        EXPECT_FLOAT_EQ(s.bottom, c.out.bottom);
    }
    // This test has no fixture to reset the global insets, so the last case's values would
    // otherwise stay in force for later tests.
    Screen::safeAreaInsets = {};
}
