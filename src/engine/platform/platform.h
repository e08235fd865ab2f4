// The desktop or device window: SDL video, one window, its GL context, and its events. The
// logical screen (Screen::width/height) is the window's size in points; the drawable may have
// more pixels on a high-DPI display, and the renderer scales to it.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/math.h"
#include "platform/platform_event.h"

struct SDL_Window;

namespace eng {

enum class GraphicsApi { None, GLES3, GL33Core };

struct WindowSettings {
    std::string title = "Menagerie";
    int width = 540;   // [Units: pt] [Limit: > 0] logical size, portrait by default
    int height = 960;  // [Units: pt] [Limit: > 0]
    bool resizable = true;
    bool highDpi = true;
    bool vsync = true;    // off for benchmarks, so frame times are the renderer's own
    int msaaSamples = 0;  // [Limit: 0, 2, 4] multisampling of the back buffer
    bool hidden = false;  // tests may render without showing the window
};

class Platform {
public:
    Platform() = default;
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Why there is no display to open a window on, or empty when there may be one. Only looks at
    // the environment; Open still may fail.
    static std::string MissingDisplayReason();

    // Opens SDL video, the window and a GL ES 3.0 context (desktop GL 3.3 core when ES is not
    // offered). On failure `error` says what failed and everything opened so far is closed.
    bool Open(const WindowSettings& settings, std::string& error);
    void Close();
    bool isOpen() const { return _window != nullptr; }

    // Appends the events since the last call. Pause and Resume come once per change.
    void PollEvents(std::vector<PlatformEvent>& out);
    void SwapBuffers();
    // Sleeps until an event arrives or `timeoutMs` passes (while paused, nothing else runs).
    void WaitForEvents(int timeoutMs);
    // Queues a mouse event at logical `position`, read by the next PollEvents like a real one.
    void PushPointer(PlatformEvent::Type type, vec2 position);

    GraphicsApi api() const { return _api; }
    const std::string& apiDescription() const { return _apiDescription; }
    ivec2 windowSize() const;    // logical points
    ivec2 drawableSize() const;  // real pixels
    // Drawable pixels per logical point (2 on a typical high-DPI phone).
    float pixelScale() const;
    bool paused() const { return _paused; }
    // Mesa's llvmpipe or softpipe: no GPU under this context.
    bool IsSoftwareRenderer() const;
    // Sets Screen::width/height and dpi from the window again.
    void RefreshScreen() { UpdateScreen(); }

    // The SDL window and its GL context, for a tool drawn over the game (the inspector).
    SDL_Window* sdlWindow() const { return _window; }
    void* glContext() const { return _context; }
    // Sees every SDL_Event (passed as a pointer to it) before it becomes a PlatformEvent; true
    // keeps a pointer, wheel or key event from the game. Empty costs nothing.
    std::function<bool(const void* sdlEvent)> nativeEventFilter;

private:
    bool CreateWindowAndContext(const WindowSettings& settings, GraphicsApi api, std::string& error);
    void SetPaused(bool paused, std::vector<PlatformEvent>& out);
    void UpdateScreen();

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    GraphicsApi _api = GraphicsApi::None;
    std::string _apiDescription;
    bool _videoInitialised = false;
    bool _paused = false;
    bool _minimised = false;
    bool _focusLost = false;
    bool _mouseDown = false;
};

}  // namespace eng
