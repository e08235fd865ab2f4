// One frame of the Game scene with all six zones while the avatar explores zone 0: the team
// following and shooting, wild monsters roaming and chasing, nodes, drops, the interface, the
// navigation crowd and the physics; everything a frame runs headless. The avatar is steered with
// the joystick along a loop through the meadow, the way a person plays it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "app/session.h"
#include "core/log.h"
#include "core/math.h"
#include "game/world/player.h"
#include "input/input_source.h"
#include "scene/transform.h"

namespace {

struct GameExploration {
    std::filesystem::path folder;
    Session session;
    float turn = 0.0f;

    GameExploration() {
        eng::Log::SetMinimumLevel(eng::LogLevel::Error);
        folder = std::filesystem::temp_directory_path() / ("menagerie-game-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        SessionOptions o;
        o.storePath = (folder / "save.db").string();
        o.quiet = true;
        if (session.Open(o) != 0) return;
        for (int i = 0; i < 10; ++i) session.Frame();
        session.scriptInput().Tap({270.0f, 825.0f});  // the Go button
        for (int i = 0; i < 30; ++i) session.Frame();
    }
    ~GameExploration() {
        session.Close();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // A wide loop round the meadow's middle: back towards (0, 20) whenever it strays.
    void Steer() {
        menagerie::Player* player = menagerie::OVBehaviour::PLAYER;
        if (!player) return;
        const eng::vec3 at = player->transform().position();
        turn += 0.01f;
        eng::vec2 dir{std::sin(turn), std::cos(turn)};
        const eng::vec2 home = eng::vec2(0.0f, 20.0f) - eng::vec2(at.x, at.z);
        if (glm::length(home) > 10.0f) dir = glm::normalize(home);
        session.scriptInput().Joystick(dir.x, dir.y);
    }
};

void BM_GameFrame(benchmark::State& state) {
    GameExploration game;
    if (!menagerie::OVBehaviour::PLAYER) {
        state.SkipWithError("the Game scene did not open");
        return;
    }
    for (int i = 0; i < 300; ++i) {  // out onto the meadow before measuring
        game.Steer();
        game.session.Frame();
    }
    menagerie::Player* player = menagerie::OVBehaviour::PLAYER;
    if (player->isInGrid() || player->transform().position().z < 5.0f) {
        state.SkipWithError("the avatar is not out exploring");
        return;
    }
    for (auto _ : state) {
        game.Steer();
        game.session.Frame();
    }
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
