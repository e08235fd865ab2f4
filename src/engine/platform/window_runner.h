// The window's frame loop: platform events, App::Frame, then the scene rendered, as many frames
// as asked. What runs inside (the game session, the showcase) is a WindowContent. This header
// needs no SDL or GL, so the headless build compiles its callers; there RunWindow says the build
// has no window.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/math.h"
#include "core/screen.h"
#include "platform/platform_event.h"

struct SDL_Window;

namespace eng {

class App;
class DeviceInputSource;
class Scene;

class WindowContent;

// A tool drawn over the game after the scene (the inspector), with its own GL drawing; F1
// toggles it. It is made on first opening, so a run that never opens it pays nothing.
class WindowOverlay {
public:
    virtual ~WindowOverlay() = default;
    // An SDL_Event before the game sees it (only while open); true keeps it from the game.
    virtual bool OnNativeEvent(const void* sdlEvent) = 0;
    // After the scene is drawn, into the back buffer: what drawing it took.
    struct SceneDrawn {
        int drawCalls = 0;
        double renderMilliseconds = 0.0;
    };
    virtual void Draw(WindowContent& content, const SceneDrawn& drawn) = 0;
};

// What an overlay needs to draw: the SDL window and its current GL context.
struct WindowOverlayHost {
    SDL_Window* window = nullptr;
    void* glContext = nullptr;
    bool gles = true;  // OpenGL ES 3.0, else desktop 3.3 core
};

struct WindowRunOptions {
    int width = 540;  // [Units: pt] logical size of the window
    int height = 960;
    int frames = -1;         // [Limit: -1 or >= 1] quit after this many frames; -1 runs until closed
    std::string screenshot;  // PNG of the last frame, when not empty
    bool benchmark = false;  // print frame-time figures at the end; no vsync
    bool hidden = false;     // render without showing the window (tests)
    bool openAudio = true;
    bool showStats = false;  // the F3 overlay from the start
    int msaaSamples = 4;     // [Limit: 0, 2, 4] smooth edges; dropped when the display cannot or renders in software
    std::string title = "Menagerie";
    // [Units: pt] what a phone's notch and corners would cover; the desktop has none of its
    // own, so a designer sets them here to see the menus fit.
    ScreenInsets safeArea{};
    // The F1 overlay; empty: F1 does nothing. Null from it: the overlay could not start.
    std::function<std::unique_ptr<WindowOverlay>(const WindowOverlayHost&)> makeOverlay;
    bool overlayOpen = false;  // open from the first frame
    // Before each frame with the overlay made (tests drive it here); may be empty.
    std::function<void(WindowOverlay&, WindowContent&, int frame)> onOverlayFrame;
};

// What the loop can do for the content between frames.
class WindowControls {
public:
    virtual ~WindowControls() = default;
    // A pointer event at logical (x, y) delivered as a real mouse event on the next poll.
    virtual void InjectPointer(PlatformEvent::Type type, vec2 position) = 0;
    virtual void RequestQuit() = 0;
    virtual void RequestPause(bool paused) = 0;
    // Saves this frame, once drawn, as PNG at `path`.
    virtual void RequestScreenshot(std::string path) = 0;
};

class WindowContent {
public:
    virtual ~WindowContent() = default;
    virtual App& app() = 0;
    virtual Scene& scene() = 0;
    // Before each frame's events are read; false ends the run (as a quit).
    virtual bool BeforeFrame(WindowControls& /*controls*/) { return true; }
    // Pointer and key events, after the loop took pause, resume, quit and its own keys.
    virtual void OnEvent(const PlatformEvent& /*event*/) {}
    // Where the window's finger, mouse and keys go; null keeps them from the game.
    virtual DeviceInputSource* deviceInput() { return nullptr; }
    // One frame of `deltaTime` real seconds; a session also moves its clock here.
    virtual void Frame(float deltaTime);
    // Real seconds that passed in the background, where no frame runs.
    virtual void Background(float /*seconds*/) {}
};

struct WindowRunResult {
    int exitCode = 0;
    int framesRendered = 0;
    double meanFrameMilliseconds = 0.0;
    double p99FrameMilliseconds = 0.0;
};

// Opens the window, builds the content with `makeContent` once the GL context exists, and runs.
// Exit code 0 on a normal end; 1 when there is no display, no GL context or no content (the
// reason is one line on standard error).
WindowRunResult RunWindow(const WindowRunOptions& options,
                          const std::function<std::unique_ptr<WindowContent>(std::string& error)>& makeContent);

// The built-in showcase scene as window content (see render/showcase_scene.h). `beforeFrame` runs
// before each frame and ends the run by returning false; it may be empty.
inline constexpr const char* kShowcaseSceneName = "Showcase";
std::unique_ptr<WindowContent> MakeShowcaseContent(std::function<bool(WindowControls&)> beforeFrame);

// The showcase in a hidden window, rendered one frame per Step and waited for; for benchmarks.
// `extraObjects` adds that many more shapes to stress instancing. Null, with the reason, when there
// is no display or no window in this build.
class ShowcaseFrames {
public:
    virtual ~ShowcaseFrames() = default;
    virtual void Step(float deltaTime) = 0;  // App::Frame, render, and wait for the GPU
    virtual int drawCalls() const = 0;
};
std::unique_ptr<ShowcaseFrames> OpenShowcaseFrames(int width, int height, int extraObjects, std::string& error);

// Hands a window event to the input module's device source (pause lets everything go).
void FeedDeviceInput(const PlatformEvent& event, DeviceInputSource& device);

// Mean and 99th percentile (nearest rank) of frame times in ms.
void FrameTimeFigures(std::vector<double> milliseconds, double& mean, double& p99);

}  // namespace eng
