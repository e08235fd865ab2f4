// The Game scene's world through the binary: the zones that show, a cave, the haven bag, the way
// back to the grid, the first barrier and its boss, and starts from odd saves.
#include <cmath>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "process.h"

using Json = nlohmann::json;

namespace {

// The outcome of one scripted run: exit code, error text and the JSON lines printed. In these
// scripts only queries and locates add to `lines`, so a test's index counts those commands and not
// the moves and waits between them.
struct GameRun {
    int status = 0;
    std::string err;
    std::vector<Json> lines;
};

// Feeds the commands to the game's standard input, one per line, and leaves the exit status to the
// caller, which can then print `err` beside the failed check. Each call starts a new process, so
// only what the save file holds carries over from one run to the next.
GameRun Play(const std::string& save, const std::vector<std::string>& commands) {
    std::string script;
    for (const auto& c : commands) script += c + "\n";
    ProcessResult r = RunGame({"sim", "--scene", "Game", "--store", save, "--quiet", "--script", "-"}, script);
    GameRun run{r.status, r.err, {}};
    std::istringstream in(r.out);
    // Blank lines are skipped. Any other line must be JSON, since the parser throws on the rest
    // and that fails the test.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) run.lines.push_back(Json::parse(line));
    return run;
}

// Writes one stored value before the game starts. The key goes in exactly as given, so callers add
// the trailing "1" themselves where the store uses it. A failed ASSERT here returns from this
// helper only: the failure is recorded, but the calling test runs on.
void Set(const std::string& save, const std::string& key, const std::string& value, const char* kind) {
    ASSERT_EQ(RunGame({"store", "--store", save, "set", key, value, kind}).status, 0) << key;
}

// A save from an earlier run: the first launch writes the first spot over the saved one.
void NotTheFirstLaunch(const std::string& save) { Set(save, "OV_PLAYER_LAUNCH_COUNT", "3", "--int"); }

// A braced list of pairs that each begin with a string becomes a JSON object. `dump` without an
// indent keeps it on one line, which the script needs because a newline ends a command.
std::string Cmd(const Json& j) { return j.dump(); }
std::string Frames(int n) { return Cmd({{"cmd", "frames"}, {"n", n}}); }
std::string Hold(double s) { return Cmd({{"cmd", "wait"}, {"seconds", s}}); }
std::string Warp(double x, double z) { return Cmd({{"cmd", "warp"}, {"x", x}, {"z", z}}); }
// The stick stays where it was put until the next joystick command, so a walk is a push, a Hold
// and then Stick(0, 0). Positive y walks towards larger z, positive x towards larger x.
std::string Stick(double x, double y) { return Cmd({{"cmd", "joystick"}, {"x", x}, {"y", y}}); }
const std::string kQuery = R"({"cmd":"query"})";

// Ten frames for the start, then a tap on the go button, found in a run of its own.
std::vector<std::string> StartExploring(const std::string& probeSave) {
    // The probe gets a save of its own, so the save under test has not been played when the real
    // run begins. It waits the same ten frames as the real run, so the button is located at the
    // moment it will be tapped.
    GameRun probe = Play(probeSave, {Frames(10), R"({"cmd":"locate","object":"GoButton"})"});
    EXPECT_EQ(probe.status, 0) << probe.err;
    const Json& go = probe.lines.at(0);
    // Two tests copy the last two commands, the tap and the two frames, to press the go button
    // again later. Adding a command at the end would break those copies.
    return {Frames(10), Cmd({{"cmd", "tap"}, {"x", go["x"]}, {"y", go["y"]}}), Frames(2)};
}

// Distance on the ground between a reported position and an expected one, leaving out the height
// at index 1. For [9, 5, 20] against {9, 0, 16} it gives hypot(0, 4) = 4. Both sides need three
// values.
float Flat(const Json& a, std::initializer_list<float> b) {
    auto it = b.begin();
    const float x = *it;
    const float z = *(it + 2);
    return std::hypot(a[0].get<float>() - x, a[2].get<float>() - z);
}

bool HasMenu(const Json& q, const char* menu) {
    for (const Json& m : q["menus"])
        if (m == menu) return true;
    return false;
}

}  // namespace

TEST(WorldScene, AFirstStartShowsZoneZeroAndItsNeighbourWithTheCampAtTheFirstSpot) {
    TempFolder dir;
    GameRun r = Play(dir.File("save.db"), {Frames(10), kQuery});
    ASSERT_EQ(r.status, 0) << r.err;
    const Json& q = r.lines.at(0);
    EXPECT_EQ(q["zone"], "Zone0_GreenHill");
    EXPECT_EQ(q["zonesShown"], Json::array({"Zone0_GreenHill", "Zone1_Forest"}));
    // The camp is placed, not walked, so the tolerance is only a centimetre-sized 0.01.
    EXPECT_LT(Flat(q["baseCamp"], {0, 0, 0}), 0.01f);
    EXPECT_EQ(q["camera"], "Merge");
    EXPECT_TRUE(q["player"]["inGrid"].get<bool>());
}

TEST(WorldScene, ASavedSpotThatIsNoSpotStartsAtTheFirstSpotWithOneWarningAndKeepsTheSave) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    NotTheFirstLaunch(save);
    // A well-formed save that names an unknown spot. The launch count set above matters, because a
    // first launch would replace this value before it could be tested.
    Set(save, "LAST_VISITED_ZONE1", "Spot_Gone", "--string");
    GameRun r = Play(save, {Frames(10), kQuery});
    ASSERT_EQ(r.status, 0) << r.err;
    const Json& q = r.lines.at(0);
    EXPECT_EQ(q["zone"], "Zone0_GreenHill") << "without a spot the start would have no zone at all";
    EXPECT_EQ(q["zonesShown"], Json::array({"Zone0_GreenHill", "Zone1_Forest"}));
    EXPECT_LT(Flat(q["baseCamp"], {0, 0, 0}), 0.01f);
    const std::string warning = "the saved LAST_VISITED_ZONE \"Spot_Gone\" is no spot of this world";
    const size_t at = r.err.find(warning);
    EXPECT_NE(at, std::string::npos) << r.err;
    // Searching again from one past the first hit finds a repeated warning. If there was no first
    // hit, npos + 1 wraps to 0 and this check passes, so the one above it has to catch a missing
    // warning.
    EXPECT_EQ(r.err.find(warning, at + 1), std::string::npos) << "one warning";
}

TEST(WorldScene, AnOpenedForestWithItsSpotSavedStartsInZoneOneWithoutTheBarrier) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    NotTheFirstLaunch(save);
    Set(save, "LAST_VISITED_ZONE1", "Spot_Forest", "--string");
    // An opened zone is saved under "ZONE", the zone's name and the suffix "1". The spot and the
    // opened zone are separate values, so the test sets both.
    Set(save, "ZONEZone1_Forest1", "1", "--int");
    GameRun r = Play(save, {Frames(10), kQuery, R"({"cmd":"locate","object":"/World/Zone1_Forest/Barrier"})"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Json& q = r.lines.at(0);
    EXPECT_EQ(q["zone"], "Zone1_Forest");
    EXPECT_LT(Flat(q["baseCamp"], {0, 0, 62}), 0.01f);
    EXPECT_LT(Flat(q["player"]["position"], {0, 0, 62}), 0.2f) << "on the grid, at the camp";
    // Locating an absent object still leaves exit status 0, so the barrier's absence is read from
    // the message on the error stream.
    EXPECT_NE(r.err.find("locate: no object /World/Zone1_Forest/Barrier"), std::string::npos) << "the barrier is gone";
}

// The zones far from the first spot start switched off: a save at a later zone's spot still
// finds its spot, starts there and shows its neighbours, with the opened barriers gone.
TEST(WorldScene, ASaveAtTheDesertSpotStartsInTheDesertAmongItsNeighbours) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    NotTheFirstLaunch(save);
    Set(save, "LAST_VISITED_ZONE1", "Spot_Desert", "--string");
    Set(save, "ZONEZone1_Forest1", "1", "--int");
    Set(save, "ZONEZone2_Desert1", "1", "--int");
    GameRun r = Play(save, {Frames(10), kQuery});
    ASSERT_EQ(r.status, 0) << r.err;
    const Json& q = r.lines.at(0);
    EXPECT_EQ(q["zone"], "Zone2_Desert");
    EXPECT_EQ(q["zonesShown"], Json::array({"Zone1_Forest", "Zone2_Desert", "Zone3_Fantasy"}));
    EXPECT_LT(Flat(q["baseCamp"], {0, 0, 106}), 0.01f);
    // The comparison below covers order as well as content. A boss sits under the zone it opens,
    // not the one it is named after: BossDesert is under Zone3_Fantasy. With zones 1 and 2 saved
    // as opened, the list starts at zone 3.
    std::vector<std::string> bosses;
    for (const Json& b : q["bosses"]) bosses.push_back(b["path"]);
    EXPECT_EQ(bosses, (std::vector<std::string>{"/World/Zone3_Fantasy/BossDesert", "/World/Zone4_SnowField/BossFantasy",
                                                "/World/Zone5_Canyon/BossSnowField"}))
        << "the two beaten ones went with their barriers";
    EXPECT_EQ(r.err.find("no spot of this world"), std::string::npos) << r.err;
}

TEST(WorldScene, ACaveHidesTheOverworldWhileInsideAndBringsItBackOnTheWayOut) {
    TempFolder dir;
    std::vector<std::string> s = StartExploring(dir.File("probe.db"));
    // Walk east into the cave's door beside zone 0, then south out through its exit.
    for (const std::string& c : {Warp(9, 16), Stick(1, 0), Hold(1.2), Stick(0, 0), Hold(1.5), kQuery, Stick(0, -1),
                                 Hold(1.2), Stick(0, 0), Hold(1.5), kQuery})
        s.push_back(c);
    GameRun r = Play(dir.File("save.db"), s);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 2u);
    const Json& inside = r.lines[0];
    EXPECT_EQ(inside["zonesShown"], Json::array());
    EXPECT_LT(Flat(inside["player"]["position"], {60, 0, 24}), 1.0f);
    // No listed monster may have a path under an overworld zone. An empty list would pass too.
    for (const Json& m : inside["monsters"])
        EXPECT_EQ(m["path"].get<std::string>().find("/World/Zone"), std::string::npos) << m["path"] << " sleeps";
    EXPECT_EQ(inside["followers"], 2);
    const Json& out = r.lines[1];
    EXPECT_EQ(out["zonesShown"], Json::array({"Zone0_GreenHill", "Zone1_Forest"}));
    EXPECT_EQ(out["zone"], "Zone0_GreenHill");
    EXPECT_LT(Flat(out["player"]["position"], {9.6f, 0, 16}), 1.0f) << "out beside the door it went in by";
    EXPECT_FALSE(out["player"]["inGrid"].get<bool>());
}

TEST(WorldScene, TheHavenBagTakesTheCampAndTheAvatarInAndPutsThemBackExploring) {
    TempFolder dir;
    std::vector<std::string> s = StartExploring(dir.File("probe.db"));
    // The bag's pad beside the camp: hold still on it; then into the haven zone, and onto the
    // exit pad beside the camp inside.
    for (const std::string& c : {Warp(6.5, 9), Stick(0, -1), Hold(0.4), Stick(0, 0), kQuery, Hold(2), kQuery,
                                 Warp(-60, 10), Hold(0.5), kQuery, Warp(-66.5, 0.5), Hold(2), kQuery, Hold(2), kQuery})
        s.push_back(c);
    GameRun r = Play(dir.File("save.db"), s);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 5u);
    const Json& before = r.lines[0];
    // Taken after two seconds on the pad, while `before` was taken as the stick was released,
    // before the pad had carried the avatar away.
    const Json& inside = r.lines[1];
    EXPECT_TRUE(inside["player"]["inHavreBag"].get<bool>());
    EXPECT_TRUE(HasMenu(inside, "MenuHavreBag"));
    EXPECT_LT(Flat(inside["baseCamp"], {-60, 0, 0}), 0.01f);
    EXPECT_LT(Flat(inside["player"]["position"], {-60, 0, 3.5f}), 0.3f);
    EXPECT_EQ(inside["camera"], "TransitionToHavreBag") << "the bag's own view, with the camp's grids";
    EXPECT_EQ(r.lines[2]["camera"], "FreeToMove") << "the haven zone frees the camera";

    const Json& back = r.lines[3];
    EXPECT_FALSE(back["player"]["inHavreBag"].get<bool>());
    EXPECT_FALSE(HasMenu(back, "MenuHavreBag"));
    EXPECT_LT(Flat(back["baseCamp"], {0, 0, 0}), 0.01f);
    // The return point is compared with the measured position, because the avatar walked 0.4 s
    // onto the pad and did not stop at the warp's (6.5, 9).
    EXPECT_LT(Flat(back["player"]["position"],
                   {before["player"]["position"][0].get<float>(), 0, before["player"]["position"][2].get<float>()}),
              0.3f);
    EXPECT_FALSE(back["player"]["inGrid"].get<bool>()) << "leaving starts an exploration";
    EXPECT_EQ(back["camera"], "Explo");
    EXPECT_FALSE(r.lines[4]["player"]["inHavreBag"].get<bool>())
        << "standing on the pad it came back to takes it nowhere";
}

TEST(WorldScene, TheReturnVolumeBringsTheAvatarBackOnlyAfterItLeftAndHeldStillAndAsksForAnAd) {
    TempFolder dir;
    std::vector<std::string> s = StartExploring(dir.File("probe.db"));
    // Copied out before `s` grows: appending moves the end, and a vector may not insert a range of
    // its own elements.
    const std::vector<std::string> go(s.end() - 2, s.end());
    for (const std::string& c :
         {Hold(2), kQuery, Warp(0, 12), Frames(5), Warp(0, 0), Hold(1.0), kQuery, Hold(0.7), kQuery})
        s.push_back(c);
    // Out again past the ads' interval: the next return asks for an interstitial, which shows (the
    // run's first request only arms the facade).
    s.insert(s.end(), go.begin(), go.end());
    // Steps out of the volume, lets 31 s pass for the ads' interval, then stands 1.7 s at the
    // camp, just over the 1.5 s fill.
    for (const std::string& c : {Warp(-3, -5), Hold(31), Warp(0, 0), Hold(1.7), kQuery}) s.push_back(c);
    GameRun r = Play(dir.File("save.db"), s);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 4u);
    EXPECT_TRUE(r.lines[3]["player"]["inGrid"].get<bool>());
    EXPECT_TRUE(r.lines[3]["ads"]["interstitialVisible"].get<bool>());
    EXPECT_FALSE(r.lines[0]["player"]["inGrid"].get<bool>()) << "still inside after the go button: not sent back";
    // This query comes 1.0 s into the fill. The next comes 0.7 s later, at 1.7 s, so the two sit
    // on either side of the 1.5 s limit.
    EXPECT_FALSE(r.lines[1]["player"]["inGrid"].get<bool>()) << "the fill takes 1.5 s";
    EXPECT_TRUE(r.lines[2]["player"]["inGrid"].get<bool>());
    EXPECT_EQ(r.lines[2]["camera"], "Merge");
    EXPECT_EQ(r.lines[2]["followers"], 0);
}

TEST(WorldScene, BeatingTheFirstBossOpensTheForestAndTheAvatarWalksThroughTheBarrier) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    // A sturdier avatar, so the boss fight is decided by the team's fire alone.
    Set(save, "PlayerMaxHP1", "400", "--float");
    std::vector<std::string> s = StartExploring(dir.File("probe.db"));
    const std::vector<std::string> go(s.end() - 2, s.end());
    s.push_back(Warp(-2, 43));  // a few steps before the boss, which stands at (-2, 47)
    for (int i = 0; i < 30; ++i) {
        s.push_back(Hold(2));
        s.push_back(kQuery);
    }
    // The victory puts the avatar back on the grid, so the go button must be pressed again before
    // it can walk to the barrier.
    s.insert(s.end(), go.begin(), go.end());
    for (const std::string& c :
         {Warp(0, 47), Frames(5), kQuery, Stick(0, 1), Hold(2.5), Stick(0, 0), Frames(5), kQuery})
        s.push_back(c);
    GameRun r = Play(save, s);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 32u);

    // The later zones' bosses are listed too (their zones hidden); this one opens the forest.
    auto hasFirstBoss = [](const Json& q) {
        for (const Json& b : q["bosses"])
            if (b["path"] == "/World/Zone1_Forest/BossGreenHill") return true;
        return false;
    };
    // Zero doubles as "not beaten yet", so a boss missing from the very first sample would not be
    // noticed here. The check on `before` below covers that case.
    size_t beaten = 0;
    for (size_t i = 0; i < 30 && !beaten; ++i)
        if (!hasFirstBoss(r.lines[i])) beaten = i;
    ASSERT_GT(beaten, 0u) << "the team beats the boss within a minute";
    const Json& before = r.lines[0];
    ASSERT_TRUE(hasFirstBoss(before));
    const Json& paid = r.lines[beaten];
    EXPECT_EQ(paid["currencies"]["Key"], before["currencies"]["Key"].get<int>() + 1);
    // The 400 saved at the start plus 5 for the victory.
    EXPECT_EQ(paid["player"]["maxHealth"], 405.0);
    EXPECT_EQ(paid["level"], 2) << "an opened zone is a finished level";

    // Four and a half seconds after the defeat the camp stands at the forest's spot, on the grid.
    ASSERT_LT(beaten + 3, 30u);
    // The defeat falls in the two seconds before sample `beaten`, so three samples on is 6 to 8 s
    // after it, past the 4.5 s. Two samples on could be only 4 s.
    const Json& opened = r.lines[beaten + 3];
    EXPECT_TRUE(opened["player"]["inGrid"].get<bool>());
    EXPECT_LT(Flat(opened["baseCamp"], {0, 0, 62}), 0.01f);
    EXPECT_TRUE(HasMenu(opened, "BossBeatenPanel"));
    EXPECT_EQ(opened["zone"], "Zone1_Forest");

    // At z = 47 the avatar is still on the green-hill side although the forest is open. The walk
    // north from here must then pass z = 55.
    const Json& atWall = r.lines[30];
    EXPECT_EQ(atWall["zone"], "Zone0_GreenHill");
    const Json& through = r.lines[31];
    EXPECT_GT(through["player"]["position"][2].get<float>(), 55.0f) << "nothing stands in the way any more";
    EXPECT_EQ(through["zone"], "Zone1_Forest");
    EXPECT_EQ(through["zonesShown"], Json::array({"Zone0_GreenHill", "Zone1_Forest", "Zone2_Desert"}));

    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"ZONEZone1_Forest1", "1"}, {"PlayerMaxHP1", "405"}, {"LEVEL1", "2"}, {"LEVEL_WON1", "1"}}) {
        // Read after the game has exited, so these are the values that reached the save file.
        ProcessResult got = RunGame({"store", "--store", save, "get", key});
        EXPECT_EQ(got.status, 0) << key;
        // Compared as numbers, so a float printed as 405 or 405.0 passes alike.
        EXPECT_EQ(std::stod(got.out), std::stod(value)) << key << " (LEVEL_WON: the finished level reported)";
    }
}
