/*
 * Runs the game, or the renderer's showcase, in a real window for the play command. RunPlayTool
 * parses the options and the script first, then hands RunWindow a factory that builds the content
 * once the window asks for it. Before a frame, BeforeFrame lets ScriptPlayer inject pointer events
 * or act on the session. Frame then lets the bot move, runs the app and advances the local clock.
 * Input reaches the session through WindowInputSource, wrapped in a recorder when a recording is
 * wanted. When the content is destroyed it closes the recording and the session, and the session's
 * close status becomes the exit code if the window itself reported none.
 */
#include "play_tool.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "audio/audio.h"
#include "bot.h"
#include "camera/camera.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/screen.h"
#include "core/time.h"
#include "game/services/device_platform.h"
#include "game/services/local_mediation.h"
#include "game/services/services_ui.h"
#include "input/input_frame.h"
#include "input/input_source.h"
#include "input/replay.h"
#include "platform/url.h"
#include "platform/window_runner.h"
#if MENAGERIE_HAS_SDL_MIXER
#include "audio/sdl_mixer.h"
#endif
#include "scene/scene.h"
#include "script.h"
#include "session.h"
#include "snapshot.h"
#include "ui/text.h"
#if MENAGERIE_HAS_INSPECTOR
#include "inspector/inspector.h"
#endif

namespace menagerie {

namespace {

constexpr const char* kUsage =
    "usage: menagerie play [--scene NAME] [--store PATH] [--seed N] [--script FILE|-] [--frames N] "
    "[--screenshot PATH] [--benchmark] [--inspect [--select NAME]] [--safe-area LEFT,TOP,RIGHT,BOTTOM] "
    "[--offline] [--record FILE] [--bot]";

// "l,t,r,b": four plain numbers of points.
bool ParseInsets(const std::string& text, float (&out)[4]) {
    // Each pass cuts one word out of the text and start moves past its comma. On the fourth pass
    // there is no comma, so start is not used again.
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t comma = text.find(',', start);
        // The first three words must end in a comma and the fourth must not, which rejects too few
        // and too many numbers alike: "1,2,3" fails on its third word and "1,2,3,4,5" on its
        // fourth.
        if ((i < 3) != (comma != std::string::npos)) return false;
        const std::string word = text.substr(start, i < 3 ? comma - start : std::string::npos);
        // Only digits and dots get through, so signs, spaces, exponents, "inf" and "nan", which
        // strtof would accept, are refused here.
        if (word.empty() || word.find_first_not_of("0123456789.") != std::string::npos) return false;
        char* end = nullptr;
        const float v = std::strtof(word.c_str(), &end);
        // strtof stops at the first character it cannot use: for "1.2.3" it reads 1.2 and end
        // falls short of the word, and for "." it reads nothing. Both are refused.
        if (end != word.c_str() + word.size() || !std::isfinite(v) || v < 0.0f || v > 10000.0f) return false;
        out[i] = v;
        start = comma + 1;
    }
    return true;
}

// Reads a whole number made of digits only; out is untouched on failure. The limit of 19 digits
// keeps stoull from throwing, since 9999999999999999999 still fits in 64 bits while some 20-digit
// numbers do not.
bool ParseWhole(const std::string& text, uint64_t& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 19) return false;
    out = std::stoull(text);
    return true;
}

void PrintLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    // Flushed line by line, so a program reading the output through a pipe gets each answer as
    // soon as it is given.
    std::fflush(stdout);
}

// The window's input: the real finger, mouse and keys, plus the on-screen joystick a script may
// hold (there is no device for that one).
class WindowInputSource final : public eng::InputSource {
public:
    // The script source is borrowed, not owned: it must outlive this object. Null leaves the
    // device's input unchanged.
    explicit WindowInputSource(eng::ScriptInputSource* joystickScript) : _joystickScript(joystickScript) {}
    eng::DeviceInputSource device;
    // The bot's finger (its taps and drags) reaches the game too, from its press to the frame of
    // its release; the window's own finger acts between them.
    bool scriptFinger = false;
    // Fills the frame from the device first and then lays the script's values over it. The
    // joystick is taken from the script on every sample, held or not; the finger only while
    // scriptFinger allows it.
    void Sample(float unscaledDt, eng::InputFrame& frame) override {
        device.Sample(unscaledDt, frame);
        if (_joystickScript) {
            _joystickScript->Sample(unscaledDt, _scriptFrame);
            frame.joystickHeld = _scriptFrame.joystickHeld;
            frame.joystickAxes = _scriptFrame.joystickAxes;
            // The second half of the test covers the release. On the frame where the script's
            // finger goes up, pointerDown is already false but was true on the sample before, so
            // the release is still copied; from the next sample the device's finger shows through
            // again.
            if (scriptFinger && (_scriptFrame.pointerDown || _scriptFingerWasDown)) {
                frame.pointerDown = _scriptFrame.pointerDown;
                frame.pointerPosition = _scriptFrame.pointerPosition;
                frame.touchCount = _scriptFrame.touchCount;
                frame.touches = _scriptFrame.touches;
            }
            // Updated on each sample, even when the finger is not passed on, so that it always
            // describes the sample just before.
            _scriptFingerWasDown = _scriptFrame.pointerDown;
        }
    }

private:
    eng::ScriptInputSource* _joystickScript;
    eng::InputFrame _scriptFrame;
    bool _scriptFingerWasDown = false;
};

// What the script player needs from the run it drives.
class ScriptTarget {
public:
    virtual ~ScriptTarget() = default;
    virtual eng::App& app() = 0;
    virtual eng::Scene& scene() = 0;
    // Null where there is no game session, as in the showcase; the script's session commands then
    // do nothing, and a query prints a bare reply.
    virtual Session* session() { return nullptr; }
};

// Plays the sim's script in the window: pointer commands become real mouse events (they go
// through SDL like the player's own), frames and waits hold the script back, the others act on
// the session as in the sim. The run ends after the last command.
class ScriptPlayer {
public:
    explicit ScriptPlayer(std::vector<ScriptCommand> commands) : _commands(std::move(commands)) {}

    // Advances the script by one frame and returns false once nothing is left to do. Unfinished
    // work comes before new commands, in a fixed order: held frames, a wait, a drag under way, a
    // release that is due. The last command's drag or tap is therefore completed before the script
    // reports its end.
    bool Step(eng::WindowControls& controls, ScriptTarget& target) {
        using Type = eng::PlatformEvent::Type;
        if (_holdFrames > 0) {
            --_holdFrames;
            return true;
        }
        // Zero means that no wait is set. The deadline is in unscaled time, so a changed time
        // scale does not stretch or shorten it.
        if (_waitUntil > 0.0) {
            if (eng::Time::unscaledTime < _waitUntil) return true;
            _waitUntil = 0.0;
        }
        if (_drag.active) {
            _drag.elapsed += eng::Time::unscaledDeltaTime;
            // The share of the drag covered so far, capped at 1 so that a long frame cannot carry
            // the finger past its target. With 0.25 seconds and frames of 0.125, the moves land at
            // 0.5 and 1. A drag of zero seconds goes straight to its end on the first move.
            const float t = _drag.seconds > 0 ? std::min(_drag.elapsed / _drag.seconds, 1.0f) : 1.0f;
            controls.InjectPointer(Type::PointerMove, _drag.from + (_drag.to - _drag.from) * t);
            if (t >= 1.0f) {
                _drag.active = false;
                _pendingUp = _drag.to;  // held at the end for one frame, released on the next
            }
            return true;
        }
        // Releases the finger a step after the tap's press or the drag's last move, so that the
        // press and the release do not fall into the same frame. It also takes a step of its own:
        // the next command waits.
        if (_pendingUp) {
            controls.InjectPointer(Type::PointerUp, *_pendingUp);
            _pendingUp.reset();
            return true;
        }
        // Commands that end in break run back to back within one step; those that return true
        // leave the rest for a later step.
        while (_next < _commands.size()) {
            const ScriptCommand& c = _commands[_next++];
            using K = ScriptCommand::Kind;
            switch (c.kind) {
                case K::Frames:
                    if (c.frames > 0) {
                        // The current step counts as the first of the frames. For 3 frames, this
                        // step and the next two return true, and the command after it runs on the
                        // fourth. A count of 0 falls through to the next command at once.
                        _holdFrames = c.frames - 1;
                        return true;
                    }
                    break;
                case K::Wait: _waitUntil = eng::Time::unscaledTime + c.seconds; return true;
                case K::Pointer:
                    // An action other than "down" or "move" is sent as a release.
                    controls.InjectPointer(c.action == "down"   ? Type::PointerDown
                                           : c.action == "move" ? Type::PointerMove
                                                                : Type::PointerUp,
                                           c.at);
                    break;
                case K::Tap:
                    controls.InjectPointer(Type::PointerDown, c.at);
                    _pendingUp = c.at;
                    return true;
                case K::Drag:
                    // Only the press happens here. The drag's moves begin on the next step, with
                    // elapsed time counted from zero.
                    _drag = {true, c.at, c.to, float(c.seconds), 0.0f};
                    controls.InjectPointer(Type::PointerDown, c.at);
                    return true;
                case K::Joystick:
                    if (Session* s = target.session()) s->scriptInput().Joystick(c.at.x, c.at.y);
                    break;
                case K::Query:
                    if (Session* s = target.session())
                        PrintLine(Snapshot(*s));
                    else
                        PrintLine(R"({"cmd":"query"})");
                    break;
                case K::Locate: PrintLine(LocateLine(target.scene(), c)); break;
                case K::Warp: Warp(target.scene(), c); break;
                // Pausing, resuming, quitting and taking a screenshot are requests to the window,
                // so the step ends here and no later command runs in the same one.
                case K::Pause: controls.RequestPause(true); return true;
                case K::Resume: controls.RequestPause(false); return true;
                case K::Clock: eng::Clock::Advance(c.seconds); break;
                case K::Quit: controls.RequestQuit(); return true;
                case K::Network:
                    if (Session* s = target.session())
                        s->scene().GetSystem<DevicePlatform>().SetInternetReachable(c.online);
                    break;
                case K::Ad: break;  // the player closes ads with the real button here
                case K::Screenshot: controls.RequestScreenshot(c.path); return true;
            }
        }
        return false;
    }

private:
    // The drag under way: its end points, its length in seconds and the unscaled time spent on it
    // so far.
    struct Drag {
        bool active = false;
        eng::vec2 from{0.0f}, to{0.0f};
        float seconds = 0.3f, elapsed = 0.0f;
    };
    std::vector<ScriptCommand> _commands;
    // Index of the next command to run. It moves on as a command is fetched, so a command is never
    // run twice.
    size_t _next = 0;
    int _holdFrames = 0;
    double _waitUntil = 0.0;
    Drag _drag;
    // Where the finger is to be released on a later step; empty when no release is due.
    std::optional<eng::vec2> _pendingUp;
};

// The game itself: the same session `menagerie sim` runs, on real frame times.
class GameContent final : public eng::WindowContent, public ScriptTarget {
public:
    GameContent(std::shared_ptr<ScriptPlayer> script, int& closeStatus)
        : _script(std::move(script)), _closeStatus(closeStatus) {}
    // The order matters. Time still owed from the background goes into the recording before the
    // recorder closes, and the session closes before the mixer and the process-wide hooks set in
    // Open are cleared. This also runs when Open has failed and the factory drops the object.
    ~GameContent() override {
        CatchUpBackground();
        if (_recorder) {
            if (const eng::ReplayStatus st = _recorder->Close(); !st.ok())
                std::fprintf(stderr, "menagerie play: %s\n", st.message.c_str());
        }
        _closeStatus = _session.Close();
        // Before the audio device closes behind us.
        eng::Audio::SetMixer(nullptr);
        menagerie::LocalMediation::playerClosesAds = false;
        menagerie::DevicePlatform::urlOpener = nullptr;
    }
    // Opens the session and connects it to the device; returns 0 on success. The session comes
    // first because the input source, the bot and the offline switch all reach into it.
    int Open(const PlayOptions& o) {
        SessionOptions so;
        so.scene = o.scene;
        so.storePath = o.store;
        so.seed = o.seed;
        so.holder = "menagerie play";
        if (const int rc = _session.Open(so)) return rc;
        // The desktop is always online; a phone may not be.
        if (o.offline) _session.scene().GetSystem<DevicePlatform>().SetInternetReachable(false);
        // On a device the player closes ads, sound goes to the speakers and links open a browser.
        menagerie::LocalMediation::playerClosesAds = true;
        menagerie::DevicePlatform::urlOpener = [](std::string_view url) { eng::OpenURL(url); };
#if MENAGERIE_HAS_SDL_MIXER
        eng::Audio::SetMixer(eng::CreateSdlMixer());
#endif
        // The script source belongs to the session, so a joystick command in ScriptPlayer, which
        // writes to that same source, arrives here with the next sample.
        _input = std::make_shared<WindowInputSource>(&_session.scriptInput());
        // The bot plays on until the window closes or --frames runs out.
        if (o.bot) {
            _bot = std::make_unique<Bot>(_session, BotOptions{false, 1e12, stdout});
            _input->scriptFinger = true;
        }
        if (o.record.empty()) {
            _session.SetInputSource(_input);
            return 0;
        }
        // The recorder wraps the merged source, so what it passes on already holds the script's
        // joystick and the bot's finger along with the device's input.
        _recorder = std::make_shared<eng::RecordingInputSource>(_input);
        // The header keeps the starting conditions a replay needs: screen size, seed, clock and
        // scene. The clock is read before the first frame can advance it.
        eng::ReplayHeader header;
        header.screenWidth = eng::Screen::width;
        header.screenHeight = eng::Screen::height;
        header.seed = o.seed;
        header.clock = eng::Clock::Now().ToIso8601();
        header.meta = {{"scene", o.scene}};
        if (const eng::ReplayStatus st = _recorder->Open(o.record, header); !st.ok()) {
            std::fprintf(stderr, "menagerie play: %s\n", st.message.c_str());
            return 1;
        }
        _session.SetInputSource(_recorder);
        return 0;
    }
    eng::App& app() override { return _session.app(); }
    eng::Scene& scene() override { return _session.scene(); }
    Session* session() override { return &_session; }
    // Valid only after Open has created the input source; the factory below hands the content over
    // only when Open succeeded.
    eng::DeviceInputSource* deviceInput() override { return &_input->device; }
    void Frame(float dt) override {
        // Must come before the app runs, so that this frame already sees the clock moved by the
        // time away and the recorder notes the pause ahead of the frame's input.
        CatchUpBackground();
        // A paused or finished session skips both the bot and the app, while the clock and the
        // save notice below carry on.
        if (!_session.app().paused() && !_session.quit()) {
            if (_bot) _bot->Step();  // the bot's input for this frame, before it runs
            _session.app().Frame(dt);
        }
        eng::Clock::Advance(dt);  // the local clock moves with real time, as on a phone
        ShowSaveNotice(_session.saveFailing());
    }
    // The time in the background moves the clock in one step when the app comes back (nothing
    // runs before), so a replay that moves it by the recorded total lands on the same time.
    void Background(float seconds) override {
        // The flag is kept apart from the total, so even a stay of zero seconds is noted as a
        // pause. Several calls add up: 30 and then 12.5 seconds become one step of 42.5.
        _inBackground = true;
        _backgroundSeconds += seconds;
    }
    // Without a script this is always true, so the script never ends the run.
    bool BeforeFrame(eng::WindowControls& controls) override { return !_script || _script->Step(controls, *this); }

private:
    // Applies the stored background time once and clears it; further calls do nothing until
    // Background is called again. The clock and the recorder get the same total, which keeps a
    // replay in step.
    void CatchUpBackground() {
        if (!_inBackground) return;
        eng::Clock::Advance(_backgroundSeconds);
        if (_recorder) _recorder->RecordPause(_backgroundSeconds);
        _inBackground = false;
        _backgroundSeconds = 0.0;
    }

    // While the save cannot be written (a full device, a failing disk) the player must know that
    // progress is at risk; the store keeps trying every frame and the notice goes once it works.
    void ShowSaveNotice(bool show) {
        // Until a save first fails, nothing is created. Afterwards the notice is kept and only
        // switched on and off.
        if (!show && !_saveNotice) return;
        if (!_saveNotice) {
            using namespace menagerie::services_ui;
            eng::GameObject& root = _session.scene().CreateObject("SaveFailedNotice");
            MakeCanvas(root, kAdOrder + 100);
            eng::GameObject& band = Node(root, "Band", {0.0f, -400.0f}, {540.0f, 120.0f});
            Panel(band, {0.55f, 0.08f, 0.08f, 0.92f});
            Label(band, "Message", "", {0.0f, 0.0f}, {500.0f, 110.0f}, 26.0f)
                .SetText("The game could not be saved. Free some space on the device: it keeps trying.");
            _saveNotice = &root;
        }
        // Called every frame, so the object is touched only when its state has to change.
        if (_saveNotice->activeSelf() != show) _saveNotice->SetActive(show);
    }

    // Declared first, and so destroyed last: the input source and the bot below hold pointers or
    // references into it.
    Session _session;
    std::shared_ptr<WindowInputSource> _input;
    std::shared_ptr<eng::RecordingInputSource> _recorder;
    std::unique_ptr<Bot> _bot;
    bool _inBackground = false;
    double _backgroundSeconds = 0.0;  // since the app went to the background
    std::shared_ptr<ScriptPlayer> _script;
    // Refers to a local of RunPlayTool, which must outlive this object because the destructor
    // writes to it.
    int& _closeStatus;
    // Points to an object created in the session's scene; it is not freed here.
    eng::GameObject* _saveNotice = nullptr;
};

}  // namespace

// Reads the words left to right into o. It stops at the first bad one with the reason in error,
// and the options read before it stay set, so o should not be used after a failure.
bool ParsePlayOptions(const std::vector<std::string>& args, PlayOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the word after the option and moves i past it, so the loop does not read it as an
        // option. The word is taken as it stands, even if it begins with dashes.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--benchmark") {
            o.benchmark = true;
        } else if (a == "--inspect") {
            o.inspect = true;
        } else if (a == "--select") {
            if (!value(o.select)) return false;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--bot") {
            o.bot = true;
        } else if (a == "--record") {
            if (!value(o.record)) return false;
            if (o.record.empty()) {
                error = "--record needs a file";
                return false;
            }
        } else if (a == "--scene") {
            if (!value(o.scene)) return false;
            // A scene name picks a file under assets/scenes: no paths.
            if (o.scene.empty() || o.scene.find_first_of("/\\") != std::string::npos ||
                o.scene.find("..") != std::string::npos) {
                error = "--scene: \"" + o.scene + "\" is not a scene name";
                return false;
            }
        } else if (a == "--store") {
            if (!o.store.empty()) {
                error = "--store is given twice";
                return false;
            }
            if (!value(o.store)) return false;
        } else if (a == "--script") {
            if (!value(o.script)) return false;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return false;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!ParseWhole(v, o.seed)) {
                error = "--seed needs a whole number, not \"" + v + "\"";
                return false;
            }
        } else if (a == "--safe-area") {
            if (!value(v)) return false;
            if (!ParseInsets(v, o.safeArea)) {
                error = "--safe-area needs four numbers of points, LEFT,TOP,RIGHT,BOTTOM, each 0 to 10000, not \"" + v +
                        "\"";
                return false;
            }
        } else if (a == "--frames") {
            if (!value(v)) return false;
            uint64_t n = 0;
            // The upper bound keeps the value well inside an int for the cast below.
            if (!ParseWhole(v, n) || n < 1 || n > 100000000) {
                error = "--frames needs a whole number of at least 1, not \"" + v + "\"";
                return false;
            }
            o.frames = int(n);
        } else {
            error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    return true;
}

}  // namespace menagerie

// Returns 2 for bad options or a bad script, before any window opens. After that it returns the
// window's exit code, or the session's close status when that code is 0.
int RunPlayTool(const std::vector<std::string>& args) {
    using namespace menagerie;
    std::vector<std::string> words = args;
    // The command's own name may or may not still be in front; the parser would refuse it as an
    // unknown option.
    if (!words.empty() && words.front() == "play") words.erase(words.begin());
    PlayOptions options;
    std::string error;
    if (!ParsePlayOptions(words, options, error)) {
        std::fprintf(stderr, "menagerie play: %s\n%s\n", error.c_str(), kUsage);
        return 2;
    }
    std::shared_ptr<ScriptPlayer> script;
    if (!options.script.empty()) {
        std::string text;
        std::vector<ScriptCommand> commands;
        if (!ReadScriptFile(options.script, text, &error)) {
            std::fprintf(stderr, "menagerie play: %s\n", error.c_str());
            return 2;
        }
        // The whole script is parsed up front, so a mistake in its last line is reported before
        // the first command runs.
        if (!ParseScript(text, commands, &error)) {
            std::fprintf(stderr, "menagerie play: %s\n", error.c_str());
            return 2;
        }
        script = std::make_shared<ScriptPlayer>(std::move(commands));
    }

    // Stays 0 for the showcase, which has no session to close.
    int closeStatus = 0;
    eng::WindowRunOptions run;
    run.frames = options.frames;
    run.screenshot = options.screenshot;
    run.benchmark = options.benchmark;
    run.openAudio = !options.benchmark;
    run.safeArea = {options.safeArea[0], options.safeArea[1], options.safeArea[2], options.safeArea[3]};
#if MENAGERIE_HAS_INSPECTOR
    run.makeOverlay = [select = options.select](const eng::WindowOverlayHost& host) {
        std::unique_ptr<eng::WindowOverlay> overlay = MakeInspectorOverlay(host);
        // The casts rely on MakeInspectorOverlay building an Inspector. It can also give null, so
        // each use checks for that first.
        if (overlay) static_cast<Inspector&>(*overlay).onWarp = WarpAvatar;
        // Selecting by name needs an active scene. When no object has the name, a warning is
        // logged and the inspector is still used.
        if (overlay && !select.empty() && eng::Scene::Active() &&
            !static_cast<Inspector&>(*overlay).SelectByName(*eng::Scene::Active(), select))
            eng::Log::Warningf("Inspector : no object is named \"{}\"", select);
        return overlay;
    };
    run.overlayOpen = options.inspect;
#else
    if (options.inspect) std::fprintf(stderr, "menagerie play: this build has no inspector (Dear ImGui missing)\n");
#endif
    const eng::WindowRunResult result =
        eng::RunWindow(run, [&](std::string& why) -> std::unique_ptr<eng::WindowContent> {
            if (options.scene == eng::kShowcaseSceneName) {
                // The renderer's own showcase: no save, no game.
                struct Target final : ScriptTarget {
                    eng::WindowContent* content = nullptr;
                    eng::App& app() override { return content->app(); }
                    eng::Scene& scene() override { return content->scene(); }
                };
                // The showcase wants its callback before it exists, so the target is made first
                // and pointed at the content afterwards. The callback shares ownership of the
                // target, while the target holds the content by plain pointer, which avoids a
                // cycle of ownership.
                auto target = std::make_shared<Target>();
                auto content = eng::MakeShowcaseContent([script, target](eng::WindowControls& controls) {
                    return !script || script->Step(controls, *target);
                });
                if (!content) why = "no showcase in this build";
                target->content = content.get();
                return content;
            }
            auto game = std::make_unique<GameContent>(script, closeStatus);
            // On failure the game object is destroyed on the way out, which closes the session
            // again, and the window gets null with the reason in why.
            if (game->Open(options) != 0) {
                why = "the scene \"" + options.scene + "\" could not be opened";
                return nullptr;
            }
            return game;
        });
    // A failure of the window run takes precedence; the close status shows only when the run
    // itself ended with 0.
    return result.exitCode != 0 ? result.exitCode : closeStatus;
}
