#include "play_tool.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "core/log.h"
#include "core/random.h"
#include "core/time.h"
#include "platform/window_runner.h"
#include "scene/scene.h"


namespace menagerie {

namespace {

constexpr const char* kUsage =
    "usage: menagerie play [--scene NAME] [--store PATH] [--seed N] [--script FILE|-] [--frames N] "
    "[--screenshot PATH] [--benchmark]";

template <typename T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

// One command of a script, as the sim reads them.
struct ScriptLine {
    int number;
    nlohmann::json command;
};

bool ReadScript(const std::string& source, std::vector<ScriptLine>& out, std::string& error) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (source != "-") {
        file.open(source);
        if (!file) {
            error = "cannot read script \"" + source + "\"";
            return false;
        }
        in = &file;
    }
    std::string line;
    int number = 0;
    while (std::getline(*in, line)) {
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !j.contains("cmd") || !j["cmd"].is_string()) {
            error = "script line " + std::to_string(number) + ": not a command object: " + line;
            return false;
        }
        out.push_back({number, std::move(j)});
    }
    return true;
}

// Plays a script's window commands: pointer commands become real mouse events, the frame and
// wait commands hold the script back. Commands about the game itself belong to the game session.
class ScriptPlayer {
public:
    explicit ScriptPlayer(std::vector<ScriptLine> lines) : _lines(std::move(lines)) {}

    // False once the script is over (the run then ends, as in the sim).
    bool Step(eng::WindowControls& controls) {
        using Type = eng::PlatformEvent::Type;
        if (_holdFrames > 0) {
            --_holdFrames;
            return true;
        }
        if (_waitUntil > 0.0 && eng::Time::unscaledTime < _waitUntil) return true;
        _waitUntil = 0.0;
        if (_drag.active) {
            _drag.elapsed += eng::Time::unscaledDeltaTime;
            const float t = _drag.seconds > 0 ? std::min(_drag.elapsed / _drag.seconds, 1.0f) : 1.0f;
            const eng::vec2 at = _drag.from + (_drag.to - _drag.from) * t;
            if (t < 1.0f) {
                controls.InjectPointer(Type::PointerMove, at);
                return true;
            }
            controls.InjectPointer(Type::PointerMove, _drag.to);
            controls.InjectPointer(Type::PointerUp, _drag.to);
            _drag.active = false;
            return true;
        }
        if (_pendingUp) {
            controls.InjectPointer(Type::PointerUp, *_pendingUp);
            _pendingUp.reset();
            return true;
        }
        while (_next < _lines.size()) {
            const ScriptLine& line = _lines[_next++];
            const nlohmann::json& c = line.command;
            const std::string cmd = c["cmd"].get<std::string>();
            auto point = [&](const char* key, eng::vec2& out) {
                if (!c.contains(key) || !c[key].is_array() || c[key].size() != 2 || !c[key][0].is_number() ||
                    !c[key][1].is_number())
                    return false;
                out = {c[key][0].get<float>(), c[key][1].get<float>()};
                return true;
            };
            auto xy = [&](eng::vec2& out) {
                if (!c.contains("x") || !c.contains("y") || !c["x"].is_number() || !c["y"].is_number()) return false;
                out = {c["x"].get<float>(), c["y"].get<float>()};
                return true;
            };
            eng::vec2 p{0.0f}, q{0.0f};
            if (cmd == "frames") {
                if (!c.contains("n") || !c["n"].is_number_integer() || c["n"].get<int>() < 0) return Bad(line, "needs \"n\" >= 0");
                _holdFrames = c["n"].get<int>();
                if (_holdFrames > 0) {
                    --_holdFrames;
                    return true;
                }
            } else if (cmd == "wait") {
                if (!c.contains("seconds") || !c["seconds"].is_number()) return Bad(line, "needs \"seconds\"");
                _waitUntil = eng::Time::unscaledTime + c["seconds"].get<double>();
                return true;
            } else if (cmd == "pointer") {
                const std::string action = c.value("action", "");
                if (!xy(p)) return Bad(line, "needs \"x\" and \"y\"");
                if (action == "down") controls.InjectPointer(Type::PointerDown, p);
                else if (action == "move") controls.InjectPointer(Type::PointerMove, p);
                else if (action == "up") controls.InjectPointer(Type::PointerUp, p);
                else return Bad(line, "\"action\" is down, move or up");
            } else if (cmd == "tap") {
                if (!xy(p)) return Bad(line, "needs \"x\" and \"y\"");
                controls.InjectPointer(Type::PointerDown, p);
                _pendingUp = p;
                return true;
            } else if (cmd == "drag") {
                if (!point("from", p) || !point("to", q)) return Bad(line, "needs \"from\" and \"to\" as [x, y]");
                _drag = {true, p, q, c.value("seconds", 0.3f), 0.0f};
                controls.InjectPointer(Type::PointerDown, p);
                return true;
            } else if (cmd == "pause" || cmd == "resume") {
                controls.RequestPause(cmd == "pause");
                return true;
            } else if (cmd == "quit") {
                controls.RequestQuit();
                return true;
            } else if (cmd == "query" || cmd == "locate" || cmd == "joystick" || cmd == "clock" || cmd == "ad" ||
                       cmd == "network") {
                if (_warned.insert(cmd).second)
                    eng::Log::Warningf("play : the \"{}\" command needs the game session; skipped", cmd);
            } else {
                return Bad(line, "unknown command \"" + cmd + "\"");
            }
        }
        return false;
    }

    bool failed() const { return _failed; }

private:
    bool Bad(const ScriptLine& line, const std::string& why) {
        std::fprintf(stderr, "menagerie play: script line %d: %s\n", line.number, why.c_str());
        _failed = true;
        return false;
    }

    struct Drag {
        bool active = false;
        eng::vec2 from{0.0f}, to{0.0f};
        float seconds = 0.3f, elapsed = 0.0f;
    };
    std::vector<ScriptLine> _lines;
    size_t _next = 0;
    int _holdFrames = 0;
    double _waitUntil = 0.0;
    Drag _drag;
    std::optional<eng::vec2> _pendingUp;
    std::set<std::string> _warned;
    bool _failed = false;
};


}  // namespace

bool ParsePlayOptions(const std::vector<std::string>& args, PlayOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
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
        } else if (a == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a == "--store") {
            if (!value(o.store)) return false;
        } else if (a == "--script") {
            if (!value(o.script)) return false;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return false;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!ParseNumber(v, o.seed)) {
                error = "--seed needs a whole number, not \"" + v + "\"";
                return false;
            }
        } else if (a == "--frames") {
            if (!value(v)) return false;
            if (!ParseNumber(v, o.frames) || o.frames < 1) {
                error = "--frames needs a whole number of at least 1, not \"" + v + "\"";
                return false;
            }
        } else {
            error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    return true;
}

}  // namespace menagerie

int RunPlayTool(const std::vector<std::string>& args) {
    using namespace menagerie;
    PlayOptions options;
    std::string error;
    if (!ParsePlayOptions(args, options, error)) {
        std::fprintf(stderr, "menagerie play: %s\n%s\n", error.c_str(), kUsage);
        return 2;
    }
    std::vector<ScriptLine> lines;
    if (!options.script.empty() && !ReadScript(options.script, lines, error)) {
        std::fprintf(stderr, "menagerie play: %s\n", error.c_str());
        return 2;
    }
    eng::Random::InitState(options.seed);

    eng::WindowRunOptions run;
    run.frames = options.frames;
    run.screenshot = options.screenshot;
    run.benchmark = options.benchmark;
    run.openAudio = !options.benchmark;
    std::shared_ptr<ScriptPlayer> script =
        options.script.empty() ? nullptr : std::make_shared<ScriptPlayer>(std::move(lines));
    const eng::WindowRunResult result = eng::RunWindow(run, [&](std::string& why) -> std::unique_ptr<eng::WindowContent> {
        // Until the game session runs in the window, the built-in showcase is the one scene.
        if (options.scene.empty() || options.scene == eng::kShowcaseSceneName) {
            return eng::MakeShowcaseContent([script](eng::WindowControls& controls) {
                return !script || script->Step(controls);
            });
        }
        why = "no scene \"" + options.scene + "\": the window knows only the built-in \"" +
              std::string(eng::kShowcaseSceneName) + "\" scene for now";
        return nullptr;
    });
    if (script && script->failed()) return 2;
    return result.exitCode;
}
