// Renders real frames in a window (under Xvfb in CI) and reads them back.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <SDL.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <unistd.h>

#include "anim/animator.h"
#include "app/app.h"
#include "assets/resources.h"
#include "assets/type_registry.h"
#include "camera/camera.h"
#include "camera/camera_brain.h"
#include "core/log.h"
#include "core/screen.h"
#include "core/time.h"
#include "input/input_frame.h"
#include "input/input_source.h"
#include "platform/platform.h"
#include "platform/window_runner.h"
#include "render/drawable.h"
#include "render/renderer.h"
#include "render/scene_renderer.h"
#include "render/showcase_scene.h"
#include "renderdata/light.h"
#include "renderdata/material.h"
#include "renderdata/mesh_renderer.h"
#include "renderdata/render_registry.h"
#include "renderdata/sprite_renderer.h"
#include "scene/scene.h"
#include "support/temp_folder.h"
#include "ui/canvas.h"
#include "ui/raw_image.h"
#include "ui/rect_transform.h"
#include "ui/text.h"

using namespace eng;
using namespace eng::gfx;

namespace {

// One colour from 0 to 255 per channel. The channels are int rather than bytes so that the sums
// and margins below cannot wrap around.
struct Pixel {
    int r, g, b;
};

// A hidden window with a renderer; every test gets its own and closes it.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Outside scripts/window-test (no Xvfb, no desktop) there is nothing to draw on.
        if (const std::string why = Platform::MissingDisplayReason(); !why.empty()) GTEST_SKIP() << why;
        // Time is global, so what an earlier test left in it is cleared first.
        Time::Reset();
        WindowSettings s;
        s.hidden = true;
        // Without waiting for the display's refresh, tests that draw many frames finish sooner.
        s.vsync = false;
        std::string error;
        ASSERT_TRUE(platform.Open(s, error)) << error;
        ASSERT_TRUE(
            renderer.Init(platform.api() == GraphicsApi::GLES3 ? gl::Dialect::ES300 : gl::Dialect::GL330, error))
            << error;
    }
    // The renderer goes first, while the GL context its resources belong to still exists.
    // googletest also calls this after SetUp has skipped or failed, so both calls have to cope
    // with nothing having been opened.
    void TearDown() override {
        renderer.Shutdown();
        platform.Close();
    }
    // Draws one frame and copies it into pixels, width and height, which At and AtWorld then read,
    // so those two describe the latest Render. There is no buffer swap here: the pixels are read
    // from the frame just drawn.
    void Render(Scene& scene) {
        RenderQueue& q =
            renderer.BeginFrame(Camera::main(), platform.drawableSize(), {float(Screen::width), float(Screen::height)});
        sceneRenderer.Draw(scene, q);
        renderer.EndFrame();
        ASSERT_TRUE(renderer.ReadPixels(pixels, width, height));
    }
    // The pixel under a logical screen point.
    Pixel At(vec2 logical) const {
        // The drawable can have more pixels than the screen has logical points. With 1080 pixels
        // for 540 points, x = 100 reads column 200.
        const float sx = float(width) / float(Screen::width), sy = float(height) / float(Screen::height);
        // Clamped, so that a point on the right or bottom edge reads the last pixel instead of
        // running past the buffer.
        const int x = std::clamp(int(logical.x * sx), 0, width - 1), y = std::clamp(int(logical.y * sy), 0, height - 1);
        // Four bytes per pixel with the top row first, matching logical coordinates whose y grows
        // downwards.
        const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // Projects through the main camera as it stands now, so it has to be called before the camera
    // moves on from the rendered frame.
    Pixel AtWorld(const vec3& world) const {
        const vec3 s = Camera::main()->WorldToScreenPoint(world);
        // A point behind the camera also projects to a screen position, but a meaningless one.
        EXPECT_GT(s.z, 0.0f);
        return At({s.x, s.y});
    }

    // Declared before the renderer so that it is destroyed after it; the scene renderer comes last
    // because it holds a reference to the renderer.
    Platform platform;
    gfx::Renderer renderer;
    gfx::SceneRenderer sceneRenderer{renderer};
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

::testing::AssertionResult Dominant(const Pixel& p, char channel) {
    const int c = channel == 'r' ? p.r : channel == 'g' ? p.g : p.b;
    // The two channels that were not asked for: for 'r' they are g and b, for 'g' r and b, for 'b'
    // r and g.
    const int o1 = channel == 'r' ? p.g : p.r, o2 = channel == 'b' ? p.g : p.b;
    // The channel must lead both others by more than 40, so greys fail, and so do mixtures: (200,
    // 170, 0) is not mostly red, because 200 is not above 210.
    if (c > o1 + 40 && c > o2 + 40) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << p.r << "," << p.g << "," << p.b << ") is not mostly "
                                         << channel;
}

}  // namespace

TEST_F(WindowTest, ShowcaseDrawsItsObjectsWhereTheyAre) {
    Scene scene("Showcase");
    App app(scene);
    const ShowcaseLandmarks marks = BuildShowcaseScene(scene, /*animate=*/false);
    // Half a second of frames, so that the scene is checked while running and not just in its
    // first frame.
    for (int i = 0; i < 30; ++i) {
        app.Frame(1.0f / 60.0f);
        Render(scene);
    }
    EXPECT_EQ(width, platform.drawableSize().x);
    EXPECT_GT(renderer.stats().drawCalls, 10);

    // Not blank, not one colour: a lit, shaded scene has many.
    std::set<uint32_t> colours;
    // Looks at every seventh pixel and keeps five bits per channel, so that slight differences in
    // shade do not count as separate colours.
    for (size_t i = 0; i < pixels.size(); i += 4 * 7)
        colours.insert(uint32_t(pixels[i] >> 3) | uint32_t(pixels[i + 1] >> 3) << 5 |
                       uint32_t(pixels[i + 2] >> 3) << 10);
    EXPECT_GT(colours.size(), 200u);

    // The framing camera keeps the red monster near the centre of the view, drawn red.
    const vec3 red = marks.redMonster->transform().position() + vec3(0, 0.45f, 0);
    const vec3 onScreen = Camera::main()->WorldToScreenPoint(red);
    EXPECT_NEAR(onScreen.x, Screen::width * 0.5f, Screen::width * 0.1f);
    EXPECT_TRUE(Dominant(AtWorld(red), 'r'));
    EXPECT_TRUE(Dominant(AtWorld(marks.blueMonster->transform().position() + vec3(0, 0.4f, 0)), 'b'));
    // Yellow has two strong channels, which Dominant would reject, so the channels are compared
    // one by one.
    const Pixel crystal = AtWorld(marks.yellowCrystal->transform().position() + vec3(0, 0.55f, 0));
    EXPECT_GT(crystal.r, 180);
    EXPECT_GT(crystal.g, 150);
    EXPECT_LT(crystal.b, crystal.g - 60);
    EXPECT_TRUE(Dominant(AtWorld({1.5f, 0.0f, -3.5f}), 'g'));  // open grass

    // The world-space badge floats over the red monster: its dark panel beside the name.
    const Transform& camT = Camera::main()->transform();
    // The step to the side follows the camera's right axis, so it is a step to the left on the
    // screen whichever way the camera looks.
    const Pixel badge = AtWorld(marks.redMonster->transform().position() + vec3(0, 1.55f, 0) - camT.right() * 0.8f);
    EXPECT_LT(badge.r + badge.g + badge.b, 260) << badge.r << "," << badge.g << "," << badge.b;

    // The screen-space interface is on top: the orange Go button and its white label.
    const Pixel button = At({Screen::width * 0.5f - 110, Screen::height - 112.0f});
    EXPECT_GT(button.r, 200);
    EXPECT_GT(button.g, 120);
    EXPECT_LT(button.b, 90);
    int white = 0;
    // Samples one row across the label. The exact place of the letters depends on the font, so
    // white samples are counted instead of testing one point.
    for (float x = Screen::width * 0.5f - 100; x < Screen::width * 0.5f + 100; x += 1.0f) {
        const Pixel p = At({x, Screen::height - 108.0f});
        white += p.r > 235 && p.g > 235 && p.b > 235;
    }
    EXPECT_GT(white, 10);

    // Repeated meshes are instanced: far fewer draws than shapes.
    const size_t visuals = scene.GetSystem<RenderRegistry>().renderers().size();
    EXPECT_GT(visuals, 80u);
    EXPECT_LT(size_t(renderer.stats().drawCalls), visuals / 2);
}

TEST_F(WindowTest, ShadowMapAndBlobShadowsBothDarkenTheGroundUnderTheMonster) {
    // One way of drawing shadows, and whether the ground near the monster should come out darker
    // than open ground.
    struct Case {
        ShadowMode mode;
        bool sunCasts;
        bool darker;
    };
    for (const Case c : {Case{ShadowMode::ShadowMap, true, true}, Case{ShadowMode::Blob, true, true},
                         Case{ShadowMode::None, true, false}, Case{ShadowMode::ShadowMap, false, false}}) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << (c.sunCasts ? "" : " sun without shadows"));
        Scene scene("Showcase");
        App app(scene);
        const ShowcaseLandmarks marks = BuildShowcaseScene(scene, false);
        // The renderer outlives the scene of each round, so the mode is set again every time.
        renderer.settings.shadows.mode = c.mode;
        scene.FindByName("Sun")->GetComponent<Light>()->shadows = c.sunCasts;
        for (int i = 0; i < 3; ++i) {
            app.Frame(1.0f / 60.0f);
            Render(scene);
        }
        // Grass away from the monster serves as the reference for unshadowed ground.
        const Pixel open = AtWorld({1.5f, 0.0f, -3.5f});
        // Starts at the brightest possible sum. If no ground were found the ratio would stay at 1
        // or more, and the cases that expect a shadow would fail.
        int darkest = 255 * 3;
        // Searches a square of 17 by 17 points around the monster's feet, because where a shadow
        // falls depends on the sun and on the mode.
        for (float dx = -2.0f; dx <= 2.0f; dx += 0.25f)
            for (float dz = -2.0f; dz <= 2.0f; dz += 0.25f) {
                const vec3 s =
                    Camera::main()->WorldToScreenPoint(marks.redMonster->transform().position() + vec3(dx, 0, dz));
                const Pixel q = At({s.x, s.y});
                // Only green samples count as ground; otherwise the monster's own dark parts could
                // pass for a shadow.
                if (Dominant(q, 'g')) darkest = std::min(darkest, q.r + q.g + q.b);
            }
        // Comparing with open grass in the same frame keeps the check independent of how bright
        // the scene is.
        const float ratio = float(darkest) / float(open.r + open.g + open.b);
        if (c.darker)
            EXPECT_LT(ratio, 0.85f);
        else
            EXPECT_GT(ratio, 0.85f);
    }
}

TEST_F(WindowTest, TransparentThingsAreDrawnFarToNear) {
    // Submitted near first: only sorting puts the near blue over the far red.
    struct Panes : Drawable {
        void Draw(RenderQueue& q) override {
            const Mesh* box = q.renderer().Primitive(PrimitiveKind::Box);
            // The near pane is half as far away and half as wide as the red one, so from the
            // camera at the origin both cover the same part of the view: 2 / 4 = 4 / 8.
            q.DrawMesh(box, glm::scale(glm::translate(mat4(1.0f), {0, 0, 4}), vec3(2, 2, 0.1f)), {0, 0, 1, 0.6f});
            q.DrawMesh(box, glm::scale(glm::translate(mat4(1.0f), {0, 0, 8}), vec3(4, 4, 0.1f)), {1, 0, 0, 0.6f});
        }
    };
    Scene scene("Panes");
    GameObject& cam = scene.CreateObject("Cam");
    // Camera::main() finds the camera by this tag, and Render draws through it.
    cam.tag = "MainCamera";
    cam.AddComponent<Camera>();
    scene.CreateObject("Panes").AddComponent<Panes>();
    // Strong ambient light lets the panes show their own colours whichever way the light falls.
    renderer.settings.light.ambientIntensity = 1.0f;
    Render(scene);
    const Pixel both = At({Screen::width * 0.5f, Screen::height * 0.5f});
    // Leaving light and background aside, blue drawn last gives 0.6 blue over 0.6 * 0.4 = 0.24
    // red. The wrong order would swap the two figures.
    EXPECT_GT(both.b, both.r + 30) << both.r << "," << both.g << "," << both.b;
}

TEST_F(WindowTest, F3OverlayShowsFrameFiguresInTheCorner) {
    Scene scene("Empty");
    Render(scene);
    // A copy, because the next Render overwrites pixels.
    const std::vector<uint8_t> without = pixels;
    renderer.showStats = true;
    // Gives the overlay a frame time to show; the test has no frame loop that would record one.
    renderer.RecordFrameTime(1.0f / 60.0f);
    Render(scene);
    int changed = 0;
    // Compares a box of 290 by 30 pixels in the top left corner, 8700 in all, of which more than
    // 1000 must have changed.
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 300; ++x) {
            const size_t i = (size_t(y) * width + x) * 4;
            changed += pixels[i] != without[i];
        }
    EXPECT_GT(changed, 1000);
    EXPECT_GT(renderer.stats().drawCalls, 1);
}

TEST_F(WindowTest, SkyIsAGradientAboveTheHorizon) {
    Scene scene("Sky");
    GameObject& g = scene.CreateObject("Cam");
    g.tag = "MainCamera";
    g.AddComponent<Camera>();
    // A negative pitch turns the view upwards, so the bottom of the screen is nearer to the
    // horizon than the top.
    g.transform().SetPositionAndRotation({0, 2, 0}, EulerDegrees({-30, 0, 0}));  // looking up
    Render(scene);
    const Pixel top = At({Screen::width * 0.5f, 2});
    const Pixel low = At({Screen::width * 0.5f, Screen::height - 2.0f});
    EXPECT_TRUE(Dominant(top, 'b'));
    // Blue is strong in both places, so the paler sky shows in its red and green.
    EXPECT_GT(low.r + low.g, top.r + top.g + 40);  // paler towards the horizon
}

TEST_F(WindowTest, TextIsDrawnCrispAndAccentsHaveTheirOwnGlyphs) {
    Font* font = renderer.font();
    ASSERT_NE(font, nullptr);
    // The glyph for '?' doubles as the replacement for missing characters. Sharing its place in
    // the font texture means that a character has no glyph of its own.
    const GlyphQuad& unknown = font->Glyph(U'?', 32);
    for (char32_t c : {U'É', U'é', U'à', U'ç', U'Œ', U'€'}) EXPECT_NE(font->Glyph(c, 32).uv, unknown.uv) << uint32_t(c);
    EXPECT_EQ(font->Glyph(U'\u4e2d', 32).uv, unknown.uv);  // not baked: shown as '?'

    // Wrapping keeps every glyph inside the width and starts new lines below.
    std::vector<PlacedGlyph> glyphs;
    TextStyle style;
    style.size = 20;
    // Lays the text out in a box 150 wide starting at 10, for a display with two device pixels per
    // logical one.
    const vec2 size =
        font->Layout("Équipe prête pour l'aventure dans la forêt", {10, 10, 150, 300}, style, 2.0f, glyphs);
    ASSERT_FALSE(glyphs.empty());
    float lowest = 0;
    for (const PlacedGlyph& g : glyphs) {
        // The box runs from 10 to 160; half a logical pixel on either side allows for glyph edges
        // and rounding.
        EXPECT_GE(g.min.x, 9.5f);
        EXPECT_LE(g.max.x, 160.5f);
        lowest = std::max(lowest, g.max.y);
        // At 2 device px per logical px each glyph edge sits on a device pixel.
        EXPECT_NEAR(g.min.x * 2.0f, std::round(g.min.x * 2.0f), 1e-3f);
    }
    EXPECT_LE(size.x, 150.0f);
    // Two lines of size 20 starting at 10 would end near 50, so a glyph reaching below that proves
    // a third line.
    EXPECT_GT(lowest, 10 + 2 * 20);  // three or more lines

    // Drawn on screen, white text on the sky leaves white pixels in its box and none outside.
    Scene scene("Text");
    struct Label : Drawable {
        void Draw(RenderQueue& q) override {
            TextStyle t;
            t.size = 40;
            t.bold = true;
            q.ScreenCanvas().DrawText("Œufs à l'été", {20, 20, 500, 60}, t);
        }
    };
    scene.CreateObject("Label").AddComponent<Label>();
    Render(scene);
    int inside = 0, outside = 0;
    for (int y = 0; y < Screen::height; y += 2)
        for (int x = 0; x < Screen::width; x += 2) {
            const Pixel p = At({float(x), float(y)});
            // The label's box ends at x = 520 and y = 80; the few extra rows leave room for
            // descenders. Anything white beyond them counts as outside.
            if (p.r > 240 && p.g > 240 && p.b > 240) (y < 90 && x < 520 ? inside : outside)++;
        }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

TEST_F(WindowTest, ScreenshotIsThePngOfTheBackBuffer) {
    Scene scene("Shot");
    struct Fill : Drawable {
        void Draw(RenderQueue& q) override {
            // Two clearly different halves make a mirrored or shifted picture easy to notice.
            q.ScreenCanvas().DrawRect({0, 0, float(Screen::width) * 0.5f, float(Screen::height)}, {1, 0, 0, 1});
        }
    };
    scene.CreateObject("Fill").AddComponent<Fill>();
    Render(scene);
    const TempFolder folder("window");
    const auto path = folder.path() / "shot.png";
    std::string error;
    ASSERT_TRUE(renderer.SaveScreenshot(path.string(), error)) << error;
    int w = 0, h = 0, n = 0;
    // Asks for three channels whatever the file holds, so the offsets below use 3 bytes per pixel.
    unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    // Top left red, right half sky: the rows are not upside down and the halves not swapped.
    EXPECT_EQ(data[0], 255);
    EXPECT_EQ(data[1], 0);
    // The last pixel of the last row, which is the bottom right corner.
    const unsigned char* right = data + (size_t(h - 1) * w + (w - 1)) * 3;
    EXPECT_LT(right[0], 250);
    stbi_image_free(data);
    // A folder that does not exist must give an error naming the path, not a silent failure.
    EXPECT_FALSE(renderer.SaveScreenshot("/nonexistent-folder/x.png", error));
    EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos);
}

namespace {
// Puts a window event into SDL's own queue, as if the window system had sent it; the next
// PollEvents picks it up.
void PushWindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
}
// Reduces the events to their types, so that a whole sequence can be compared at once.
std::vector<PlatformEvent::Type> Types(const std::vector<PlatformEvent>& events) {
    std::vector<PlatformEvent::Type> out;
    for (const auto& e : events) out.push_back(e.type);
    return out;
}
}  // namespace

TEST_F(WindowTest, PauseComesOncePerChangeAndResumeOnlyWhenFullyBack) {
    using T = PlatformEvent::Type;
    std::vector<PlatformEvent> events;
    // Opening a window produces events of its own, which would otherwise mix with the ones pushed
    // below.
    platform.PollEvents(events);  // whatever the window said on opening
    events.clear();

    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    platform.PollEvents(events);
    // Losing focus and being minimised are two reasons to pause but one change of state, so one
    // event is reported.
    EXPECT_EQ(Types(events), std::vector<T>{T::Pause});
    EXPECT_TRUE(platform.paused());

    events.clear();
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);  // still without focus: stays paused
    platform.PollEvents(events);
    EXPECT_TRUE(events.empty());
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    platform.PollEvents(events);
    // Both reasons have to be gone before the single Resume is sent.
    EXPECT_EQ(Types(events), std::vector<T>{T::Resume});

    events.clear();
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    platform.PollEvents(events);
    EXPECT_EQ(Types(events), std::vector<T>{T::Quit});
}

TEST_F(WindowTest, MouseAndFingersBothActAsTheFinger) {
    using T = PlatformEvent::Type;
    std::vector<PlatformEvent> events;
    platform.PollEvents(events);
    events.clear();

    // Down, move and up in a row, so that the checks below can follow the button's state through a
    // whole drag.
    platform.PushPointer(T::PointerDown, {100, 200});
    platform.PushPointer(T::PointerMove, {110, 220});
    platform.PushPointer(T::PointerUp, {120, 240});
    // SDL's mouse copy of a touch must not arrive twice.
    SDL_Event copy{};
    copy.type = SDL_MOUSEBUTTONDOWN;
    // SDL marks mouse events that it makes up from touches with this id, which is how they can be
    // told from a real mouse.
    copy.button.which = SDL_TOUCH_MOUSEID;
    copy.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&copy);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    // SDL gives finger positions as fractions of the window, so 0.5 and 0.25 mean half the width
    // and a quarter of the height.
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    SDL_PushEvent(&finger);
    platform.PollEvents(events);

    // Five inputs went in and four events come out: the mouse copy is the one left out.
    ASSERT_EQ(Types(events), (std::vector<T>{T::PointerDown, T::PointerMove, T::PointerUp, T::PointerDown}));
    EXPECT_EQ(events[0].position, vec2(100, 200));
    EXPECT_TRUE(events[1].pressed);  // a drag, the button still down
    EXPECT_FALSE(events[2].pressed);
    EXPECT_EQ(events[3].position, vec2(Screen::width * 0.5f, Screen::height * 0.25f));
    EXPECT_EQ(events[3].pointerId, 0);
}

TEST_F(WindowTest, WindowEventsReachTheInputModule) {
    using T = PlatformEvent::Type;
    std::vector<PlatformEvent> events;
    platform.PollEvents(events);
    events.clear();
    // Events change the state held by the device, and Sample turns that state into the frame the
    // game reads.
    DeviceInputSource device;
    InputFrame frame;

    // The pointer and the W key go down and are not released anywhere in this test, so the pause
    // further down is the one thing that can let go of them.
    platform.PushPointer(T::PointerDown, {120, 300});
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_w;
    SDL_PushEvent(&key);
    platform.PollEvents(events);
    for (const PlatformEvent& e : events) FeedDeviceInput(e, device);
    device.Sample(1.0f / 60.0f, frame);
    EXPECT_TRUE(frame.pointerDown);
    EXPECT_EQ(frame.pointerPosition, vec2(120, 300));
    EXPECT_TRUE(frame.keys.Has(KeyCode::W));

    // Going to the background lets go of everything.
    events.clear();
    // A window in the background may miss the release of a key or button. Without letting go here
    // the game would come back with W still held.
    PlatformEvent pause;
    pause.type = T::Pause;
    FeedDeviceInput(pause, device);
    device.Sample(1.0f / 60.0f, frame);
    EXPECT_FALSE(frame.pointerDown);
    EXPECT_FALSE(frame.keys.Has(KeyCode::W));
}

TEST_F(WindowTest, ResizingChangesTheLogicalScreenAndTheFrameFillsIt) {
    // The fixture's window is reached through its current GL context.
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 600, 800);
    std::vector<PlatformEvent> events;
    bool resized = false;
    // Gives the answer up to a second to arrive, 100 rounds of 10 ms.
    for (int i = 0; i < 100 && !resized; ++i) {  // the X server answers in its own time
        platform.PollEvents(events);
        for (const auto& e : events) resized |= e.type == PlatformEvent::Type::Resize;
        if (!resized) SDL_Delay(10);
    }
    ASSERT_TRUE(resized);
    EXPECT_EQ(Screen::width, 600);
    EXPECT_EQ(Screen::height, 800);

    Scene scene("Resized");
    struct Corner : Drawable {
        void Draw(RenderQueue& q) override {
            // A square of 20 in the bottom right corner; it would miss the corner if the frame
            // were still laid out for the old size.
            q.ScreenCanvas().DrawRect({float(Screen::width) - 20, float(Screen::height) - 20, 20, 20}, {1, 0, 0, 1});
        }
    };
    scene.CreateObject("Corner").AddComponent<Corner>();
    Render(scene);
    platform.SwapBuffers();  // the loop swaps every frame; the driver takes the new size there
    Render(scene);
    EXPECT_EQ(width, platform.drawableSize().x);
    const Pixel corner = At({float(Screen::width) - 5, float(Screen::height) - 5});
    EXPECT_TRUE(Dominant(corner, 'r'));
    // Screen is global and outlasts this window, so the usual size is restored for the tests that
    // follow.
    SDL_SetWindowSize(window, 540, 960);
    for (int i = 0; i < 20; ++i) platform.PollEvents(events);
    // Set directly as well, because the resize may not have been answered within the 20 polls
    // above.
    Screen::width = 540;
    Screen::height = 960;
}

TEST_F(WindowTest, InterfaceLabelsDrawAtTheirRectsAndATweenedScaleBakesNoNewGlyphs) {
    Scene scene("Labels");
    GameObject& root = scene.CreateObject("Canvas");
    root.AddComponent<Canvas>();
    GameObject& g = scene.CreateObject("Label", &root.transform());
    auto& rt = g.AddComponent<RectTransform>();
    // Anchors and pivot in the middle with no offset centre the rect on the screen, so it reaches
    // 200 to either side and 40 up and down.
    rt.anchorMin = rt.anchorMax = rt.pivot = vec2(0.5f);
    rt.sizeDelta = {400, 80};
    auto& text = g.AddComponent<Text>();
    // The tags make one label use both fonts and two colours, and neither tag may show up as text.
    text.SetText("<b>Niveau</b> <color=#ff0000>12</color>");
    text.fontSize = 40;
    Render(scene);
    // White and red glyphs around the centre of the screen, nothing near the corners.
    int white = 0, red = 0, outside = 0;
    for (int y = 0; y < Screen::height; y += 2)
        for (int x = 0; x < Screen::width; x += 2) {
            const Pixel p = At({float(x), float(y)});
            const bool inRect = std::abs(x - Screen::width / 2) < 200 && std::abs(y - Screen::height / 2) < 40;
            // White or red beyond the rect means that the label was drawn in the wrong place or
            // ran over its bounds.
            if (p.r > 230 && p.g > 230 && p.b > 230) (inRect ? white : outside)++;
            if (p.r > 200 && p.g < 60 && p.b < 60) (inRect ? red : outside)++;
        }
    EXPECT_GT(white, 30);
    EXPECT_GT(red, 10);
    EXPECT_EQ(outside, 0);

    // Bold and regular are separate fonts and the label uses both, so their counts are added.
    const size_t baked = renderer.font(true)->bakedSizes() + renderer.font(false)->bakedSizes();
    // At font size 40 these scales ask for 42, 44, 46.8, 49.2 and 52. Baking a set of glyphs for
    // each step of a tween would keep filling the font textures.
    for (float s : {1.05f, 1.1f, 1.17f, 1.23f, 1.3f}) {
        g.transform().SetLocalScale(vec3(s));
        Render(scene);
    }
    EXPECT_EQ(renderer.font(true)->bakedSizes() + renderer.font(false)->bakedSizes(), baked);
}

// The monster's jump clip lifts it off the ground on screen and sets it down again.
TEST_F(WindowTest, AJumpClipVisiblyLiftsTheMonster) {
    Scene scene("Showcase");
    App app(scene);
    const ShowcaseLandmarks marks = BuildShowcaseScene(scene, /*animate=*/false);
    Transform& blue = marks.blueMonster->transform();
    Animator& animator = marks.blueMonster->AddComponent<Animator>();
    animator.controller =
        AnimatorController::LoadFile(std::string(MENAGERIE_ASSETS_DIR) + "/anim/monster.controller.json");
    // Fatal, because the rest of the test needs the clips that this controller brings.
    ASSERT_NE(animator.controller, nullptr);
    // The share of blue pixels in a small square of the screen around a world point.
    auto blueShare = [&](const vec3& world) {
        // Projected anew on each call, so the samples follow the camera should it move between
        // frames.
        const vec3 c = Camera::main()->WorldToScreenPoint(world);
        int blueCount = 0, all = 0;
        // Takes 9 by 9 samples two points apart, 81 in all; a share of them tolerates eyes,
        // outlines and shading where a single pixel would not.
        for (float dy = -8; dy <= 8; dy += 2)
            for (float dx = -8; dx <= 8; dx += 2, ++all) blueCount += bool(Dominant(At({c.x + dx, c.y + dy}), 'b'));
        return float(blueCount) / float(all);
    };
    for (int i = 0; i < 3; ++i) {
        app.Frame(1.0f / 60.0f);
        Render(scene);
    }
    // A copy of the position, so it stays at the starting place while the monster moves.
    const vec3 rest = blue.position();
    const vec3 body{0.0f, 0.44f, 0.0f};  // the middle of the body, at the monster's size
    EXPECT_GT(blueShare(rest + body), 0.5f);
    std::string error;
    EXPECT_TRUE(
        renderer.SaveScreenshot((std::filesystem::temp_directory_path() / "menagerie-jump-rest.png").string(), error))
        << error;

    animator.SetTrigger("jump");
    // Runs until the middle of the jump, or for two seconds at most. The name is tested first
    // because before the switch normalizedTime belongs to another clip.
    for (int i = 0; i < 120 && !(animator.IsName("Jump") && animator.normalizedTime() >= 0.5f); ++i) {
        app.Frame(1.0f / 60.0f);
        Render(scene);
    }
    ASSERT_TRUE(animator.IsName("Jump"));
    const vec3 top = blue.position();
    EXPECT_GT(top.y - rest.y, 1.0f);
    // The jump must go straight up, with no drift across the ground.
    EXPECT_NEAR(glm::length(vec2(top.x - rest.x, top.z - rest.z)), 0.0f, 1e-3f);
    EXPECT_TRUE(
        renderer.SaveScreenshot((std::filesystem::temp_directory_path() / "menagerie-jump-top.png").string(), error))
        << error;
    EXPECT_GT(blueShare(top + body), 0.5f) << "drawn where the clip lifted it";
    EXPECT_LT(blueShare(rest + body), 0.2f) << "and no longer on the ground";

    // Back on the ground once the clip ends.
    for (int i = 0; i < 60; ++i) {
        // One more second of frames covers the second half of the clip and the return to idle.
        app.Frame(1.0f / 60.0f);
        Render(scene);
    }
    EXPECT_TRUE(animator.IsName("Idle"));
    EXPECT_GT(blueShare(rest + body), 0.5f);
}

TEST_F(WindowTest, AMinimapCameraDrawsItsLayersIntoAnInterfaceImage) {
    Scene scene("Minimap");
    // Makes a coloured box on a given layer. Its material is unlit, so the pixels can be checked
    // against the plain colours.
    auto paint = [&](const char* name, const color& c, vec3 at, vec3 size, int layer) {
        GameObject& g = scene.CreateObject(name);
        g.layer = layer;
        g.transform().SetPosition(at);
        g.transform().SetLocalScale(size);
        auto& r = g.AddComponent<MeshRenderer>();
        r.mesh = MeshShape::Box(vec3(1.0f));
        auto m = std::make_shared<Material>(name, "Unlit");
        m->SetColor(c);
        r.SetSharedMaterial(m);
        return &g;
    };
    constexpr int kIconLayer = 8;
    // Two units wide around the origin, so its front face lies at z = -1 and its top at y = 1.
    paint("Red", {1, 0, 0, 1}, {0, 0, 0}, vec3(2.0f), 0);
    paint("North", {0, 1, 0, 1}, {0, 0, 4}, vec3(1.5f), 0);
    // Floats above the red block, with its top face at 1.5 + 0.05 = 1.55. Seen from above it hides
    // the middle of the block.
    paint("Icon", {0, 0, 1, 1}, {0, 1.5f, 0}, {1.2f, 0.1f, 1.2f}, kIconLayer);
    paint("East", {1, 1, 0, 1}, {4, -0.5f, 0}, vec3(1.0f), 0);  // low, out of the world view's way

    GameObject& mainObject = scene.CreateObject("Main Camera");
    mainObject.tag = "MainCamera";
    mainObject.transform().SetPositionAndRotation({0, 3, -8}, LookRotation(vec3(0, -3, 8)));
    Camera& main = mainObject.AddComponent<Camera>();
    // One bit per layer: every bit is set except bit 8.
    main.cullingMask = ~(1u << kIconLayer);  // the world view never shows the icons

    // Shared by the minimap camera, which draws into it, and the RawImage, which shows it.
    auto picture = std::make_shared<RenderTexture>();
    picture->width = picture->height = 128;
    GameObject& mapObject = scene.CreateObject("Minimap Camera");
    // Looking straight down leaves the roll open, so +Z is given as the upward direction of the
    // picture.
    mapObject.transform().SetPositionAndRotation({0, 20, 0}, LookRotation({0, -1, 0}, {0, 0, 1}));  // north up
    Camera& map = mapObject.AddComponent<Camera>();
    map.orthographic = true;
    // Half the height of the view, so the map shows 12 units from top to bottom.
    map.orthographicSize = 6.0f;
    map.clearFlags = CameraClearFlags::SolidColor;
    map.backgroundColor = {0.1f, 0.1f, 0.1f, 1.0f};
    map.targetTexture = AssetRef<RenderTexture>(picture);
    // The map must be finished before the interface shows it, as this test renders a single frame.
    map.depth = -1;

    // An inset camera over the screen's bottom-left corner that only clears its rect.
    GameObject& insetObject = scene.CreateObject("Inset Camera");
    Camera& inset = insetObject.AddComponent<Camera>();
    // Fractions of the screen measured from the top left: the bottom fifth of the height and the
    // left 30 percent of the width.
    inset.rect = {0.0f, 0.8f, 0.3f, 0.2f};
    inset.clearFlags = CameraClearFlags::SolidColor;
    inset.backgroundColor = {1, 0, 1, 1};
    // No layer is drawn, so what appears in the rect is the background colour alone.
    inset.cullingMask = 0;
    // Has to come after the main camera, whose view would otherwise cover the rect again.
    inset.depth = 5;

    GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& panel = scene.CreateObject("Minimap", &canvas.transform());
    auto& rt = panel.AddComponent<RectTransform>();
    // Anchored by its top left corner, the map covers 380 to 520 across and 20 to 160 down, with
    // its centre at (450, 90).
    rt.anchorMin = rt.anchorMax = rt.pivot = vec2(0.0f);
    rt.anchoredPosition = {380, 20};
    rt.sizeDelta = {140, 140};
    panel.AddComponent<RawImage>().texture = AssetRef<RenderTexture>(picture);

    // Four steps of setup create three cameras, and only the tagged one may be taken as the main
    // view.
    ASSERT_EQ(Camera::main(), &main);
    Render(scene);
    std::string error;
    const TempFolder folder("minimap");
    EXPECT_TRUE(renderer.SaveScreenshot(folder.File("minimap.png"), error)) << error;

    // The world view: the red block, and no icon over it.
    EXPECT_TRUE(Dominant(AtWorld({0, 0, -1.01f}), 'r'));
    // A point on the icon's top face: if the culling mask were ignored, blue would show here.
    EXPECT_FALSE(Dominant(AtWorld({0, 1.55f, 0}), 'b'));
    // The minimap, seen from above with north up: the icon over the block, the north block above it.
    EXPECT_TRUE(Dominant(At({450, 90}), 'b'));
    // Six units span 70 logical points, so the block at z = 4 appears about 47 above the centre,
    // at y = 43.
    EXPECT_TRUE(Dominant(At({450, 90 - 70 * 4.0f / 6.0f}), 'g'));
    const Pixel east = At({450 + 70 * 4.0f / 6.0f, 90});
    EXPECT_TRUE(east.r > 200 && east.g > 200 && east.b < 60) << "east is on the right, not mirrored";
    // Sixty points below the centre is about 5.1 units to the south, where nothing stands.
    const Pixel south = At({450, 150});
    // The background of 0.1 per channel comes to a sum of about 77.
    EXPECT_LT(south.r + south.g + south.b, 120) << "the map's own background";
    // The inset camera's rect, and only its rect.
    const Pixel in = At({Screen::width * 0.15f, Screen::height * 0.9f});
    EXPECT_TRUE(in.r > 200 && in.g < 60 && in.b > 200) << in.r << "," << in.g << "," << in.b;
    const Pixel out = At({Screen::width * 0.5f, Screen::height * 0.9f});
    EXPECT_FALSE(out.r > 200 && out.g < 60 && out.b > 200);
    // Just above the rect, which begins at 0.8 of the height.
    const Pixel above = At({Screen::width * 0.15f, Screen::height * 0.78f});
    EXPECT_FALSE(above.r > 200 && above.g < 60 && above.b > 200);
}

TEST_F(WindowTest, ATextureOutsideTheAssetsFolderIsNeverRead) {
    // A red picture beside the assets folder, reached by "..", by an absolute path and by a link.
    namespace fs = std::filesystem;
    // The process id keeps test runs that happen at the same time out of each other's folders.
    const fs::path base = fs::temp_directory_path() / ("menagerie-window-textures-" + std::to_string(::getpid()));
    // Clears what an interrupted run with the same process id may have left.
    fs::remove_all(base);
    fs::create_directories(base / "assets" / "textures");
    fs::create_directories(base / "outside");
    std::vector<uint8_t> red(4 * 4 * 4, 0);
    // Sets red and alpha and leaves green and blue at 0, which is what the check on green relies
    // on.
    for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    const fs::path picture = base / "outside" / "Red.png";
    // The last argument is the length of a row in bytes: 4 pixels of 4 bytes.
    ASSERT_TRUE(stbi_write_png(picture.string().c_str(), 4, 4, 4, red.data(), 16));
    // The link itself lies inside the assets folder and only its target is outside, so comparing
    // the path as written would not reveal it.
    fs::create_symlink(picture, base / "assets" / "textures" / "Red.png");
    TypeRegistry types;
    AssetDatabase db(types, base / "assets");

    for (const std::string& path : std::vector<std::string>{"../outside/Red", picture.string(), "textures/Red"}) {
        SCOPED_TRACE(path);
        // A new capture for each path, so a message logged for one cannot stand in for the next.
        LogCapture log;
        Scene scene("Sprite");
        GameObject& cam = scene.CreateObject("Cam");
        cam.tag = "MainCamera";
        cam.AddComponent<Camera>();
        GameObject& g = scene.CreateObject("Sprite");
        g.transform().SetPosition({0, 0, 5});
        // Large enough at a distance of 5 to cover the middle of the screen, where the pixel is
        // read.
        g.transform().SetLocalScale(vec3(20.0f));
        g.AddComponent<SpriteRenderer>().sprite = MakeSprite("Square", path);
        gfx::SceneRenderer fresh{renderer};  // textures are kept by path per scene renderer
        RenderQueue& q =
            renderer.BeginFrame(Camera::main(), platform.drawableSize(), {float(Screen::width), float(Screen::height)});
        fresh.Draw(scene, q);
        renderer.EndFrame();
        ASSERT_TRUE(renderer.ReadPixels(pixels, width, height));
        const Pixel p = At({Screen::width * 0.5f, Screen::height * 0.5f});
        // Green separates the two outcomes: the red picture has none, a white quad has plenty.
        EXPECT_GT(p.g, 200) << p.r << "," << p.g << "," << p.b;  // the plain white quad, not the red file
        EXPECT_TRUE(log.Contains("drawn as plain colour")) << path;
    }
    fs::remove_all(base);
}
