// Resource nodes and drops in the Game scene through the binary: the team breaks a node while
// the avatar stands by and its drops end up in the inventory, a healing drop heals the avatar,
// and a full inventory leaves resources lying on the ground.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "process.h"

using Json = nlohmann::json;

namespace {

std::vector<Json> Sim(const std::string& save, const std::vector<std::string>& commands, std::string* err) {
    std::string script;
    for (const auto& c : commands) script += c + "\n";
    ProcessResult r = RunGame({"sim", "--scene", "Game", "--store", save, "--quiet", "--script", "-"}, script);
    EXPECT_EQ(r.status, 0) << r.err;
    if (err) *err = r.err;
    std::vector<Json> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(Json::parse(line));
    return lines;
}

std::string Cmd(const Json& j) { return j.dump(); }
std::string Wait(float s) { return Cmd({{"cmd", "wait"}, {"seconds", s}}); }
std::string Warp(float x, float z) { return Cmd({{"cmd", "warp"}, {"x", x}, {"z", z}}); }
const std::string kQuery = R"({"cmd":"query"})";

// Ten frames, the go button (where the Game scene puts it), two frames: the team follows.
std::vector<std::string> Explore() {
    return {R"({"cmd":"frames","n":10})", R"({"cmd":"tap","x":270,"y":825})", R"({"cmd":"frames","n":2})"};
}

// Stand beside the node at (x, z) while the team breaks it, querying every half second.
void BreakNode(std::vector<std::string>& s, float x, float z, float seconds) {
    s.push_back(Warp(x, z - 2.8f));
    for (float t = 0; t < seconds; t += 0.5f) {
        s.push_back(Wait(0.5f));
        s.push_back(kQuery);
    }
}

// Walk over every point of the ground within 2.7 of (x, z), 0.9 apart: the avatar passes within
// reach of every drop that landed around the node.
void Sweep(std::vector<std::string>& s, float x, float z) {
    for (int i = -3; i <= 3; ++i)
        for (int k = -3; k <= 3; ++k) {
            s.push_back(Warp(x + 0.9f * static_cast<float>(i), z + 0.9f * static_cast<float>(k)));
            s.push_back(Wait(0.12f));
        }
    s.push_back(kQuery);
}

const Json& Node(const Json& query, const std::string& name) {
    for (const Json& r : query["resources"])
        if (r["path"].get<std::string>().ends_with("/" + name)) return r;
    static const Json none;
    return none;
}

int InInventory(const Json& query, const std::string& family) {
    int n = 0;
    for (const Json& c : query["grids"]["inventory"]["cells"]) n += c.value("family", "") == family;
    return n;
}

}  // namespace

TEST(ResourceScene, TheTeamBreaksANodeAndItsDropsReachTheInventory) {
    TempFolder dir;
    std::vector<std::string> s = Explore();
    s.push_back(kQuery);
    BreakNode(s, 3, 10, 9.0f);
    Sweep(s, 3, 10);
    const std::vector<Json> q = Sim(dir.File("save.db"), s, nullptr);
    ASSERT_GE(q.size(), 3u);
    const Json& rock = Node(q.front(), "GreyRock0");
    ASSERT_FALSE(rock.is_null()) << "zone 0 has its nodes";
    EXPECT_EQ(rock["alive"], true);
    EXPECT_EQ(rock["health"], 24.0);
    EXPECT_EQ(q.front()["drops"], 0);
    EXPECT_EQ(InInventory(q.front(), "EvoResGrey"), 0);

    // Health only falls, the node breaks, and drops lie on the ground meanwhile.
    float last = 24.0f;
    bool broke = false;
    int mostDrops = 0;
    for (size_t i = 1; i + 1 < q.size(); ++i) {
        const Json& r = Node(q[i], "GreyRock0");
        EXPECT_LE(r["health"].get<float>(), last);
        last = r["health"].get<float>();
        broke = broke || r["alive"] == false;
        mostDrops = std::max(mostDrops, q[i]["drops"].get<int>());
    }
    EXPECT_TRUE(broke) << "broken by the team within 9 s, health at " << last;
    EXPECT_GE(mostDrops, 3) << "three parts, one resource each";
    // The sweep picks them all up into the inventory; the node stays broken (it regrows in 60 s).
    const Json& end = q.back();
    EXPECT_EQ(InInventory(end, "EvoResGrey"), 3);
    EXPECT_EQ(Node(end, "GreyRock0")["alive"], false);
}

TEST(ResourceScene, AHealingDropHealsTheAvatar) {
    TempFolder dir;
    std::vector<std::string> s = Explore();
    // Onto the zone's first wild monster, still at its spawn point: its touch hurts.
    s.push_back(Warp(-5, 18));
    s.push_back(Wait(0.5f));
    s.push_back(kQuery);
    s.push_back(Wait(2.5f));  // the team stuns it
    BreakNode(s, -3, 10, 6.0f);
    Sweep(s, -3, 10);
    const std::vector<Json> q = Sim(dir.File("save.db"), s, nullptr);
    ASSERT_GE(q.size(), 3u);
    float lowest = 100.0f;
    bool broke = false;
    for (size_t i = 0; i + 1 < q.size(); ++i) {
        lowest = std::min(lowest, q[i]["player"]["health"].get<float>());
        broke = broke || Node(q[i], "BerryBush0")["alive"] == false;
    }
    for (const Json& line : q) ASSERT_EQ(line["player"]["dead"], false) << "no respawn heals here";
    EXPECT_LT(lowest, 100.0f) << "the monster's touch hurt";
    EXPECT_TRUE(broke) << "the bush broke";
    EXPECT_EQ(q.back()["player"]["health"], 100.0) << "healed by 15 a berry, held at the maximum";
}

TEST(ResourceScene, AFullInventoryLeavesTheDropsOnTheGround) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    // Every open cell of the inventory (3 x 3 at level 0) holds a tier-1 crystal.
    std::string rows;
    for (int r = 0; r < 3; ++r) {
        std::string cells;
        for (int c = 0; c < 3; ++c)
            cells += std::string(c ? "," : "") + R"({"isEmpty":false,"objectSave":{"tier":1,"famillyType":12}})";
        rows += std::string(r ? "," : "") + R"({"listCells":[)" + cells + "]}";
    }
    ASSERT_EQ(RunGame({"store", "--store", save, "set", "MergeGrid_Inventory1",
                       R"({"matrixSave":{"listArrays":[)" + rows + "]}}", "--string"})
                  .status,
              0);
    std::vector<std::string> s = Explore();
    s.push_back(kQuery);
    BreakNode(s, 3, 10, 9.0f);
    Sweep(s, 3, 10);
    s.push_back(Wait(1.0f));
    s.push_back(kQuery);
    const std::vector<Json> q = Sim(save, s, nullptr);
    ASSERT_GE(q.size(), 3u);
    EXPECT_EQ(InInventory(q.front(), "Crystal"), 9);
    const Json& end = q.back();
    EXPECT_EQ(Node(end, "GreyRock0")["alive"], false);
    EXPECT_EQ(InInventory(end, "EvoResGrey"), 0);
    EXPECT_EQ(InInventory(end, "Crystal"), 9);
    EXPECT_GE(end["drops"].get<int>(), 3) << "the rock's three resources wait on the ground";
}
