#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include <nlohmann/json.hpp>

#define STB_IMAGE_IMPLEMENTATION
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

ProcessResult Play(const std::vector<std::string>& args, const std::string& script) {
    std::vector<std::string> all{"play", "--scene", "GridTest"};
    all.insert(all.end(), args.begin(), args.end());
    return RunGame(all, script, {"SDL_AUDIODRIVER=dummy"});
}

}  // namespace

TEST(GridTestWindow, ThirtyFramesShowTheGridAndItsObjects) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    TempFolder dir;
    const std::string png = dir.File("grid.png");
    ProcessResult r = Play({"--store", dir.File("s.db"), "--frames", "30", "--screenshot", png}, "");
    ASSERT_EQ(r.status, 0) << r.err;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    ASSERT_GT(w, 0);
    // The background is what the corners show; the grid and its objects are everything else.
    const unsigned char* corner = px;
    long differing = 0;
    std::set<int> colours;
    for (int i = 0; i < w * h; ++i) {
        const unsigned char* p = px + 3 * i;
        const int d = std::abs(p[0] - corner[0]) + std::abs(p[1] - corner[1]) + std::abs(p[2] - corner[2]);
        if (d > 40) ++differing;
        colours.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
    }
    stbi_image_free(px);
    EXPECT_GT(differing, static_cast<long>(w) * h / 10) << "the frame is mostly background";
    EXPECT_GT(colours.size(), 20u) << "too few colours for a grid of objects";
}

TEST(GridTestWindow, AMouseDragMergesExactlyAsTheHeadlessGameDoes) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    TempFolder dir;
    // Where two cells show, as the headless game computes it on the same logical screen.
    ProcessResult where =
        RunGame({"sim", "--scene", "GridTest", "--store", dir.File("probe.db"), "--quiet", "--script", "-"},
                "{\"cmd\":\"locate\",\"grid\":\"GridTest\",\"cell\":[0,0]}\n"
                "{\"cmd\":\"locate\",\"grid\":\"GridTest\",\"cell\":[1,0]}\n");
    ASSERT_EQ(where.status, 0) << where.err;
    const auto points = Lines(where.out);
    ASSERT_EQ(points.size(), 2u);
    const Json drag{{"cmd", "drag"},
                    {"from", {points[0]["x"], points[0]["y"]}},
                    {"to", {points[1]["x"], points[1]["y"]}},
                    {"seconds", 0.4}};
    const std::string script =
        "{\"cmd\":\"frames\",\"n\":5}\n" + drag.dump() + "\n{\"cmd\":\"frames\",\"n\":30}\n{\"cmd\":\"query\"}\n";

    ProcessResult window = Play({"--store", dir.File("window.db"), "--script", "-"}, script);
    ASSERT_EQ(window.status, 0) << window.err;
    ProcessResult sim =
        RunGame({"sim", "--scene", "GridTest", "--store", dir.File("sim.db"), "--quiet", "--script", "-"}, script);
    ASSERT_EQ(sim.status, 0) << sim.err;
    const auto w = Lines(window.out), s = Lines(sim.out);
    ASSERT_FALSE(w.empty()) << window.out;
    ASSERT_FALSE(s.empty());
    const Json& wq = w.back();
    const Json& sq = s.back();
    EXPECT_EQ(wq["grids"], sq["grids"]);
    // And it was a merge: the first cell emptied, the second went up a tier.
    const Json& cells = sq["grids"]["GridTest"]["cells"];
    EXPECT_FALSE(cells[0].contains("family"));
    EXPECT_EQ(cells[1]["tier"], 1);
}

// The save cannot be written (a file-size limit stands in for a full device): the player sees it
// on screen while playing, and the run ends with exit 1 and one line saying so.
TEST(GridTestWindow, ASaveThatCannotBeWrittenIsShownAndTheExitSaysSo) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    TempFolder dir;
    const std::string save = dir.File("s.db"), png = dir.File("shot.png");
    ASSERT_EQ(RunGame({"sim", "--store", save, "--scene", "GridTest", "--quiet", "--seconds", "0.1"}).status, 0);
    // Room for the screenshot, not for many frames of the save's log.
    const ProcessResult r =
        RunGame({"play", "--scene", "GridTest", "--store", save, "--frames", "150", "--screenshot", png}, "",
                {"SDL_AUDIODRIVER=dummy", "MENAGERIE_FRAME_STAMP=1"}, {.fileSizeLimit = 160 * 1024});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("the game could not be saved to " + save), std::string::npos) << r.err;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    long red = 0;  // the notice is a dark red band near the top
    for (int y = h * 40 / 960; y < h * 120 / 960; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = px + 3 * (y * w + x);
            if (p[0] > 100 && p[1] < 70 && p[2] < 70) ++red;
        }
    stbi_image_free(px);
    EXPECT_GT(red, static_cast<long>(w) * h * 40 / 960 / 2) << "no notice on screen";
}
