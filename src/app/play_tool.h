// `menagerie play`: the game in a portrait window.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace menagerie {

struct PlayOptions {
    std::string scene = "Game";  // a scene under assets/scenes, or the renderer's "Showcase"
    std::string store;           // the save database; empty: the user's save
    uint64_t seed = 1;
    std::string script;      // a file of JSON-line commands, "-" for standard input
    int frames = -1;         // quit after this many frames
    std::string screenshot;  // PNG of the last frame
    bool benchmark = false;  // print frame-time figures on standard output at the end
    bool inspect = false;    // the inspector open from the start (F1 toggles it either way)
    std::string select;      // the object the inspector selects when it opens
    std::string record;      // the session's input, seed and clock, for `menagerie sim --replay`
    bool offline = false;    // the device starts without network, as the sim's "network" command sets it
    bool bot = false;        // the built-in player plays, through the same input as a person
    // [Units: pt] left, top, right, bottom: a phone's notch and corners for the window to act out
    float safeArea[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Parses `args` (the words after "play"); false with `error` for a bad command line.
bool ParsePlayOptions(const std::vector<std::string>& args, PlayOptions& options, std::string& error);

}  // namespace menagerie

// Exit status 0 on a normal end, 1 without a display or on a load error, 2 on a bad command line
// or script.
// `args` may start with "play" (as main passes it) or with the first option.
int RunPlayTool(const std::vector<std::string>& args);
