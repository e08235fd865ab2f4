// The menus through the binary: the in-game menu's buttons on the Game scene, and every menu in
// turn on the menus scene, with the haven-bag menu's grant buttons paid by price and by ad.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "process.h"

using Json = nlohmann::json;

namespace {

struct SimLines {
    int status = 0;
    std::string err;
    std::vector<Json> lines;
};

SimLines Sim(const std::string& save, const std::vector<std::string>& commands, const std::string& scene) {
    std::string script;
    for (const auto& c : commands) script += c + "\n";
    ProcessResult r = RunGame({"sim", "--scene", scene, "--store", save, "--quiet", "--script", "-"}, script);
    SimLines run{r.status, r.err, {}};
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) run.lines.push_back(Json::parse(line));
    return run;
}

std::string Locate(const std::string& path) { return Json{{"cmd", "locate"}, {"object", path}}.dump(); }
std::string Frames(int n) { return Json{{"cmd", "frames"}, {"n", n}}.dump(); }
std::string Seconds(double s) { return Json{{"cmd", "wait"}, {"seconds", s}}.dump(); }
std::string Tap(const Json& at) { return Json{{"cmd", "tap"}, {"x", at["x"]}, {"y", at["y"]}}.dump(); }
const char* kQuery = R"({"cmd":"query"})";

// Where each object shows on the scene's first frames (the layout does not move).
std::vector<Json> Points(const std::string& save, const std::string& scene, int frames,
                         const std::vector<std::string>& paths) {
    std::vector<std::string> script{Frames(frames)};
    for (const auto& p : paths) script.push_back(Locate(p));
    SimLines r = Sim(save, script, scene);
    EXPECT_EQ(r.status, 0) << r.err;
    for (const Json& p : r.lines) EXPECT_TRUE(p["onScreen"].get<bool>()) << p;
    return r.lines;
}

}  // namespace

TEST(MenusScene, TheInGameHomeButtonRestartsPlayThroughAnInterstitial) {
    TempFolder dir;
    const auto at = Points(dir.File("probe.db"), "Game", 5, {"/Game/Canvas/MenuGame/Safe/Bar/Home"});
    ASSERT_EQ(at.size(), 1u);
    // The first press of a run never shows an ad (it arms the facade): play restarts at once. The
    // next, once the interval (30 s from the start) has passed, shows one; play restarts when it
    // is gone.
    SimLines r = Sim(dir.File("save.db"),
                     {Frames(5), kQuery, Tap(at[0]), Frames(2), kQuery, Seconds(31), Tap(at[0]), Frames(3), kQuery,
                      Tap(at[0]), Frames(2), Seconds(6), kQuery},
                     "Game");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 4u);
    for (const Json& q : r.lines) {
        EXPECT_EQ(q["state"], "Playing");
        EXPECT_EQ(q["menus"], Json::array({"MenuGame", "MenuFront"})) << q["menus"];
    }
    EXPECT_FALSE(r.lines[1]["ads"]["interstitialVisible"].get<bool>());
    EXPECT_TRUE(r.lines[2]["ads"]["interstitialVisible"].get<bool>()) << "the second press showed an ad";
    EXPECT_FALSE(r.lines[3]["ads"]["interstitialVisible"].get<bool>()) << "the ad closed by itself";
    EXPECT_EQ(r.lines[3]["timeScale"], 1.0) << "the game runs again";
}

TEST(MenusScene, EachMenuShowsInTurnAndItsButtonsWork) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    ASSERT_EQ(RunGame({"store", "--store", save, "set", "CURRENCY_GOLD1", "300", "--int"}).status, 0);
    // The gallery: 20 frames each, home, game, win, lose, popup, front layer, then the haven bag.
    const auto ok = Points(dir.File("probe.db"), "Menus", 85, {"/Canvas/NewMonPopup/Safe/Card/Ok"});
    const auto shop = Points(dir.File("probe2.db"), "Menus", 130,
                             {"/Canvas/MenuHavreBag/Safe/Card/GemForGold", "/Canvas/MenuHavreBag/Safe/Card/KeyForGems",
                              "/Canvas/MenuHavreBag/Safe/Card/GoldForAd"});
    ASSERT_EQ(ok.size(), 1u);
    ASSERT_EQ(shop.size(), 3u);
    const std::vector<std::string> script = {
        Frames(10), kQuery, Frames(20), kQuery, Frames(20), kQuery, Frames(20), kQuery,
        // Frame 85: OK on the popup closes it.
        Frames(15), Tap(ok[0]), Frames(2), kQuery,
        // Frame 110: the front layer.
        Frames(20), kQuery,
        // The haven bag, from frame 120: 250 Gold buy 5 Gems; 20 Gems for a Key are missing.
        Frames(15), Tap(shop[0]), Frames(1), Tap(shop[1]), Frames(1), kQuery,
        // An ad for 100 Gold, pressed twice while it loads and plays: paid once, at its end.
        Seconds(2), Tap(shop[2]), Frames(2), Tap(shop[2]), Frames(2), kQuery, Seconds(17), kQuery};
    SimLines r = Sim(save, script, "Menus");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 9u);
    const char* order[] = {"MenuHome", "MenuGame", "MenuWin", "MenuLose"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.lines[i]["menus"], Json::array({order[i]})) << r.lines[i]["menus"];
    EXPECT_EQ(r.lines[4]["menus"], Json::array()) << "OK closed the popup";
    EXPECT_EQ(r.lines[5]["menus"], Json::array({"MenuFront"}));
    const Json& bought = r.lines[6];
    EXPECT_EQ(bought["menus"], Json::array({"MenuHavreBag"}));
    EXPECT_EQ(bought["currencies"], (Json{{"Gold", 50}, {"Gem", 5}, {"Key", 0}}));
    EXPECT_TRUE(r.lines[7]["ads"]["rewardedVisible"].get<bool>());
    EXPECT_EQ(r.lines[7]["currencies"]["Gold"], 50) << "nothing paid before the ad ends";
    EXPECT_FALSE(r.lines[8]["ads"]["rewardedVisible"].get<bool>());
    EXPECT_EQ(r.lines[8]["currencies"], (Json{{"Gold", 150}, {"Gem", 5}, {"Key", 0}}));
}
