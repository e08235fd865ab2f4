// The sim's script: one JSON command per line, checked in full before the run starts.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/math.h"

struct ScriptCommand {
    enum class Kind {
        Frames,
        Wait,
        Pointer,
        Tap,
        Drag,
        Joystick,
        Locate,
        Query,
        Pause,
        Resume,
        Clock,
        Quit,
        Ad,
        Network,
        Warp,
        Screenshot
    };
    Kind kind = Kind::Query;
    int line = 0;
    int frames = 0;
    double seconds = 0.0;
    std::string action;  // pointer: down / move / up; ad: close
    eng::vec2 at{0.0f}, to{0.0f};
    std::string grid;  // locate by grid
    eng::ivec2 cell{0, 0};
    std::string object;  // locate by object path
    bool online = true;
    std::string path;  // screenshot
};

// Longer lines are refused before they are parsed.
inline constexpr size_t kMaxScriptLineBytes = 1024 * 1024;

// Reads a whole script: "-" is standard input; a folder, a device or a socket is refused (false,
// the reason naming the path in *error) before anything is read from it.
bool ReadScriptFile(const std::string& path, std::string& out, std::string* error);

// Parses every line; on the first bad one returns false with "script line N: ..." in *error,
// the line shown cut to 200 bytes.
bool ParseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string* error);
