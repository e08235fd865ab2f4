/*
 * Runs the game headless from a command line. RunSimTool checks the options and reads the script
 * and the recording before it opens a Session, so bad input ends with status 2 before the save is
 * opened. The recording plays first, then the script's commands through Runner, and last either
 * the bot or the frames asked for by --seconds and --frames. A quit ends whichever stage is
 * running and skips the rest. Answers to queries go to standard output, problems to standard
 * error.
 */
#include "sim_tool.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/app.h"
#include "bot.h"
#include "camera/camera.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/screen.h"
#include "game/merge/merge_query.h"
#include "game/services/device_platform.h"
#include "game/services/local_mediation.h"
#include "input/input_source.h"
#include "input/replay.h"
#include "prefs/pref_store.h"
#include "scene/scene.h"
#include "script.h"
#include "session.h"
#include "snapshot.h"

namespace {

constexpr const char* kUsage =
    "usage: menagerie sim [--scene NAME] [--store PATH] [--seed N] [--dt SECONDS] [--seconds S] [--frames N]\n"
    "                     [--script FILE|-] [--bot [--report]] [--replay FILE] [--clock ISO8601] [--quiet]\n";

// With the defaults the scene is loaded, no frame runs and the session closes again.
struct SimOptions {
    SessionOptions session;
    std::string script;  // "" none, "-" standard input
    double seconds = 0.0;
    int frames = 0;  // run after the script and --seconds
    bool bot = false;
    bool report = false;  // the bot's milestones
    std::string replay;   // a recording of `menagerie play --record`
    // What the command line set: a replay brings its own.
    bool seedGiven = false, clockGiven = false, sceneGiven = false, dtGiven = false;
};

// The whole text must be used up: "5s" stops strtod at the "s" and is refused. strtod also reads
// "inf" and "nan", which the finite test turns away. On failure out may have been overwritten.
bool ParseNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(out);
}

// The parser takes any day up to 31 and any offset of two digits; only real dates and the
// offsets zones use (up to 14:00 either way) make a clock.
bool RealDate(const std::string& text) {
    // Call this only with text the ISO 8601 parser has accepted: year, month and day are read at
    // fixed places, and the month indexes kDays without a check of its own.
    const int year = std::atoi(text.substr(0, 4).c_str()), month = std::atoi(text.substr(5, 2).c_str()),
              day = std::atoi(text.substr(8, 2).c_str());
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2024 and 2000 are leap years and 1900 is not, so February 29 passes for the first two only.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
    // The search starts after the 19 characters of "2024-02-29T12:00:00", so the hyphens of the
    // date are not taken for the sign of an offset. A time with "Z" or with no offset has nothing
    // more to check.
    const size_t sign = text.find_first_of("+-", 19);
    if (sign == std::string::npos) return true;
    // In "+05:30" the hours start one place after the sign and the minutes four places after it,
    // past the colon.
    const int hours = std::atoi(text.substr(sign + 1, 2).c_str()),
              minutes = std::atoi(text.substr(sign + 4, 2).c_str());
    // "+14:00" makes 840 minutes and passes, "+14:01" makes 841 and fails. The sign plays no part,
    // so the limit is the same on both sides.
    return minutes < 60 && hours * 60 + minutes <= 14 * 60;
}

// 0 when parsed; otherwise prints the problem and returns 2.
int ParseArgs(const std::vector<std::string>& args, SimOptions& o) {
    auto fail = [](const std::string& why) {
        std::fprintf(stderr, "menagerie sim: %s\n%s", why.c_str(), kUsage);
        return 2;
    };
    // The first word is skipped unread, so args must begin with the name of the command.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the word after the option and moves i past it, so that the loop does not read the
        // value as an option of its own. False when the command line ends here.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--quiet") {
            o.session.quiet = true;
        } else if (a == "--bot") {
            o.bot = true;
        } else if (a == "--report") {
            o.report = true;
        } else if (a == "--scene") {
            if (!value(v)) return fail("--scene needs a name");
            // A scene name picks a file under assets/scenes: no paths.
            if (v.empty() || v.find_first_of("/\\") != std::string::npos || v.find("..") != std::string::npos)
                return fail(fmt::format("--scene: \"{}\" is not a scene name", v));
            o.session.scene = v;
            o.sceneGiven = true;
        } else if (a == "--replay") {
            if (!value(v) || v.empty()) return fail("--replay needs a file");
            o.replay = v;
        } else if (a == "--store") {
            // Only this option refuses to be repeated; for the other options with a value the last
            // one given wins.
            if (!o.session.storePath.empty()) return fail("--store is given twice");
            if (!value(v) || v.empty()) return fail("--store needs a path");
            o.session.storePath = v;
        } else if (a == "--seed") {
            if (!value(v)) return fail("--seed needs a number");
            char* end = nullptr;
            const unsigned long long seed = std::strtoull(v.c_str(), &end, 10);
            if (v.empty() || *end != '\0' || v[0] == '-')
                return fail(fmt::format("--seed: \"{}\" is not a whole number >= 0", v));
            o.session.seed = seed;
            o.seedGiven = true;
        } else if (a == "--dt") {
            double dt = 0;
            // Zero must not get through, because Runner::Seconds divides by the frame time.
            if (!value(v) || !ParseNumber(v, dt) || dt <= 0 || dt > 1.0)
                return fail(fmt::format("--dt: \"{}\" must be a number of seconds in (0, 1]", v));
            o.session.dt = dt;
            o.dtGiven = true;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v) || !ParseNumber(v, s) || s < 0 || s > 1e7)
                return fail(fmt::format("--seconds: \"{}\" must be a number of seconds >= 0", v));
            o.seconds = s;
        } else if (a == "--frames") {
            double n = 0;
            // The count is read as a double, so "1e3" is accepted as 1000 frames while "1.5" is
            // refused. The upper bound keeps the cast to int in range.
            if (!value(v) || !ParseNumber(v, n) || n < 0 || n > 100000000 || n != std::floor(n))
                return fail(fmt::format("--frames: \"{}\" must be a whole number of frames from 0 to 100000000", v));
            o.frames = static_cast<int>(n);
        } else if (a == "--script") {
            if (!value(v) || v.empty()) return fail("--script needs a file or -");
            o.script = v;
        } else if (a == "--clock") {
            if (!value(v)) return fail("--clock needs a date and time");
            auto t = eng::DateTime::ParseIso8601(v);
            if (!t || !RealDate(v))
                return fail(fmt::format("--clock: \"{}\" is not an ISO 8601 date and time that exists", v));
            // Without an offset the time is the machine's local time.
            const bool hasOffset = v.back() == 'Z' || (v.size() > 19 && v.find_first_of("+-", 19) != std::string::npos);
            if (!hasOffset) t->offsetMinutes = eng::Clock::SystemOffsetMinutes();
            o.session.clock = *t;
            o.clockGiven = true;
        } else {
            return fail(fmt::format("unknown option \"{}\"", a));
        }
    }
    if (o.report && !o.bot) return fail("--report goes with --bot");
    // Only the first clash is named: with both --seed and --bot the message speaks of --seed.
    // --script, --store, --seconds and --frames may go with a replay, since they do not change
    // what was recorded.
    if (!o.replay.empty()) {
        // The recording decides these; two answers would make a run that matches neither.
        const char* clash = o.seedGiven    ? "--seed"
                            : o.clockGiven ? "--clock"
                            : o.sceneGiven ? "--scene"
                            : o.dtGiven    ? "--dt"
                            : o.bot        ? "--bot"
                                           : nullptr;
        if (clash)
            return fail(fmt::format("--replay brings its own scene, seed, clock and frame times: drop {}", clash));
    }
    return 0;
}

// Takes the scene, seed and clock a recording started with.
int ApplyReplayHeader(const eng::ReplayHeader& h, SimOptions& o) {
    // Whatever the header lacks keeps its default, as ParseArgs has already refused a --scene,
    // --seed or --clock beside --replay. The scene name follows the same rule as --scene: no
    // slashes and no "..".
    if (const std::string scene = h.Meta("scene"); !scene.empty()) {
        if (scene.find_first_of("/\\") != std::string::npos || scene.find("..") != std::string::npos) {
            std::fprintf(stderr, "menagerie sim: --replay: \"%s\" is not a scene name\n", scene.c_str());
            return 2;
        }
        o.session.scene = scene;
    }
    if (h.seed) o.session.seed = *h.seed;
    if (!h.clock.empty()) {
        const auto t = eng::DateTime::ParseIso8601(h.clock);
        if (!t) {
            std::fprintf(stderr, "menagerie sim: --replay: the recorded clock \"%s\" does not read\n", h.clock.c_str());
            return 2;
        }
        o.session.clock = *t;
    }
    return 0;
}

// Plays a recording frame by frame with its own frame times, pauses and screen sizes.
void PlayReplay(Session& s, eng::ReplayInputSource& replay) {
    // This has to come after Session::Open, which sets a screen size of its own.
    eng::Screen::width = replay.header().screenWidth;
    eng::Screen::height = replay.header().screenHeight;
    const auto& events = replay.events();
    size_t e = 0;
    // Applies the events that belong just before the given frame. The index e lives outside the
    // lambda and only moves forward, so the events must be in frame order. With events before
    // frames 0, 3 and 3, the call for 0 takes one, those for 1 and 2 take none, and the call for 3
    // takes both.
    auto eventsBefore = [&](int frame) {
        for (; e < events.size() && events[e].beforeFrame == frame; ++e) {
            const eng::ReplayEvent& ev = events[e];
            if (ev.kind == eng::ReplayEvent::Kind::Screen) {
                eng::Screen::width = ev.width;
                eng::Screen::height = ev.height;
                continue;
            }
            // Anything but a screen change is handled as a stay in the background. The clock moves
            // on while the app is paused, so the resume already sees the time that went by.
            s.Pause();
            eng::Clock::Advance(ev.seconds);
            // A run that ended in the background stays there.
            if (frame < replay.frameCount()) s.Resume();
        }
    };
    // The recorded frame times are taken one per frame, so a frame run by any other path here
    // would shift the ones after it.
    for (int i = 0; i < replay.frameCount() && !s.quit(); ++i) {
        eventsBefore(i);
        s.Frame(replay.NextDeltaTime());
    }
    // Events recorded after the last frame carry the frame count as their number, which the loop
    // does not reach.
    if (!s.quit()) eventsBefore(replay.frameCount());
}

// Carries out script commands one at a time on a session that must already be open and must
// outlive it.
class Runner {
public:
    explicit Runner(Session& s) : _s(s) {}

    // Frames asked for while the app is paused still count, but they move only the clock. A quit
    // ends the loop early.
    void Frames(int n) {
        for (int i = 0; i < n && !_s.quit(); ++i) _s.Frame();
    }
    // Tap and drag span frames: run them until every step took effect.
    void UntilInputIdle() {
        // In the background no frame samples input: the command waits for the resume.
        for (int guard = 0; !_s.scriptInput().idle() && !_s.quit() && !_s.app().paused() && guard < 10000000; ++guard)
            _s.Frame();
    }
    // Rounds to the nearest whole frame. At 1/60 s, 0.3 s gives 18 frames, 0.01 s is 0.6 of a
    // frame and gives one, and 0.005 s is 0.3 of a frame and gives none.
    void Seconds(double seconds) { Frames(static_cast<int>(std::llround(seconds / _s.dt()))); }

    // Pointer and joystick commands only leave input behind for later frames to sample, so a
    // script needs a "frames" or "wait" after them. Tap and drag run their own frames.
    void Run(const ScriptCommand& c) {
        using K = ScriptCommand::Kind;
        eng::ScriptInputSource& in = _s.scriptInput();
        switch (c.kind) {
            case K::Frames: Frames(c.frames); break;
            case K::Wait: Seconds(c.seconds); break;
            case K::Pointer:
                if (c.action == "down")
                    in.PointerDown(c.at);
                else if (c.action == "move")
                    in.PointerMove(c.at);
                else
                    in.PointerUp(c.at);
                break;
            case K::Tap:
                in.Tap(c.at);
                UntilInputIdle();
                break;
            case K::Drag:
                in.Drag(c.at, c.to, static_cast<float>(c.seconds));
                UntilInputIdle();
                break;
            case K::Joystick: in.Joystick(c.at.x, c.at.y); break;
            case K::Locate: Print(LocateLine(_s.scene(), c)); break;
            case K::Warp: Warp(_s.scene(), c); break;
            case K::Query: Print(Snapshot(_s)); break;
            case K::Pause: _s.Pause(); break;
            case K::Resume: _s.Resume(); break;
            // Only the clock jumps; no frame runs until a later command asks for one.
            case K::Clock: eng::Clock::Advance(c.seconds); break;
            case K::Quit: _s.Quit(); break;
            case K::Ad: CloseAd(); break;
            case K::Network: _s.scene().GetSystem<menagerie::DevicePlatform>().SetInternetReachable(c.online); break;
            case K::Screenshot: break;  // nothing is drawn headless
        }
    }

private:
    // The player's close button on the full-screen ad.
    void CloseAd() {
        // A scene without this system or an ad that cannot be closed gives a warning, and the
        // script goes on.
        auto* mediation = _s.scene().FindSystem<menagerie::LocalMediation>();
        if (!mediation || !mediation->CloseAd()) eng::Log::Warning("ad: no full-screen ad is on screen");
    }

    // Flushed line by line, so a program that reads the output through a pipe gets each answer at
    // once and not when a buffer fills.
    static void Print(const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }

    Session& _s;
};

}  // namespace

int RunSimTool(const std::vector<std::string>& args) {
    SimOptions o;
    // Set before Open, which passes the name on to the store.
    o.session.holder = "menagerie sim";
    if (int rc = ParseArgs(args, o)) return rc;

    std::vector<ScriptCommand> script;
    if (!o.script.empty()) {
        std::string text, error;
        if (!ReadScriptFile(o.script, text, &error)) {
            std::fprintf(stderr, "menagerie sim: %s\n", error.c_str());
            return 2;
        }
        if (!ParseScript(text, script, &error)) {
            std::fprintf(stderr, "menagerie sim: %s\n", error.c_str());
            return 2;
        }
    }
    std::shared_ptr<eng::ReplayInputSource> replay;
    if (!o.replay.empty()) {
        replay = std::make_shared<eng::ReplayInputSource>();
        if (const eng::ReplayStatus st = replay->Load(o.replay); !st.ok()) {
            std::fprintf(stderr, "menagerie sim: %s\n", st.message.c_str());
            return 2;
        }
        // Must run before the session opens, since Open reads the scene, seed and clock from these
        // options.
        if (int rc = ApplyReplayHeader(replay->header(), o)) return rc;
    }

    Session session;
    // After a failed Open the session's destructor does the cleaning up.
    if (int rc = session.Open(o.session)) return rc;
    Runner runner(session);
    if (replay) {
        // Recorded in the window, where the player closes each ad by its button: the recording
        // holds that tap, so the ad must wait for it here too.
        menagerie::LocalMediation::playerClosesAds = true;
        // Open has installed the script's finger as the input source, so the recording can take
        // its place only now.
        session.SetInputSource(replay);
        PlayReplay(session, *replay);
        // The flag is static and would otherwise stay set for the script commands that follow.
        menagerie::LocalMediation::playerClosesAds = false;
        // The script goes on with its own finger.
        session.SetInputSource(nullptr);
    }
    for (const ScriptCommand& c : script) {
        // Commands after a quit are dropped, so a query placed there prints nothing.
        if (session.quit()) break;
        runner.Run(c);
    }
    if (o.bot) {
        // --seconds is the bot's budget of game time.
        menagerie::Bot bot(session, {o.report, o.seconds, stdout});
        // The bot acts first and the frame then runs, so what it does in a step is there for that
        // same frame. --frames is not used in this branch.
        while (!session.quit() && !bot.finished()) {
            bot.Step();
            session.Frame();
        }
    } else if (!session.quit()) {
        // The two add up: --seconds 2 with --frames 5 runs 125 frames at 1/60 s.
        runner.Seconds(o.seconds);
        runner.Frames(o.frames);
    }
    // Closed by hand because the destructor would discard the status, and a save that could not be
    // written must end the tool with 1.
    return session.Close();
}
