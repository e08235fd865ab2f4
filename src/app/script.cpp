/*
 * Reads a script's text and turns its JSON lines into ScriptCommands whose fields have been
 * checked. ReadScriptFile fetches the whole text; ParseScript splits it into lines and hands each
 * parsed value to ParseLine, which picks the fields to read by "cmd". The small readers throw
 * LineError for a missing, mistyped or out-of-range field, and ParseScript catches it and adds the
 * line number and the start of the line. Callers see only false and a message.
 */
#include "script.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// Carries the reason alone: the code that throws it does not know which script line it is reading.
struct LineError {
    std::string text;
};

// Integers and fractions both come back as double, so 3 and 3.0 read alike, while the string "3"
// is refused.
double Number(const Json& j, const char* key) {
    if (!j.contains(key)) throw LineError{fmt::format("\"{}\" is missing", key)};
    const Json& v = j.at(key);
    if (!v.is_number()) throw LineError{fmt::format("\"{}\" must be a number", key)};
    const double d = v.get<double>();
    if (!std::isfinite(d)) throw LineError{fmt::format("\"{}\" must be a finite number", key)};
    return d;
}

// A screen position or a grid cell: converting a number out of float's or int's range is
// undefined, so the range is checked first.
constexpr double kMaxCoordinate = 1e6;

// The limit itself is allowed: 1000000 passes and 1000000.5 is refused.
float Coordinate(const Json& j, const char* key) {
    const double d = Number(j, key);
    if (std::fabs(d) > kMaxCoordinate) throw LineError{fmt::format("\"{}\" must be within +-1000000", key)};
    return static_cast<float>(d);
}

// One second short of a hundred years, either way: far enough for any test of time passing, and
// nowhere near the date types' limits.
constexpr double kMaxClockAdvance = 100.0 * 365.25 * 86400.0;

// The fallback stands in only for an absent key. A key that is present with a wrong type, null
// included, still throws.
double NumberOr(const Json& j, const char* key, double fallback) { return j.contains(key) ? Number(j, key) : fallback; }

std::string String(const Json& j, const char* key) {
    if (!j.contains(key)) throw LineError{fmt::format("\"{}\" is missing", key)};
    if (!j.at(key).is_string()) throw LineError{fmt::format("\"{}\" must be a string", key)};
    return j.at(key).get<std::string>();
}

// The array must hold exactly two numbers; a third element is an error, not ignored.
eng::vec2 Point(const Json& j, const char* key) {
    if (!j.contains(key)) throw LineError{fmt::format("\"{}\" is missing", key)};
    const Json& v = j.at(key);
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        throw LineError{fmt::format("\"{}\" must be [x, y]", key)};
    const double x = v[0].get<double>(), y = v[1].get<double>();
    // Written as "not within" instead of "beyond" so that a NaN, which fails every comparison,
    // would be refused as well.
    if (!(std::fabs(x) <= kMaxCoordinate) || !(std::fabs(y) <= kMaxCoordinate))
        throw LineError{fmt::format("\"{}\" must be [x, y] within +-1000000", key)};
    return {static_cast<float>(x), static_cast<float>(y)};
}

// Fields that a command does not use keep the defaults of ScriptCommand, and keys it does not know
// are ignored. The line number is left at 0 for ParseScript to fill in.
ScriptCommand ParseLine(const Json& j) {
    if (!j.is_object()) throw LineError{"a command must be a JSON object"};
    const std::string cmd = String(j, "cmd");
    ScriptCommand c;
    using K = ScriptCommand::Kind;
    if (cmd == "frames") {
        c.kind = K::Frames;
        const double n = Number(j, "n");
        // The upper bound keeps the cast to int in range, and the floor test refuses a fraction
        // such as 2.5 instead of cutting it to 2.
        if (n < 0 || n > 1e8 || n != std::floor(n))
            throw LineError{"\"n\" must be a whole number of frames from 0 to 100000000"};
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
        c.at = {Coordinate(j, "x"), Coordinate(j, "y")};
    } else if (cmd == "tap") {
        c.kind = K::Tap;
        c.at = {Coordinate(j, "x"), Coordinate(j, "y")};
    } else if (cmd == "drag") {
        c.kind = K::Drag;
        c.at = Point(j, "from");
        c.to = Point(j, "to");
        c.seconds = NumberOr(j, "seconds", 0.3);
        if (!(c.seconds >= 0) || c.seconds > 1e5) throw LineError{"\"seconds\" must be >= 0"};
    } else if (cmd == "joystick") {
        c.kind = K::Joystick;
        c.at = {Coordinate(j, "x"), Coordinate(j, "y")};
        // Coordinate has let through anything up to a million, so the narrower range of a joystick
        // axis is tested here.
        if (c.at.x < -1 || c.at.x > 1 || c.at.y < -1 || c.at.y > 1) throw LineError{"axes must be in -1..1"};
    } else if (cmd == "locate") {
        c.kind = K::Locate;
        // When a line has both "grid" and "object", the grid decides and the object is not read.
        if (j.contains("grid")) {
            c.grid = String(j, "grid");
            const eng::vec2 cell = Point(j, "cell");
            // Without this test the cast below would cut toward zero, and both 0.5 and -0.5 would
            // name cell 0. Negative whole numbers do pass.
            if (cell.x != std::floor(cell.x) || cell.y != std::floor(cell.y))
                throw LineError{"\"cell\" must be [column, row] in whole numbers"};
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
        // A negative value is accepted and turns the clock back.
        c.seconds = Number(j, "advanceSeconds");
        if (std::fabs(c.seconds) > kMaxClockAdvance)
            throw LineError{"\"advanceSeconds\" must be within 100 years either way (+-3155760000)"};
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
    } else if (cmd == "screenshot") {
        c.kind = K::Screenshot;
        c.path = String(j, "path");
        if (c.path.empty()) throw LineError{"\"path\" must not be empty"};
    } else {
        throw LineError{fmt::format("unknown command \"{}\"", cmd)};
    }
    return c;
}

// A bad line is shown, but only its start: it may be a megabyte of one token.
std::string Echo(const std::string& line) {
    constexpr size_t kShown = 200;
    // Past this return the line has at least 201 bytes, so line[kShown] below exists.
    if (line.size() <= kShown) return line;
    // The cut is the index of the first byte left out. If a three-byte UTF-8 character fills bytes
    // 199 to 201, byte 200 is a continuation byte, so the cut steps back to 199 and the character
    // is dropped whole.
    size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    return line.substr(0, cut) + fmt::format("... ({} bytes)", line.size());
}

}  // namespace

// The text is assigned only on success, and error may be null when the caller does not want the
// reason.
bool ReadScriptFile(const std::string& path, std::string& out, std::string* error) {
    std::ostringstream ss;
    if (path == "-") {
        ss << std::cin.rdbuf();
        out = ss.str();
        return true;
    }
    auto fail = [&](const std::string& why) {
        if (error) *error = fmt::format("--script: \"{}\" {}", path, why);
        return false;
    };
    // A device never ends (/dev/zero) or waits for a person (a terminal); a folder reads as nothing.
    std::error_code ec;
    // The overload with an error code does not throw. A path that does not exist matches none of
    // the types below and ends at the failed open, as "cannot be read".
    const auto status = std::filesystem::status(path, ec);
    if (std::filesystem::is_directory(status)) return fail("is a folder, not a file");
    if (std::filesystem::is_character_file(status) || std::filesystem::is_block_file(status))
        return fail("is a device, not a file");
    if (std::filesystem::is_socket(status)) return fail("is a socket, not a file");
    std::ifstream f(path, std::ios::binary);
    if (!f) return fail("cannot be read");
    // An empty file inserts nothing and sets the fail bit of ss, but str() still gives an empty
    // text, so it counts as a script without commands.
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

// Commands are appended to out, which is not cleared first. After a failure it still holds those
// of the lines before the bad one, so the caller must not run them.
bool ParseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank lines are counted before they are skipped, so the number in a message matches the
        // one an editor shows.
        ++number;
        if (line.size() > kMaxScriptLineBytes) {
            if (error)
                *error =
                    fmt::format("script line {}: longer than 1 MB ({} bytes): {}", number, line.size(), Echo(line));
            return false;
        }
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // The last argument turns parse exceptions off: bad JSON comes back as a discarded value,
        // tested next.
        Json j = Json::parse(line, nullptr, false);
        if (j.is_discarded()) {
            if (error) *error = fmt::format("script line {}: not valid JSON: {}", number, Echo(line));
            return false;
        }
        try {
            ScriptCommand c = ParseLine(j);
            c.line = number;
            out.push_back(std::move(c));
        } catch (const LineError& e) {
            if (error) *error = fmt::format("script line {}: {}: {}", number, e.text, Echo(line));
            return false;
        } catch (const nlohmann::json::exception& e) {
            if (error) *error = fmt::format("script line {}: {}", number, e.what());
            return false;
        }
    }
    return true;
}
