// The haven bag's grids in the Game scene through the binary: the first run's team, the team
// going out as followers and coming back, and a merge on the team grid.
#include <cmath>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "process.h"

using Json = nlohmann::json;

namespace {

// Unlike Store below, this does not check the exit code itself. A caller that cares passes
// `status` and `err` and asserts on them; the others rely on the number of lines returned. In
// these scripts "query" and "locate" print one line each, while frames, wait, tap, joystick and
// drag print none.
std::vector<Json> Sim(const std::string& save, const std::vector<std::string>& commands, int* status = nullptr,
                      std::string* err = nullptr) {
    std::string script;
    for (const auto& c : commands) script += c + "\n";
    ProcessResult r = RunGame({"sim", "--scene", "Game", "--store", save, "--quiet", "--script", "-"}, script);
    if (status) *status = r.status;
    if (err) *err = r.err;
    std::vector<Json> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(Json::parse(line));
    return lines;
}

// Cells holding an object, as "x;y family tier".
std::vector<std::string> Filled(const Json& grid) {
    // The order is that of the printed cells array, and the tests compare whole vectors, so the
    // expected strings must be listed in that order too.
    std::vector<std::string> out;
    for (const Json& c : grid["cells"])
        if (c.contains("family"))
            out.push_back(std::to_string(c["x"].get<int>()) + ";" + std::to_string(c["y"].get<int>()) + " " +
                          c["family"].get<std::string>() + " " + std::to_string(c["tier"].get<int>()));
    return out;
}

// Returns copies in the order of the query's monster list. Tests below pair entries by index, so
// this order must be kept.
std::vector<Json> Allies(const Json& query) {
    std::vector<Json> out;
    for (const Json& m : query["monsters"])
        if (m["state"] == "Ally") out.push_back(m);
    return out;
}

// Runs the "store" subcommand on the save file without starting a scene, to read a document or to
// plant one before a run. The output is returned raw, with its trailing newline, which is why a
// stored 4 is compared with "4\n".
std::string Store(const std::string& save, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"store", "--store", save};
    all.insert(all.end(), args.begin(), args.end());
    ProcessResult r = RunGame(all);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

}  // namespace

TEST(GridsScene, AFirstRunSeedsTwoTeamMonstersAndFourOpenCellsAndASecondRunSeedsNothingMore) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    int status = -1;
    std::string err;
    std::vector<Json> first = Sim(save, {R"({"cmd":"frames","n":5})", R"({"cmd":"query"})"}, &status, &err);
    ASSERT_EQ(status, 0) << err;
    ASSERT_EQ(first.size(), 1u);
    const Json& team = first[0]["grids"]["team"];
    EXPECT_EQ(Filled(team), (std::vector<std::string>{"0;0 MonsterFennominion 0", "1;0 MonsterPompom 0"}));
    int open = 0;
    // Each unlocked cell adds 1, as the negated bool converts to an int.
    for (const Json& c : team["cells"]) open += !c["locked"].get<bool>();
    EXPECT_EQ(open, 4);
    EXPECT_EQ(Store(save, {"get", "UnlockedMonsterSlots1"}), "4\n");
    for (const Json& m : Allies(first[0])) EXPECT_FLOAT_EQ(m["statMultiplier"].get<float>(), 0.95f);
    // The loop above passes on an empty list, so this count is what proves that both monsters
    // exist.
    EXPECT_EQ(Allies(first[0]).size(), 2u);
    EXPECT_NE(Store(save, {"get", "MergeGrid_MonsterTeam_monsterData1"}).find("listMonsterSave"), std::string::npos);

    // Same save, new process. Seeding again would add objects or change cells, and either would
    // make the filled lists differ.
    std::vector<Json> second = Sim(save, {R"({"cmd":"frames","n":5})", R"({"cmd":"query"})"}, &status, &err);
    ASSERT_EQ(status, 0) << err;
    EXPECT_EQ(Filled(second.at(0)["grids"]["team"]), Filled(team));
    EXPECT_EQ(Allies(second.at(0)).size(), 2u);
}

TEST(GridsScene, TheGoButtonTakesTheTeamAlongAndTheBaseCampTakesItBack) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    // The button is located in a run on a separate save, so the run under test still begins as a
    // first run.
    std::vector<Json> probe =
        Sim(dir.File("probe.db"), {R"({"cmd":"frames","n":10})", R"({"cmd":"locate","object":"GoButton"})"});
    ASSERT_EQ(probe.size(), 1u);
    const Json go = probe[0];
    int status = -1;
    std::string err;
    // The tap comes before the walk, so the team is already called when the avatar leaves. It
    // walks with y = 1 for 2 seconds, stops for 1 and is queried, then walks back with y = -1 for
    // 2.5 seconds and gets 1.5 seconds to settle. The three queries become r[0] at home, r[1]
    // outside and r[2] after the return.
    std::vector<Json> r =
        Sim(save,
            {R"({"cmd":"frames","n":10})", R"({"cmd":"query"})",
             Json{{"cmd", "tap"}, {"x", go["x"]}, {"y", go["y"]}}.dump(), R"({"cmd":"joystick","x":0,"y":1})",
             R"({"cmd":"wait","seconds":2})", R"({"cmd":"joystick","x":0,"y":0})", R"({"cmd":"wait","seconds":1})",
             R"({"cmd":"query"})", R"({"cmd":"joystick","x":0,"y":-1})", R"({"cmd":"wait","seconds":2.5})",
             R"({"cmd":"joystick","x":0,"y":0})", R"({"cmd":"wait","seconds":1.5})", R"({"cmd":"query"})"},
            &status, &err);
    ASSERT_EQ(status, 0) << err;
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0]["followers"], 0) << "in the haven bag nobody follows";
    EXPECT_EQ(r[1]["followers"], 2);
    EXPECT_FALSE(r[1]["player"]["inGrid"].get<bool>());
    // Out in the world, each follower walks near the avatar, not at its cell.
    const Json at = r[1]["player"]["position"];
    // Distance is taken on the ground plane, from components 0 and 2 of the position, so a
    // difference in height does not count.
    for (const Json& m : Allies(r[1]))
        EXPECT_LT(std::hypot(m["position"][0].get<float>() - at[0].get<float>(),
                             m["position"][2].get<float>() - at[2].get<float>()),
                  4.0f)
            << m["path"];
    EXPECT_TRUE(r[2]["player"]["inGrid"].get<bool>()) << r[2]["player"].dump();
    EXPECT_EQ(r[2]["followers"], 0);
    // Back in their cells (the same positions as before leaving).
    const std::vector<Json> before = Allies(r[0]), after = Allies(r[2]);
    ASSERT_EQ(after.size(), 2u);
    for (size_t i = 0; i < after.size(); ++i) {
        // The path check makes sure that index i is the same monster in both lists; without it the
        // distance below could compare two different ones.
        EXPECT_EQ(after[i]["path"], before[i]["path"]);
        EXPECT_LT(std::hypot(after[i]["position"][0].get<float>() - before[i]["position"][0].get<float>(),
                             after[i]["position"][2].get<float>() - before[i]["position"][2].get<float>()),
                  0.05f)
            << after[i]["path"];
    }
}

TEST(GridsScene, DraggingOneMonsterOntoAnEqualOneMergesThemAndKeepsTheHigherMultiplier) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    // A team of two tier-0 Pompoms, one of rank F half way, one of rank C three quarters of the way.
    Store(
        save,
        {"set", "MergeGrid_MonsterTeam1",
         R"({"matrixSave":{"listArrays":[{"listCells":[)"
         R"({"isEmpty":false,"objectSave":{"tier":0,"famillyType":2}},)"
         R"({"isEmpty":false,"objectSave":{"tier":0,"famillyType":2}},)"
         R"({"isEmpty":true,"objectSave":{"tier":0,"famillyType":0}},{"isEmpty":true,"objectSave":{"tier":0,"famillyType":0}}]},)"
         R"({"listCells":[{"isEmpty":true,"objectSave":{"tier":0,"famillyType":0}},{"isEmpty":true,"objectSave":{"tier":0,"famillyType":0}},{"isEmpty":true,"objectSave":{"tier":0,"famillyType":0}},{"isEmpty":true,"objectSave":{"tier":0,"famillyType":0}}]},)"
         R"({"listCells":[{"isEmpty":true,"objectSave":{"tier":0,"famillyType":0}},{"isEmpty":true,"objectSave":{"tier":0,"famillyType":0}},{"isEmpty":true,"objectSave":{"tier":0,"famillyType":0}},{"isEmpty":true,"objectSave":{"tier":0,"famillyType":0}}]}]}})",
         "--string"});
    // Each record is tied to its cell by gridPos, not by its place in the list: rank 0 at progress
    // 0.5 belongs to (0,0), rank 3 at 0.75 to (1,0).
    Store(save,
          {"set", "MergeGrid_MonsterTeam_monsterData1",
           R"({"listMonsterSave":[{"statSave":{"monsterRank":0,"normalisedRankProgress":0.5},"gridPos":{"x":0,"y":0}},)"
           R"({"statSave":{"monsterRank":3,"normalisedRankProgress":0.75},"gridPos":{"x":1,"y":0}}]})",
           "--string"});
    // This run changes nothing on the grid. It supplies the multipliers before the merge and the
    // screen points for the drag in the next run.
    std::vector<Json> cells =
        Sim(save, {R"({"cmd":"frames","n":5})", R"({"cmd":"query"})", R"({"cmd":"locate","grid":"team","cell":[0,0]})",
                   R"({"cmd":"locate","grid":"team","cell":[1,0]})"});
    ASSERT_EQ(cells.size(), 3u);
    ASSERT_EQ(Filled(cells[0]["grids"]["team"]),
              (std::vector<std::string>{"0;0 MonsterPompom 0", "1;0 MonsterPompom 0"}))
        << "is the family number of MonsterPompom still 2?";
    ASSERT_TRUE(cells[1]["onScreen"].get<bool>());
    std::vector<float> loaded;
    for (const Json& m : Allies(cells[0])) loaded.push_back(m["statMultiplier"].get<float>());
    ASSERT_EQ(loaded.size(), 2u);
    // The two values must differ, or the check after the merge could not tell which of them
    // survived.
    ASSERT_LT(loaded[0], loaded[1]) << "the monster document gave each its own multiplier";
    int status = -1;
    std::string err;
    std::vector<Json> r = Sim(save,
                              {R"({"cmd":"frames","n":5})",
                               Json{{"cmd", "drag"},
                                    {"from", {cells[1]["x"], cells[1]["y"]}},
                                    {"to", {cells[2]["x"], cells[2]["y"]}},
                                    {"seconds", 0.4}}
                                   .dump(),
                               R"({"cmd":"frames","n":30})", R"({"cmd":"query"})"},
                              &status, &err);
    ASSERT_EQ(status, 0) << err;
    ASSERT_EQ(r.size(), 1u);
    // The source cell is empty again and the target went from tier 0 to tier 1, so one entry is
    // left of two.
    EXPECT_EQ(Filled(r[0]["grids"]["team"]), (std::vector<std::string>{"1;0 MonsterPompom 1"}));
    const std::vector<Json> allies = Allies(r[0]);
    ASSERT_EQ(allies.size(), 1u);
    // loaded[1] is the higher of the two, as asserted before the drag.
    EXPECT_NEAR(allies[0]["statMultiplier"].get<float>(), loaded[1], 1e-4f);
    EXPECT_EQ(allies[0]["tier"], 1);
    // And the monster document holds it.
    EXPECT_NE(Store(save, {"get", "MergeGrid_MonsterTeam_monsterData1"}).find(R"("monsterRank":3)"), std::string::npos);
}

TEST(GridsScene, ACaptureLandsOnTheTeamGridAndInItsMonsterDocument) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    // Calls RunGame directly because Sim always starts the Game scene. The script queries once
    // before the warp and once after it, so lines[0] shows the monster still wild and lines[1]
    // shows it captured.
    ProcessResult r = RunGame({"sim", "--scene", "CaptureGridTest", "--store", save, "--quiet", "--script", "-"},
                              R"({"cmd":"wait","seconds":5})"
                              "\n"
                              R"({"cmd":"query"})"
                              "\n"
                              R"({"cmd":"warp","x":-0.6,"z":0})"
                              "\n"
                              R"({"cmd":"wait","seconds":0.5})"
                              "\n"
                              R"({"cmd":"query"})"
                              "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<Json> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(Json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    // Stays at -1 if no monster has the path, which makes the assertion after the loop fail
    // instead of comparing a made-up value.
    float wildMultiplier = -1.0f;
    for (const Json& m : lines[0]["monsters"])
        if (m["path"] == "/Pompom") wildMultiplier = m["statMultiplier"].get<float>();
    ASSERT_GT(wildMultiplier, 0.0f) << "the wild Pompom is there, stunned";
    // The first two entries are the seeded team, and the capture takes the next cell in the row,
    // (2,0).
    EXPECT_EQ(Filled(lines[1]["grids"]["team"]),
              (std::vector<std::string>{"0;0 MonsterFennominion 0", "1;0 MonsterPompom 0", "2;0 MonsterPompom 0"}));
    EXPECT_EQ(lines[1]["followers"], 1) << "the captured monster follows at once";
    // After the capture the monster is no longer looked up as "/Pompom" but by the slot name
    // inside its path. If none matches, -1 remains and cannot equal the positive wild multiplier.
    float captured = -1.0f;
    for (const Json& m : lines[1]["monsters"])
        if (m["path"].get<std::string>().find("GridSlot 2;0") != std::string::npos)
            captured = m["statMultiplier"].get<float>();
    EXPECT_FLOAT_EQ(captured, wildMultiplier) << "it keeps its wild multiplier";
    const std::string document = Store(save, {"get", "MergeGrid_MonsterTeam_monsterData1"});
    // This is a plain text search, so it depends on how the game writes the document: coordinates
    // with a decimal point and no spaces. The planted document in the merge test uses whole
    // numbers, which the game reads as well.
    EXPECT_NE(document.find(R"("gridPos":{"x":2.0,"y":0.0})"), std::string::npos) << document;
}
