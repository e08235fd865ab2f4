/*
 * Wraps one SDL window with its GL context and turns SDL's event queue into PlatformEvents. Open
 * tries several combinations of graphics API and multisampling, then publishes the window's size
 * to the global Screen, from which Resize events and finger positions are computed. PollEvents
 * drains the queue, keeps the button, focus and minimised flags, and folds the last two into
 * single Pause and Resume events. Close undoes whatever Open got done, so Open itself, its failure
 * paths and the destructor all rely on it.
 */
#include "platform/platform.h"

#include <cmath>
#include <cstdlib>

#include <SDL.h>

#include "core/log.h"
#include "core/screen.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace eng {

// The last one out shuts SDL down, which also frees its hints. Sanitizer builds keep the GL
// driver loaded instead: the leak checker trips over thread-local storage of an unloaded driver.
static void ShutDownSdl() {
#if !defined(__SANITIZE_ADDRESS__)
    SDL_Quit();
#endif
}

namespace {

// SDL's D-Bus link and the GL driver keep some allocations made while they start for the life of
// the process; leak checks in sanitizer builds are about our memory, not theirs.
struct DriverStartup {
#if defined(__SANITIZE_ADDRESS__)
    // The leak checker's switch is a nesting counter per thread, so disable and enable must pair
    // up; tying them to an object's lifetime covers every return of Open.
    DriverStartup() { __lsan_disable(); }
    ~DriverStartup() { __lsan_enable(); }
#endif
};

// Maps by offset within three consecutive runs, so KeyCode must keep letters, digits and F1 to F12
// in SDL's order: SDLK_c is SDLK_a + 2 and becomes A + 2. Keys without an entry become None.
KeyCode MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return KeyCode(int(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return KeyCode(int(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return KeyCode(int(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        default: return KeyCode::None;
    }
}

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

Platform::~Platform() { Close(); }

std::string Platform::MissingDisplayReason() {
#if defined(__linux__)
    if (!EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY"))
        return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
#endif
    return {};
}

bool Platform::Open(const WindowSettings& settings, std::string& error) {
    // Lets Open be called on a platform that is already open. It has to come before the hints,
    // since Close may end in SDL_Quit, which would drop them.
    Close();
    [[maybe_unused]] const DriverStartup driverStartup;
    // Touches arrive as finger events; the copies SDL would make as mouse events are dropped
    // below, and the mouse itself acts as the first finger.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    // Otherwise a click would arrive twice, as a mouse event and as an invented finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display: SDL could not start video (") + SDL_GetError() + ")";
        return false;
    }
    // Set only after success, because SDL counts subsystem starts and Close must give back just
    // the one taken here.
    _videoInitialised = true;

    // ES 3.0 first, desktop 3.3 core when Mesa offers no ES; multisampling only where it is offered.
    std::string esError, coreError;
    bool created = false;
    WindowSettings attempt = settings;
    // With 4 samples asked, the order is ES with 4, core with 4, ES with 0, core with 0, so a
    // multisampled core context wins over a plain ES one. With 0 or 1 asked, a second pass would
    // repeat the first and is skipped.
    for (int pass = 0; pass < 2 && !created; ++pass) {
        if (pass == 1) {
            if (settings.msaaSamples <= 1) break;
            attempt.msaaSamples = 0;
        }
        if (CreateWindowAndContext(attempt, GraphicsApi::GLES3, esError)) {
            created = true;
        } else if (CreateWindowAndContext(attempt, GraphicsApi::GL33Core, coreError)) {
            created = true;
            Log::Infof("Platform : OpenGL ES 3.0 unavailable ({}); using desktop OpenGL 3.3 core", esError);
        }
    }
    if (!created) {
        error =
            "could not create an OpenGL context: OpenGL ES 3.0 (" + esError + "), OpenGL 3.3 core (" + coreError + ")";
        Close();
        return false;
    }
    // A software rasteriser (Xvfb, CI) spends a quarter of its frame on multisampling; smooth
    // edges are for real GPUs.
    if (attempt.msaaSamples > 1 && IsSoftwareRenderer()) {
        // The sample count belongs to the window's pixel format and can't be changed afterwards,
        // so window and context are both made again, with the API that just worked.
        const GraphicsApi api = _api;
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
        SDL_DestroyWindow(_window);
        _context = nullptr;
        _window = nullptr;
        attempt.msaaSamples = 0;
        std::string again;
        if (!CreateWindowAndContext(attempt, api, again)) {
            error = "could not create an OpenGL context: " + again;
            Close();
            return false;
        }
        Log::Info("Platform : software renderer; multisampling is off");
    }
    SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
    UpdateScreen();
    return true;
}

bool Platform::CreateWindowAndContext(const WindowSettings& settings, GraphicsApi api, std::string& error) {
    // SDL keeps these attributes between calls. Without the reset, the sample count of a failed
    // attempt would carry over into the attempt without multisampling, which sets none.
    SDL_GL_ResetAttributes();
    if (api == GraphicsApi::GLES3) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    // These must be set before SDL_CreateWindow, which picks the pixel format from them.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    if (settings.msaaSamples > 1) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, settings.msaaSamples);
    }
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    _window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(settings.width, 1), std::max(settings.height, 1), flags);
    if (!_window) {
        error = SDL_GetError();
        return false;
    }
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
        error = SDL_GetError();
        SDL_DestroyWindow(_window);
        _window = nullptr;
        return false;
    }
    _api = api;
    int major = 0, minor = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
    // Text such as "OpenGL ES 3.0", which RunWindow puts in its renderer error and its benchmark
    // line.
    _apiDescription = (api == GraphicsApi::GLES3 ? "OpenGL ES " : "OpenGL core ") + std::to_string(major) + "." +
                      std::to_string(minor);
    return true;
}

// Frees the context before the window it draws to. Each handle and flag is cleared as it goes, so
// a second call, or one after a half-finished Open, releases nothing twice.
void Platform::Close() {
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    _context = nullptr;
    if (_window) SDL_DestroyWindow(_window);
    _window = nullptr;
    _api = GraphicsApi::None;
    if (_videoInitialised) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    _videoInitialised = false;
    // A mask of 0 asks for all subsystems, so SDL stays up while another user, such as an open
    // AudioOutput, still holds one.
    if (SDL_WasInit(0) == 0) ShutDownSdl();
    _paused = _minimised = _focusLost = _mouseDown = false;
}

bool Platform::IsSoftwareRenderer() const {
    using GetString = const unsigned char* (*)(unsigned int);
    // Fetched through SDL rather than linked. The call reads the current context, which is why
    // Open asks only after creating one. When the name can't be read the answer is false, and
    // multisampling stays on.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!_context || !getString) return false;
    const unsigned char* name = getString(0x1F01);  // GL_RENDERER
    if (!name) return false;
    const std::string renderer(reinterpret_cast<const char*>(name));
    return renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
           renderer.find("SWR") != std::string::npos;
}

ivec2 Platform::windowSize() const {
    int w = 0, h = 0;
    if (_window) SDL_GetWindowSize(_window, &w, &h);
    return {w, h};
}

ivec2 Platform::drawableSize() const {
    int w = 0, h = 0;
    if (_window) SDL_GL_GetDrawableSize(_window, &w, &h);
    return {w, h};
}

// Taken from the heights: a window 960 points high with 1920 pixel rows gives 2. Without a window,
// or with a height of 0, it is 1.
float Platform::pixelScale() const {
    const ivec2 w = windowSize(), d = drawableSize();
    return w.y > 0 ? float(d.y) / float(w.y) : 1.0f;
}

void Platform::UpdateScreen() {
    const ivec2 size = windowSize();
    // A window that reports no size leaves the previous logical screen in place.
    if (size.x > 0 && size.y > 0) {
        Screen::width = size.x;
        Screen::height = size.y;
    }
    Screen::dpi = 160.0f * pixelScale();
}

void Platform::SwapBuffers() {
    if (_window) SDL_GL_SwapWindow(_window);
}

// With a null target SDL leaves the event in the queue, so the next PollEvents still delivers it.
void Platform::WaitForEvents(int timeoutMs) { SDL_WaitEventTimeout(nullptr, timeoutMs); }

// Builds SDL's own event rather than a PlatformEvent, so that a pushed pointer also passes
// nativeEventFilter and updates _mouseDown. Positions are rounded to whole points, 10.6 to 11, and
// types other than the three pointer ones queue nothing.
void Platform::PushPointer(PlatformEvent::Type type, vec2 position) {
    SDL_Event ev{};
    const int x = int(std::lround(position.x)), y = int(std::lround(position.y));
    const Uint32 window = _window ? SDL_GetWindowID(_window) : 0;
    if (type == PlatformEvent::Type::PointerMove) {
        ev.type = SDL_MOUSEMOTION;
        ev.motion.windowID = window;
        ev.motion.which = 0;
        ev.motion.x = x;
        ev.motion.y = y;
        ev.motion.state = _mouseDown ? SDL_BUTTON_LMASK : 0;
    } else if (type == PlatformEvent::Type::PointerDown || type == PlatformEvent::Type::PointerUp) {
        ev.type = type == PlatformEvent::Type::PointerDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        ev.button.windowID = window;
        ev.button.which = 0;
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.state = type == PlatformEvent::Type::PointerDown ? SDL_PRESSED : SDL_RELEASED;
        ev.button.clicks = 1;
        ev.button.x = x;
        ev.button.y = y;
    } else {
        return;
    }
    SDL_PushEvent(&ev);
}

// Callers pass the wanted state as often as they like; an event is added only when it differs from
// the current one.
void Platform::SetPaused(bool paused, std::vector<PlatformEvent>& out) {
    if (paused == _paused) return;
    _paused = paused;
    PlatformEvent e;
    e.type = paused ? PlatformEvent::Type::Pause : PlatformEvent::Type::Resume;
    out.push_back(e);
}

void Platform::PollEvents(std::vector<PlatformEvent>& out) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        // The filter sees the event first, but its true holds back just the types listed here.
        // Quit and window events go on regardless, so closing, resizing and pausing still work
        // while an overlay takes the input.
        if (nativeEventFilter && nativeEventFilter(&ev)) {
            switch (ev.type) {
                case SDL_MOUSEMOTION:
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                case SDL_MOUSEWHEEL:
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                case SDL_TEXTINPUT: continue;
                default: break;
            }
        }
        PlatformEvent e;
        switch (ev.type) {
            case SDL_QUIT:
                e.type = PlatformEvent::Type::Quit;
                out.push_back(e);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                _minimised = true;
                SetPaused(true, out);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                _minimised = false;
                SetPaused(_focusLost, out);
                break;
            case SDL_WINDOWEVENT:
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED: _minimised = true; break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN: _minimised = false; break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: _focusLost = true; break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: _focusLost = false; break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        UpdateScreen();
                        e.type = PlatformEvent::Type::Resize;
                        e.position = {float(Screen::width), float(Screen::height)};
                        out.push_back(e);
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        e.type = PlatformEvent::Type::Quit;
                        out.push_back(e);
                        break;
                    default: break;
                }
                // Either cause is enough to pause, and both must be gone to resume: a window that
                // is minimised and loses focus gives one Pause, and restoring it resumes only once
                // the focus is back too.
                SetPaused(_minimised || _focusLost, out);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // SDL marks the mouse events it makes from touches with SDL_TOUCH_MOUSEID; taking
                // them too would report each tap twice. Buttons other than the left have no
                // PlatformEvent.
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
                _mouseDown = ev.type == SDL_MOUSEBUTTONDOWN;
                e.type = _mouseDown ? PlatformEvent::Type::PointerDown : PlatformEvent::Type::PointerUp;
                e.position = {float(ev.button.x), float(ev.button.y)};
                e.pressed = _mouseDown;
                out.push_back(e);
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
                e.type = PlatformEvent::Type::PointerMove;
                e.position = {float(ev.motion.x), float(ev.motion.y)};
                e.pressed = _mouseDown;
                out.push_back(e);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                e.type = ev.type == SDL_FINGERDOWN ? PlatformEvent::Type::PointerDown
                         : ev.type == SDL_FINGERUP ? PlatformEvent::Type::PointerUp
                                                   : PlatformEvent::Type::PointerMove;
                // Finger ids are arbitrary; the index among current touches is what games count.
                int index = 0;
                const int n = SDL_GetNumTouchFingers(ev.tfinger.touchId);
                for (int i = 0; i < n; ++i)
                    if (SDL_Finger* f = SDL_GetTouchFinger(ev.tfinger.touchId, i); f && f->id == ev.tfinger.fingerId)
                        index = i;
                e.pointerId = index;
                e.touch = true;
                // Keeps the low 31 bits, so the 64-bit id fits a nonnegative int. FeedDeviceInput
                // follows a finger by this id, as an index can shift when another finger lifts.
                e.fingerId = int(ev.tfinger.fingerId & 0x7fffffff);
                // SDL gives finger positions as fractions of the window: an x of 0.5 on a screen
                // 540 points wide becomes 270.
                e.position = {ev.tfinger.x * float(Screen::width), ev.tfinger.y * float(Screen::height)};
                e.pressed = ev.type != SDL_FINGERUP;
                out.push_back(e);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                e.type = ev.type == SDL_KEYDOWN ? PlatformEvent::Type::KeyDown : PlatformEvent::Type::KeyUp;
                e.key = MapKey(ev.key.keysym.sym);
                e.repeat = ev.key.repeat != 0;
                out.push_back(e);
                break;
            default: break;
        }
    }
}

}  // namespace eng
