/*
 * Puts a WindowContent on screen: the window, renderer and content are opened in that order, since
 * each builds on the one before, and are torn down in reverse. Each pass of the loop lets the
 * content act, hands it the window's events, steps its app by the last frame's measured time, then
 * draws its scene and swaps. The content asks for a quit, pause or screenshot through flags that
 * the loop picks up at fixed points. The showcase supplies a ready-made content, and also a
 * hidden-window variant that a benchmark steps itself, without the loop.
 */
#include "platform/window_runner.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "camera/camera.h"
#include "core/log.h"
#include "core/screen.h"
#include "input/input_source.h"
#include "platform/audio_output.h"
#include "platform/platform.h"
#include "render/drawable.h"
#include "render/gl.h"
#include "render/renderer.h"
#include "render/scene_renderer.h"
#include "render/showcase_scene.h"
#include "scene/scene.h"

namespace eng {

using gfx::AddShowcaseCrowd;
using gfx::BuildShowcaseScene;
using gfx::DrawScene;
using gfx::RenderQueue;

namespace {

constexpr int kWarmUpFrames = 10;  // shader compiles and glyph baking are not frame times

// Quit, pause and screenshot requests are only noted here and acted on when the loop reaches them;
// a second request before that replaces the first. Pointers skip the flags and go straight into
// the platform's event queue.
class Controls final : public WindowControls {
public:
    explicit Controls(Platform& p) : _platform(p) {}
    void InjectPointer(PlatformEvent::Type type, vec2 position) override { _platform.PushPointer(type, position); }
    void RequestQuit() override { quit = true; }
    void RequestPause(bool paused) override { pause = paused ? 1 : 0; }
    void RequestScreenshot(std::string path) override { screenshot = std::move(path); }
    bool quit = false;
    std::string screenshot;
    int pause = -1;  // -1 nothing asked

private:
    Platform& _platform;
};

class ShowcaseContent final : public WindowContent {
public:
    explicit ShowcaseContent(std::function<bool(WindowControls&)> beforeFrame) : _beforeFrame(std::move(beforeFrame)) {
        BuildShowcaseScene(_scene);
    }
    App& app() override { return _app; }
    Scene& scene() override { return _scene; }
    bool BeforeFrame(WindowControls& controls) override { return !_beforeFrame || _beforeFrame(controls); }

private:
    // The scene is declared before the app built on it, so it is also destroyed after it.
    Scene _scene{kShowcaseSceneName};
    App _app{_scene};
    std::function<bool(WindowControls&)> _beforeFrame;
};

class HiddenShowcase final : public ShowcaseFrames {
public:
    bool Open(int width, int height, int extraObjects, std::string& error) {
        if (const std::string why = Platform::MissingDisplayReason(); !why.empty()) {
            error = why;
            return false;
        }
        WindowSettings ws;
        ws.width = width;
        ws.height = height;
        ws.hidden = true;
        ws.vsync = false;
        if (!_platform.Open(ws, error)) return false;
        // The shader dialect has to match the context that Open settled on, which may be desktop
        // GL.
        if (!_renderer.Init(_platform.api() == GraphicsApi::GLES3 ? gl::Dialect::ES300 : gl::Dialect::GL330, error))
            return false;
        BuildShowcaseScene(_scene);
        AddShowcaseCrowd(_scene, extraObjects);
        return true;
    }
    // Window events are drained and dropped, so input cannot change what a benchmark draws. The
    // closing glFinish blocks until the GPU is done; without it, a caller timing Step could
    // measure little more than the queueing of commands.
    void Step(float dt) override {
        std::vector<PlatformEvent> ignored;
        _platform.PollEvents(ignored);
        _app.Frame(dt);
        RenderQueue& q = _renderer.BeginFrame(Camera::main(), _platform.drawableSize(),
                                              {float(Screen::width), float(Screen::height)});
        _sceneRenderer.Draw(_scene, q);
        _renderer.EndFrame();
        _platform.SwapBuffers();
        glFinish();
    }
    int drawCalls() const override { return _renderer.stats().drawCalls; }

private:
    Platform _platform;  // first in, last out: the GL context outlives the renderer
    gfx::Renderer _renderer;
    gfx::SceneRenderer _sceneRenderer{_renderer};
    Scene _scene{kShowcaseSceneName};
    App _app{_scene};
};

}  // namespace

// Defined here because the header only forward-declares App.
void WindowContent::Frame(float deltaTime) { app().Frame(deltaTime); }

// Resume, Resize and Quit fall through to the default: they carry no input.
void FeedDeviceInput(const PlatformEvent& e, DeviceInputSource& device) {
    using T = PlatformEvent::Type;
    using Touch = DeviceInputSource::TouchAction;
    switch (e.type) {
        case T::PointerDown:
        case T::PointerUp:
            if (e.touch)
                device.OnTouch(e.fingerId, e.type == T::PointerDown ? Touch::Down : Touch::Up, e.position);
            else
                device.OnMouseButton(e.type == T::PointerDown, e.position);
            break;
        case T::PointerMove:
            if (e.touch)
                device.OnTouch(e.fingerId, Touch::Move, e.position);
            else
                device.OnMouseMove(e.position);
            break;
        case T::KeyDown:
            // Auto-repeat is dropped, so a held key counts as one press until its KeyUp.
            if (!e.repeat) device.OnKey(e.key, true);
            break;
        case T::KeyUp: device.OnKey(e.key, false); break;
        // Once focus is gone the matching key or button release may never reach this window, so
        // everything held is let go now.
        case T::Pause: device.ReleaseAll(); break;
        default: break;
    }
}

std::unique_ptr<ShowcaseFrames> OpenShowcaseFrames(int width, int height, int extraObjects, std::string& error) {
    auto s = std::make_unique<HiddenShowcase>();
    // On failure the half-opened object is destroyed on return, and its Platform closes whatever
    // it had opened.
    if (!s->Open(width, height, extraObjects, error)) return nullptr;
    return s;
}

std::unique_ptr<WindowContent> MakeShowcaseContent(std::function<bool(WindowControls&)> beforeFrame) {
    return std::make_unique<ShowcaseContent>(std::move(beforeFrame));
}

// The locals are declared in dependency order, so an early return destroys the content and
// renderer while the platform's GL context still exists.
WindowRunResult RunWindow(const WindowRunOptions& options,
                          const std::function<std::unique_ptr<WindowContent>(std::string& error)>& makeContent) {
    WindowRunResult result;
    auto fail = [&](const std::string& message) {
        std::fprintf(stderr, "menagerie play: %s\n", message.c_str());
        result.exitCode = 1;
        return result;
    };
    if (const std::string why = Platform::MissingDisplayReason(); !why.empty()) return fail(why);

    Platform platform;
    WindowSettings ws;
    ws.title = options.title;
    ws.width = options.width;
    ws.height = options.height;
    ws.vsync = !options.benchmark;
    ws.hidden = options.hidden;
    ws.msaaSamples = options.msaaSamples;
    std::string error;
    if (!platform.Open(ws, error)) return fail(error);

    gfx::Renderer renderer;
    if (!renderer.Init(platform.api() == GraphicsApi::GLES3 ? gl::Dialect::ES300 : gl::Dialect::GL330, error))
        return fail("the renderer could not start on " + platform.apiDescription() + ": " + error);
    renderer.showStats = options.showStats;
    gfx::SceneRenderer sceneRenderer(renderer);

    std::unique_ptr<WindowContent> content = makeContent(error);
    if (!content) return fail(error.empty() ? "nothing to run" : error);
    platform.RefreshScreen();  // the content may have set the logical screen to its own default
    // Set after the content is made, so these insets win over any it set while being built.
    Screen::safeAreaInsets = options.safeArea;
    AudioOutput audio;
    if (options.openAudio) audio.Open();

    App& app = content->app();
    Controls controls(platform);
    std::unique_ptr<WindowOverlay> overlay;
    FramePhaseTimes phaseTimes;
    bool overlayOpen = false;
    bool overlayFailed = false;
    // Closing only detaches the overlay: the object is kept and the next opening reuses it. A
    // failed creation is remembered, so F1 does not try again. The event filter and the app's
    // phase-time pointer are set only while it is open, and both refer to locals of this function.
    auto setOverlayOpen = [&](bool open) {
        if (open && !overlay && !overlayFailed && options.makeOverlay) {
            overlay =
                options.makeOverlay({platform.sdlWindow(), platform.glContext(), platform.api() == GraphicsApi::GLES3});
            overlayFailed = !overlay;
        }
        overlayOpen = open && overlay;
        app.phaseTimes = overlayOpen ? &phaseTimes : nullptr;
        if (overlayOpen)
            platform.nativeEventFilter = [&overlay](const void* ev) { return overlay->OnNativeEvent(ev); };
        else
            platform.nativeEventFilter = nullptr;
    };
    if (options.overlayOpen) setOverlayOpen(true);
    std::vector<PlatformEvent> events;
    std::vector<double> frameMs;
    using Clock = std::chrono::steady_clock;
    // The clock starts after all the loading, which would otherwise count as part of the first
    // frame; that frame is stepped by a nominal 1/60 s.
    auto last = Clock::now();
    float dt = 1.0f / 60.0f;
    int screenshots = 0;
    bool screenshotSaved = false;

    while (!app.quit()) {
        if (options.frames > 0 && result.framesRendered >= options.frames) break;
        // Runs before the poll, so a pointer injected here arrives in this same pass. It also runs
        // while the app is paused, which lets the content ask for a resume or a quit.
        if (!content->BeforeFrame(controls) || controls.quit) {
            app.Quit();
            break;
        }
        if (controls.pause >= 0) {
            controls.pause ? app.Pause() : app.Resume();
            controls.pause = -1;
        }
        // PollEvents appends, so last pass's events must go first.
        events.clear();
        platform.PollEvents(events);
        for (const PlatformEvent& e : events) {
            switch (e.type) {
                case PlatformEvent::Type::Quit: app.Quit(); break;
                case PlatformEvent::Type::Pause:
                    // Held input is released before the app pauses. Pause and Resume are not
                    // passed to OnEvent.
                    if (DeviceInputSource* device = content->deviceInput()) FeedDeviceInput(e, *device);
                    app.Pause();
                    break;
                case PlatformEvent::Type::Resume: app.Resume(); break;
                case PlatformEvent::Type::KeyDown:
                    if (e.key == KeyCode::F3 && !e.repeat) renderer.showStats = !renderer.showStats;
                    if (e.key == KeyCode::F1 && !e.repeat && options.makeOverlay) setOverlayOpen(!overlayOpen);
                    if (e.key == KeyCode::F12 && !e.repeat) {
                        // Numbering restarts at 1 with each run, and a failed save still uses up
                        // its number.
                        const std::string path = "menagerie-screenshot-" + std::to_string(++screenshots) + ".png";
                        renderer.SaveScreenshot(path, error) ? Log::Infof("Window : saved {}", path)
                                                             : Log::Warningf("Window : {}", error);
                    }
                    if (DeviceInputSource* device = content->deviceInput()) FeedDeviceInput(e, *device);
                    content->OnEvent(e);
                    break;
                default:
                    if (DeviceInputSource* device = content->deviceInput()) FeedDeviceInput(e, *device);
                    content->OnEvent(e);
                    break;
            }
        }
        if (app.quit()) break;
        if (app.paused()) {
            // In the background nothing runs and nothing draws; only the time that passes counts.
            platform.WaitForEvents(100);
            const auto now = Clock::now();
            content->Background(float(std::chrono::duration<double>(now - last).count()));
            // Moving the mark here gives Background consecutive slices without gaps, and keeps the
            // time away out of the first frame after the resume.
            last = now;
            continue;
        }

        if (overlay && options.onOverlayFrame) options.onOverlayFrame(*overlay, *content, result.framesRendered);
        content->Frame(dt);
        if (app.quit()) break;
        const auto renderStart = overlayOpen ? Clock::now() : Clock::time_point{};
        const ivec2 drawable = platform.drawableSize();
        RenderQueue& queue =
            renderer.BeginFrame(Camera::main(), drawable, {float(Screen::width), float(Screen::height)});
        sceneRenderer.Draw(content->scene(), queue);
        renderer.EndFrame();
        // The time is taken before Draw is entered, so the overlay's own cost is not in the figure
        // it shows.
        if (overlayOpen)
            overlay->Draw(*content, {renderer.stats().drawCalls,
                                     std::chrono::duration<double, std::milli>(Clock::now() - renderStart).count()});
        ++result.framesRendered;
        // Saved before the swap, after which the back buffer's contents are undefined. The path is
        // cleared even when saving fails, so there is no retry on the next frame.
        if (!controls.screenshot.empty()) {
            if (!renderer.SaveScreenshot(controls.screenshot, error)) Log::Warningf("Window : {}", error);
            controls.screenshot.clear();
        }
        const bool lastFrame = options.frames > 0 && result.framesRendered >= options.frames;
        if (lastFrame && !options.screenshot.empty()) {
            // Failing to save the requested last frame ends the run with exit code 1; after a run
            // that ended early, the same failure is only a warning.
            if (!renderer.SaveScreenshot(options.screenshot, error)) return fail(error);
            screenshotSaved = true;
        }
        platform.SwapBuffers();

        const auto now = Clock::now();
        const double seconds = std::chrono::duration<double>(now - last).count();
        last = now;
        renderer.RecordFrameTime(float(seconds));
        // With 60 frames asked, frames 11 to 60 are kept. A run of 20 or fewer keeps them all, as
        // too few would be left, and so does an unlimited one, since -1 is below 20 too.
        if (result.framesRendered > kWarmUpFrames || options.frames <= 2 * kWarmUpFrames)
            frameMs.push_back(seconds * 1000.0);
        // After a 2 s stall the game moves on by only 0.1 s, while the recorded frame times keep
        // the full 2 s.
        dt = float(std::min(seconds, 0.1));
    }
    // A run that ended early (closed, or its script ran out) still gets its screenshot: the
    // scene as it is now, drawn once more.
    if (!options.screenshot.empty() && !screenshotSaved) {
        RenderQueue& queue =
            renderer.BeginFrame(Camera::main(), platform.drawableSize(), {float(Screen::width), float(Screen::height)});
        sceneRenderer.Draw(content->scene(), queue);
        renderer.EndFrame();
        if (overlayOpen) overlay->Draw(*content, {renderer.stats().drawCalls, 0.0});
        if (!renderer.SaveScreenshot(options.screenshot, error)) Log::Warningf("Window : {}", error);
    }
    // Reaching the frame limit is the one way out of the loop that has not already quit the app.
    if (!app.quit()) app.Quit();

    FrameTimeFigures(frameMs, result.meanFrameMilliseconds, result.p99FrameMilliseconds);
    if (options.benchmark) {
        // A mean of 0 reports 0 fps instead of dividing by zero; 16.667 ms gives 60.0.
        const double fps = result.meanFrameMilliseconds > 0 ? 1000.0 / result.meanFrameMilliseconds : 0.0;
        std::printf("{\"benchmark\":{\"frames\":%d,\"meanMs\":%.3f,\"p99Ms\":%.3f,\"fps\":%.1f,\"renderer\":\"%s\"}}\n",
                    result.framesRendered, result.meanFrameMilliseconds, result.p99FrameMilliseconds, fps,
                    platform.apiDescription().c_str());
        std::fflush(stdout);
    }
    // The order matters: the filter captures the overlay and the app holds a pointer to
    // phaseTimes, so both are cleared first. `app` refers into the content and must not be used
    // once that is reset. The platform closes last because the renderer's shutdown still needs its
    // context.
    platform.nativeEventFilter = nullptr;
    app.phaseTimes = nullptr;
    overlay.reset();  // while its GL context is current
    content.reset();
    renderer.Shutdown();
    audio.Close();
    platform.Close();
    return result;
}

}  // namespace eng
