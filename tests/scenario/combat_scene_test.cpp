// Combat in the Game scene through the binary: the team stuns a wild monster that the avatar
// then catches onto the team grid, and a stunned monster nobody catches vanishes and its spawn
// point brings a new one after its cool-down.
#include <cmath>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "process.h"

using Json = nlohmann::json;

namespace {

constexpr const char* kPompom = "/World/Zone0_GreenHill/MonsterPompom";

std::vector<Json> Sim(const std::string& save, const std::vector<std::string>& commands) {
    std::string script;
    for (const auto& c : commands) script += c + "\n";
    ProcessResult r = RunGame({"sim", "--scene", "Game", "--store", save, "--quiet", "--script", "-"}, script);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<Json> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(Json::parse(line));
    return lines;
}

const Json* Find(const Json& query, const std::string& path) {
    for (const Json& m : query["monsters"])
        if (m["path"] == path) return &m;
    return nullptr;
}

std::string Warp(float x, float z) { return Json{{"cmd", "warp"}, {"x", x}, {"z", z}}.dump(); }
std::string Wait(float s) { return Json{{"cmd", "wait"}, {"seconds", s}}.dump(); }
const std::string kQuery = R"({"cmd":"query"})";

// The first run's team goes exploring and is put 3.5 m in front of the wild Pompom's spawn point,
// where it sees the Pompom and shoots it down within 3 s.
std::vector<std::string> TeamMeetsThePompom(const TempFolder& dir) {
    const std::vector<Json> probe =
        Sim(dir.File("probe.db"), {R"({"cmd":"frames","n":10})", R"({"cmd":"locate","object":"GoButton"})"});
    EXPECT_EQ(probe.size(), 1u);
    const Json& go = probe.at(0);
    return {R"({"cmd":"frames","n":10})",
            Json{{"cmd", "tap"}, {"x", go["x"]}, {"y", go["y"]}}.dump(),
            R"({"cmd":"frames","n":2})",
            Warp(-5.0f, 14.5f),
            Wait(3.0f),
            kQuery};
}

// Cells of the team grid holding an object, as "x;y family".
std::vector<std::string> TeamCells(const Json& query) {
    std::vector<std::string> out;
    for (const Json& c : query["grids"]["team"]["cells"])
        if (c.contains("family"))
            out.push_back(std::to_string(c["x"].get<int>()) + ";" + std::to_string(c["y"].get<int>()) + " " +
                          c["family"].get<std::string>());
    return out;
}

}  // namespace

TEST(CombatScene, TheTeamStunsAWildMonsterAndTheAvatarCatchesItOntoTheTeamGrid) {
    TempFolder dir;
    const std::vector<std::string> meet = TeamMeetsThePompom(dir);
    // A run is reproducible: the first tells where the Pompom lies stunned, the second, the same
    // up to there, walks the avatar into it.
    const std::vector<Json> first = Sim(dir.File("first.db"), meet);
    ASSERT_EQ(first.size(), 1u);
    const Json* stunned = Find(first[0], kPompom);
    ASSERT_NE(stunned, nullptr);
    ASSERT_EQ((*stunned)["state"], "Capturable") << "the team shot it down";
    ASSERT_EQ((*stunned)["health"], 0.0);
    EXPECT_EQ(TeamCells(first[0]), (std::vector<std::string>{"0;0 MonsterFennominion", "1;0 MonsterPompom"}));
    const float x = (*stunned)["position"][0].get<float>(), z = (*stunned)["position"][2].get<float>();

    std::vector<std::string> catchIt = meet;
    catchIt.push_back(Warp(x - 0.6f, z));
    catchIt.push_back(Wait(0.5f));
    catchIt.push_back(kQuery);
    const std::vector<Json> second = Sim(dir.File("second.db"), catchIt);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0], first[0]) << "the same run up to the catch";
    EXPECT_EQ(Find(second[1], kPompom), nullptr) << "no longer a monster of the zone";
    EXPECT_EQ(TeamCells(second[1]),
              (std::vector<std::string>{"0;0 MonsterFennominion", "1;0 MonsterPompom", "2;0 MonsterPompom"}));
    EXPECT_EQ(second[1]["followers"], 3) << "and it follows at once";
    int allies = 0;
    for (const Json& m : second[1]["monsters"])
        if (m["state"] == "Ally") {
            ++allies;
            EXPECT_GT(m["health"].get<float>(), 0.0f) << m["path"] << ": healed when caught";
        }
    EXPECT_EQ(allies, 3);
}

TEST(CombatScene, AStunnedMonsterNobodyCatchesVanishesAndItsSpawnPointSpawnsAgainAfterItsCooldown) {
    TempFolder dir;
    std::vector<std::string> script = TeamMeetsThePompom(dir);
    // The avatar walks off with its team, far from every spawn point, and leaves the Pompom lying.
    script.push_back(Warp(9.0f, 4.0f));
    script.push_back(Wait(10.0f));  // 13.4 s in: stunned before 2.5 s, with 10 s to lie
    script.push_back(kQuery);
    script.push_back(Wait(43.0f));  // 56.4 s: the spawn point's cool-down of 60 s still runs
    script.push_back(kQuery);
    script.push_back(Wait(4.6f));  // 61 s
    script.push_back(kQuery);
    const std::vector<Json> lines = Sim(dir.File("save.db"), script);
    ASSERT_EQ(lines.size(), 4u);
    const Json* stunned = Find(lines[0], kPompom);
    ASSERT_NE(stunned, nullptr);
    ASSERT_EQ((*stunned)["state"], "Capturable");
    EXPECT_EQ(Find(lines[1], kPompom), nullptr) << "vanished after its despawn delay";
    EXPECT_EQ(Find(lines[2], kPompom), nullptr) << "nothing new before the cool-down ends";
    const Json* fresh = Find(lines[3], kPompom);
    ASSERT_NE(fresh, nullptr) << "the cool-down's end spawns a new one";
    EXPECT_EQ((*fresh)["state"], "Wild");
    EXPECT_EQ((*fresh)["health"], 10.0);
    EXPECT_LT(std::hypot((*fresh)["position"][0].get<float>() + 5.0f, (*fresh)["position"][2].get<float>() - 18.0f),
              5.0f)
        << "near its spawn point";
    EXPECT_EQ(lines[3]["followers"], 2) << "the team was not touched";
    EXPECT_EQ(TeamCells(lines[3]), (std::vector<std::string>{"0;0 MonsterFennominion", "1;0 MonsterPompom"}));
}
