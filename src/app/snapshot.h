#pragma once
#include <optional>
#include <string>

#include "core/math.h"

class Session;
struct ScriptCommand;
namespace eng {
class Scene;
}

// The state snapshot printed by the `query` command, as one JSON line.
std::string Snapshot(Session& session);

struct ScreenPoint {
    eng::vec2 point{0.0f};  // pixels, origin top left, y down
    bool onScreen = false;
};
// Where an object shows (a widget's box centre, or a world object through the main camera):
// by path, or by name alone for the first active object of that name; nothing if it is not there.
std::optional<ScreenPoint> LocateObject(eng::Scene& scene, const std::string& object);

// The answer to a `locate` command, as one JSON line: {"cmd":"locate","x":X,"y":Y,"onScreen":B}.
// A grid cell or object that is not there answers (0, 0) off screen, with a warning.
std::string LocateLine(eng::Scene& scene, const ScriptCommand& command);

// The `warp` command: the avatar (and its followers) to the ground point (x, z) of `command.at`.
void Warp(eng::Scene& scene, const ScriptCommand& command);
// The same for a ground point (x, z).
void WarpAvatar(eng::Scene& scene, eng::vec2 groundXZ);
