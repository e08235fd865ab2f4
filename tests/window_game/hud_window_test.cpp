// The interface over the world in a real window: a wild monster's ring stays under it as it
// walks, its rank shows at its feet once the team has stunned it, and the minimap shows the wild,
// the stunned monster and the resource nodes during the exploration, and nothing on the grid.
#include <gtest/gtest.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include <stb/stb_image.h>

#include "process.h"

using Json = nlohmann::json;

namespace {

bool HaveDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

std::vector<Json> Lines(const std::string& out) {
    std::vector<Json> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        if (!l.empty() && l[0] == '{') lines.push_back(Json::parse(l));
    return lines;
}

struct Picture {
    int w = 0, h = 0;
    unsigned char* px = nullptr;
    explicit Picture(const std::string& png) {
        int n = 0;
        px = stbi_load(png.c_str(), &w, &h, &n, 3);
    }
    ~Picture() { stbi_image_free(px); }
    // Pixels near `rgb` in a square of `half` logical px around a logical point.
    long Count(float x, float y, float half, int rgb) const {
        if (!px) return 0;
        const float s = static_cast<float>(w) / 540.0f;  // logical to pixels
        long n = 0;
        for (int j = int((y - half) * s); j < int((y + half) * s); ++j)
            for (int i = int((x - half) * s); i < int((x + half) * s); ++i) {
                if (i < 0 || j < 0 || i >= w || j >= h) continue;
                const unsigned char* p = px + 3 * (j * w + i);
                const int d =
                    std::abs(p[0] - (rgb >> 16)) + std::abs(p[1] - ((rgb >> 8) & 255)) + std::abs(p[2] - (rgb & 255));
                if (d < 45) ++n;
            }
        return n;
    }
};

const char* const kPompom = "/World/Zone0_GreenHill/MonsterPompom";
const char* const kMap = "/Minimap/Canvas/Safe/Frame/Map";
constexpr float kMapHalf = 78.0f;  // logical px
constexpr int kMapBackground = 0x2E4A38, kWild = 0xFF4D4D, kCapturable = 0xFFE14D, kNode = 0x5CE65C;
// Rank colours of the badge, F to SSS.
constexpr int kRankColours[] = {0x9AA0A6, 0x5DBB63, 0x3FB7B0, 0x4A8FE7, 0x9B5DE5,
                                0xE55DB5, 0xF28C28, 0xE63946, 0xF2C14E};
const char* const kRanks[] = {"F", "E", "D", "C", "B", "A", "S", "SS", "SSS"};

Json Locate(const std::string& path) { return Json{{"cmd", "locate"}, {"object", path}}; }

}  // namespace

// The first run's team meets the wild Pompom near the base camp: it walks with its ring under
// it, is stunned, and the avatar steps back so that both it and the minimap can be seen.
TEST(HudWindow, BarsAndBadgesFollowTheirMonstersAndTheMinimapShowsTheExploration) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    TempFolder dir;
    const std::string pompom = kPompom;
    std::string script = R"({"cmd":"frames","n":40}
{"cmd":"tap","x":270,"y":825}
{"cmd":"frames","n":2}
{"cmd":"warp","x":-5,"z":11}
{"cmd":"wait","seconds":1.0}
)";
    for (int i = 0; i < 2; ++i)
        script += Locate(pompom).dump() + "\n" + Locate(pompom + "/Hud/Ring").dump() +
                  "\n{\"cmd\":\"wait\",\"seconds\":0.6}\n";
    script += R"({"cmd":"warp","x":-5,"z":14}
{"cmd":"wait","seconds":4}
{"cmd":"warp","x":-5,"z":11.5}
{"cmd":"wait","seconds":1.2}
{"cmd":"query"}
)" + Locate(pompom).dump() +
              "\n" + Locate(pompom + "/Hud/Badges/Rank/Badge").dump() + "\n" + Locate(kMap).dump() + "\n";
    const std::string png = dir.File("explore.png");
    const ProcessResult r =
        RunGame({"play", "--scene", "Game", "--store", dir.File("s.db"), "--script", "-", "--screenshot", png}, script,
                {"SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<Json> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 8u) << r.out;

    // Walking: the ring lies under the monster wherever it goes.
    for (int i = 0; i < 2; ++i) {
        const Json& body = lines[2 * i];
        const Json& ring = lines[2 * i + 1];
        ASSERT_TRUE(body["onScreen"].get<bool>());
        EXPECT_NEAR(ring["x"].get<float>(), body["x"].get<float>(), 6.0f) << i;
        EXPECT_NEAR(ring["y"].get<float>(), body["y"].get<float>(), 6.0f) << i;
    }

    // Stunned: its rank shows over its head, in the rank's colour.
    const Json& q = lines[4];
    const Json* monster = nullptr;
    for (const Json& m : q["monsters"])
        if (m["path"] == pompom) monster = &m;
    ASSERT_NE(monster, nullptr);
    ASSERT_EQ((*monster)["state"], "Capturable") << "the team did not stun the Pompom";
    const Json& body = lines[5];
    const Json& badge = lines[6];
    EXPECT_NEAR(badge["x"].get<float>(), body["x"].get<float>(), 8.0f);
    // Small, at its feet on the lens's side (a follower's there never covers the avatar ahead).
    EXPECT_GT(badge["y"].get<float>() - body["y"].get<float>(), 0.0f) << "the badge is not at the monster's feet";
    EXPECT_LT(badge["y"].get<float>() - body["y"].get<float>(), 30.0f) << "the badge is not at the monster's feet";
    int rank = -1;
    for (int i = 0; i < 9; ++i)
        if ((*monster)["rank"] == kRanks[i]) rank = i;
    ASSERT_GE(rank, 0) << (*monster)["rank"];
    Picture shot(png);
    ASSERT_NE(shot.px, nullptr);
    EXPECT_GT(shot.Count(badge["x"], badge["y"], 20.0f, kRankColours[rank]), 120)
        << "no " << kRanks[rank] << " badge drawn at the monster";

    // The minimap: its picture, the wild monsters up north, the stunned one, the nodes.
    const Json& map = lines[7];
    const float mx = map["x"], my = map["y"];
    EXPECT_GT(shot.Count(mx, my, kMapHalf, kMapBackground), 8000) << "no minimap";
    EXPECT_GT(shot.Count(mx, my, kMapHalf, kWild), 20) << "no wild monster on the minimap";
    EXPECT_GT(shot.Count(mx, my, kMapHalf, kCapturable), 20) << "no stunned monster on the minimap";
    EXPECT_GT(shot.Count(mx, my, kMapHalf, kNode), 20) << "no resource node on the minimap";

    // On the grid there is no minimap.
    const std::string gridPng = dir.File("grid.png");
    const ProcessResult g =
        RunGame({"play", "--scene", "Game", "--store", dir.File("g.db"), "--frames", "40", "--screenshot", gridPng}, "",
                {"SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(g.status, 0) << g.err;
    Picture grid(gridPng);
    EXPECT_LT(grid.Count(mx, my, kMapHalf, kMapBackground), 200) << "a minimap on the grid";
}
