// The built-in player through the binary: it plays the Game scene through the joystick, taps and
// drags alone, and its report says what it did and when.
#include <map>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "process.h"

using Json = nlohmann::json;

namespace {

std::vector<Json> Milestones(const std::string& out) {
    std::vector<Json> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) lines.push_back(Json::parse(l));
    return lines;
}

}  // namespace

TEST(BotScene, TheBotPlaysZoneZeroToItsBossAndOpensTheForestTheSameWayTwice) {
    TempFolder dir;
    auto run = [&](const char* name) {
        return RunGame({"sim", "--store", dir.File(name), "--bot", "--report", "--seconds", "150", "--quiet", "--clock",
                        "2030-01-01T12:00:00Z"});
    };
    const ProcessResult r = run("a.db");
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::string, int> count;
    double lastTime = 0.0;
    bool bossBeaten = false, forestOpened = false;
    for (const Json& m : Milestones(r.out)) {
        if (m["milestone"] == "boss" && m["path"] == "/World/Zone1_Forest/BossGreenHill") bossBeaten = true;
        if (m["milestone"] == "zoneOpened" && m["zone"] == "Zone1_Forest") forestOpened = true;
        ASSERT_TRUE(m.contains("milestone") && m.contains("time")) << m.dump();
        EXPECT_GE(m["time"].get<double>(), lastTime) << "milestones come in game-time order";
        lastTime = m["time"].get<double>();
        ++count[m["milestone"].get<std::string>()];
    }
    EXPECT_GE(count["capture"], 5) << r.out;
    EXPECT_GE(count["merge"], 2) << r.out;
    EXPECT_LE(lastTime, 150.0);
    EXPECT_TRUE(bossBeaten) << "the zone-0 boss falls within 150 s of game time\n" << r.out;
    EXPECT_TRUE(forestOpened) << r.out;
    // The same save, seed and clock play the same game.
    const ProcessResult again = run("b.db");
    EXPECT_EQ(again.out, r.out);

    // What it caught is in the save: the team grid holds more than the two first monsters.
    const ProcessResult q =
        RunGame({"sim", "--store", dir.File("a.db"), "--quiet", "--script", "-"}, "{\"cmd\":\"query\"}\n");
    ASSERT_EQ(q.status, 0) << q.err;
    const Json state = Json::parse(q.out);
    int monsters = 0;
    for (const char* grid : {"team", "inventory"})
        for (const Json& c : state["grids"][grid]["cells"])
            if (c.contains("family")) ++monsters;
    EXPECT_GT(monsters, 2);
}

TEST(BotScene, ReportGoesWithTheBotOnly) {
    const ProcessResult r = RunGame({"sim", "--report"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--report goes with --bot"), std::string::npos) << r.err;
}
