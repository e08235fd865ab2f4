// A boss's warning in a real window: before its blast the ground under the avatar turns red with
// the marker, and before that moment it does not.
#include <gtest/gtest.h>

#include <cstdlib>

#include <stb/stb_image.h>
#include <nlohmann/json.hpp>

#include "process.h"

using Json = nlohmann::json;

namespace {

bool HaveDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

// Pixels of the world above the banner in the markers' red.
long RedPixels(const std::string& png) {
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
    if (!px) return -1;
    long red = 0;
    const int world = h * 85 / 100;
    for (int i = 0; i < w * world; ++i) {
        const int r = px[3 * i], g = px[3 * i + 1], b = px[3 * i + 2];
        if (r > 200 && g < 120 && b < 110) ++red;
    }
    stbi_image_free(px);
    return red;
}

// The test boss with nobody in the team (so nobody beats it first): the avatar steps in front
// of it, and the screenshot comes `seconds` later.
long Frame(const TempFolder& dir, float seconds) {
    const std::string name = std::to_string(int(seconds * 100));
    const std::string save = dir.File(name + ".db"), png = dir.File(name + ".png");
    EXPECT_EQ(RunGame({"store", "--store", save, "set", "MergeGrid_MonsterTeam1", R"({"matrixSave":{"listArrays":[]}})",
                       "--string"})
                  .status,
              0);
    const std::string script = R"({"cmd":"wait","seconds":0.5}
{"cmd":"tap","x":270,"y":825}
{"cmd":"frames","n":3}
{"cmd":"warp","x":0,"z":9}
)" + Json{{"cmd", "wait"}, {"seconds", seconds}}.dump() +
                               "\n";
    ProcessResult r = RunGame({"play", "--scene", "BossTest", "--store", save, "--script", "-", "--screenshot", png},
                              script, {"SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(r.status, 0) << r.err;
    return RedPixels(png);
}

}  // namespace

// The blast's marker shows 1 s after the boss sees the avatar and stays 2 s: at 0.4 s the ground
// is plain, at 2 s a disc of red some 300 pixels wide lies under the avatar.
TEST(BossWindow, TheBlastIsAnnouncedByARedMarkerUnderTheAvatar) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    TempFolder dir;
    const long calm = Frame(dir, 0.4f);
    const long warned = Frame(dir, 2.0f);
    ASSERT_GE(calm, 0);
    EXPECT_GT(warned - calm, 30000) << "calm " << calm << ", warned " << warned;
}
