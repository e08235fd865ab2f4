#include "script.h"

#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

struct LineError {
    std::string text;
};

double Number(const Json& j, const char* key) {
    if (!j.contains(key)) throw LineError{fmt::format("\"{}\" is missing", key)};
    const Json& v = j.at(key);
    if (!v.is_number()) throw LineError{fmt::format("\"{}\" must be a number", key)};
    return v.get<double>();
}

double NumberOr(const Json& j, const char* key, double fallback) { return j.contains(key) ? Number(j, key) : fallback; }

std::string String(const Json& j, const char* key) {
    if (!j.contains(key)) throw LineError{fmt::format("\"{}\" is missing", key)};
    if (!j.at(key).is_string()) throw LineError{fmt::format("\"{}\" must be a string", key)};
    return j.at(key).get<std::string>();
}

eng::vec2 Point(const Json& j, const char* key) {
    if (!j.contains(key)) throw LineError{fmt::format("\"{}\" is missing", key)};
    const Json& v = j.at(key);
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        throw LineError{fmt::format("\"{}\" must be [x, y]", key)};
    return {v[0].get<float>(), v[1].get<float>()};
}

ScriptCommand ParseLine(const Json& j) {
    if (!j.is_object()) throw LineError{"a command must be a JSON object"};
    const std::string cmd = String(j, "cmd");
    ScriptCommand c;
    using K = ScriptCommand::Kind;
    if (cmd == "frames") {
        c.kind = K::Frames;
        const double n = Number(j, "n");
        if (n < 0 || n != static_cast<double>(static_cast<long long>(n)) || n > 1e8)
            throw LineError{"\"n\" must be a whole number of frames >= 0"};
        c.frames = static_cast<int>(n);
    } else if (cmd == "wait") {
        c.kind = K::Wait;
        c.seconds = Number(j, "seconds");
        if (!(c.seconds >= 0) || c.seconds > 1e7) throw LineError{"\"seconds\" must be >= 0"};
    } else if (cmd == "pointer") {
        c.kind = K::Pointer;
        c.action = String(j, "action");
        if (c.action != "down" && c.action != "move" && c.action != "up")
            throw LineError{"\"action\" must be \"down\", \"move\" or \"up\""};
        c.at = {static_cast<float>(Number(j, "x")), static_cast<float>(Number(j, "y"))};
    } else if (cmd == "tap") {
        c.kind = K::Tap;
        c.at = {static_cast<float>(Number(j, "x")), static_cast<float>(Number(j, "y"))};
    } else if (cmd == "drag") {
        c.kind = K::Drag;
        c.at = Point(j, "from");
        c.to = Point(j, "to");
        c.seconds = NumberOr(j, "seconds", 0.3);
        if (!(c.seconds >= 0) || c.seconds > 1e5) throw LineError{"\"seconds\" must be >= 0"};
    } else if (cmd == "joystick") {
        c.kind = K::Joystick;
        c.at = {static_cast<float>(Number(j, "x")), static_cast<float>(Number(j, "y"))};
        if (c.at.x < -1 || c.at.x > 1 || c.at.y < -1 || c.at.y > 1) throw LineError{"axes must be in -1..1"};
    } else if (cmd == "locate") {
        c.kind = K::Locate;
        if (j.contains("grid")) {
            c.grid = String(j, "grid");
            const eng::vec2 cell = Point(j, "cell");
            c.cell = {static_cast<int>(cell.x), static_cast<int>(cell.y)};
        } else if (j.contains("object")) {
            c.object = String(j, "object");
        } else {
            throw LineError{"locate needs \"grid\" and \"cell\", or \"object\""};
        }
    } else if (cmd == "query") {
        c.kind = K::Query;
    } else if (cmd == "pause") {
        c.kind = K::Pause;
    } else if (cmd == "resume") {
        c.kind = K::Resume;
    } else if (cmd == "clock") {
        c.kind = K::Clock;
        c.seconds = Number(j, "advanceSeconds");
    } else if (cmd == "quit") {
        c.kind = K::Quit;
    } else if (cmd == "ad") {
        c.kind = K::Ad;
        c.action = String(j, "action");
        if (c.action != "close") throw LineError{"\"action\" must be \"close\""};
    } else if (cmd == "warp") {
        c.kind = K::Warp;
        c.at = {static_cast<float>(Number(j, "x")), static_cast<float>(Number(j, "z"))};
    } else if (cmd == "network") {
        c.kind = K::Network;
        if (!j.contains("online") || !j.at("online").is_boolean()) throw LineError{"\"online\" must be true or false"};
        c.online = j.at("online").get<bool>();
    } else {
        throw LineError{fmt::format("unknown command \"{}\"", cmd)};
    }
    return c;
}

}  // namespace

bool ParseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        Json j = Json::parse(line, nullptr, false);
        if (j.is_discarded()) {
            if (error) *error = fmt::format("script line {}: not valid JSON: {}", number, line);
            return false;
        }
        try {
            ScriptCommand c = ParseLine(j);
            c.line = number;
            out.push_back(std::move(c));
        } catch (const LineError& e) {
            if (error) *error = fmt::format("script line {}: {}", number, e.text);
            return false;
        } catch (const nlohmann::json::exception& e) {
            if (error) *error = fmt::format("script line {}: {}", number, e.what());
            return false;
        }
    }
    return true;
}
