// The team's shots and hits in a real window: the first run's team meets the wild Pompom, and
// the frames show the Fennominion's orange ribbon in flight and the white flash of a hit.
#include <gtest/gtest.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include <stb/stb_image.h>

#include "process.h"

using Json = nlohmann::json;

namespace {

bool HaveDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

// Pixels more than the calm frame has: a shot with its ribbon, a hit's flash.
constexpr long kShot = 150, kFlash = 120;

struct Counts {
    long orange = 0;  // the Fennominion's shot and its ribbon
    long white = 0;   // the flash of a hit
};

// Pixels of the world above the banner, by colour.
Counts Measure(const std::string& png) {
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
    Counts c;
    if (!px) return c;
    const int world = h * 85 / 100;
    for (int i = 0; i < w * world; ++i) {
        const int r = px[3 * i], g = px[3 * i + 1], b = px[3 * i + 2];
        if (r > 215 && g > 90 && g < 175 && b < 100) ++c.orange;
        if (r > 232 && g > 232 && b > 232) ++c.white;
    }
    stbi_image_free(px);
    return c;
}

// The go button, the team put out of everyone's sight until the camera has followed it, then
// moved north to `z`; the screenshot comes `seconds` later.
Counts Frame(const TempFolder& dir, float z, float seconds) {
    const std::string name = std::to_string(int(z * 10)) + "_" + std::to_string(int(seconds * 100));
    const std::string png = dir.File(name + ".png");
    const std::string script = R"({"cmd":"frames","n":40}
{"cmd":"tap","x":270,"y":825}
{"cmd":"frames","n":2}
{"cmd":"warp","x":-5,"z":11}
{"cmd":"wait","seconds":2.5}
)" + Json{{"cmd", "warp"}, {"x", -5}, {"z", z}}.dump() +
                               "\n" + Json{{"cmd", "wait"}, {"seconds", seconds}}.dump() + "\n";
    // A finished tutorial: its hint box would cover part of the fight.
    const std::string save = dir.File(name + ".db");
    EXPECT_EQ(RunGame({"store", "--store", save, "set", "TUTORIAL_99991", "1", "--int"}).status, 0);
    ProcessResult r = RunGame({"play", "--scene", "Game", "--store", save, "--script", "-", "--screenshot", png},
                              script, {"SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(r.status, 0) << r.err;
    return Measure(png);
}

}  // namespace

// At 13.5 the Pompom is in the team's sight and is shot; at 8.5 the same walk back meets nobody
// and shows what the scene shows anyway. The window's frames follow the clock, so the shots are
// looked for over a stretch of time rather than at one frame.
TEST(CombatWindow, TheTeamsShotsFlyWithTheirRibbonAndAHitFlashesWhite) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    TempFolder dir;
    const Counts calm = Frame(dir, 8.5f, 0.7f);
    long mostOrange = 0, mostWhite = 0;
    // Under load the window's frames come late: the fight is looked for over a longer stretch.
    for (float t = 0.4f; t < 4.0f && (mostOrange <= kShot || mostWhite <= kFlash); t += 0.13f) {
        const Counts c = Frame(dir, 13.5f, t);
        mostOrange = std::max(mostOrange, c.orange - calm.orange);
        mostWhite = std::max(mostWhite, c.white - calm.white);
    }
    EXPECT_GT(mostOrange, kShot) << "no orange shot with its ribbon in flight";
    EXPECT_GT(mostWhite, kFlash) << "no white flash of a hit";
}
