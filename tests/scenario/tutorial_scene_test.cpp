// The onboarding tutorial in the Game scene through the binary: a first run played step by step,
// each step saved the moment it is done, and a later run resuming after the last saved step.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "process.h"

using Json = nlohmann::json;

namespace {

constexpr const char* kPompom = "/World/Zone0_GreenHill/MonsterPompom";
const std::string kQuery = R"({"cmd":"query"})";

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

std::string Warp(float x, float z) { return Json{{"cmd", "warp"}, {"x", x}, {"z", z}}.dump(); }
std::string Wait(float s) { return Json{{"cmd", "wait"}, {"seconds", s}}.dump(); }
std::string Tap(const Json& at) { return Json{{"cmd", "tap"}, {"x", at["x"]}, {"y", at["y"]}}.dump(); }
std::string Drag(const Json& from, const Json& to) {
    return Json{{"cmd", "drag"}, {"from", {from["x"], from["y"]}}, {"to", {to["x"], to["y"]}}, {"seconds", 0.4}}.dump();
}
std::string LocateTeam(int c, int r) { return Json{{"cmd", "locate"}, {"grid", "team"}, {"cell", {c, r}}}.dump(); }

// The saved steps, as the store holds them ("TUTORIAL_" + step + the store's suffix "1").
std::vector<std::string> SavedSteps(const std::string& save) {
    std::vector<std::string> saved;
    for (const char* step : {"1", "4", "2", "3", "9999"})
        if (RunGame({"store", "--store", save, "get", std::string("TUTORIAL_") + step + "1"}).status == 0)
            saved.push_back(step);
    return saved;
}

const Json* Find(const Json& query, const std::string& path) {
    for (const Json& m : query["monsters"])
        if (m["path"] == path) return &m;
    return nullptr;
}

std::vector<std::string> TeamCells(const Json& query) {
    std::vector<std::string> out;
    for (const Json& c : query["grids"]["team"]["cells"])
        if (c.contains("family"))
            out.push_back(std::to_string(c["x"].get<int>()) + ";" + std::to_string(c["y"].get<int>()) + " " +
                          c["family"].get<std::string>() + " " + std::to_string(c["tier"].get<int>()));
    return out;
}

// A first run up to the catch of the wild Pompom, which the team shoots down in front of its
// spawn point: a first pass tells where it lies, the script then walks the avatar into it.
std::vector<std::string> CatchThePompom(const TempFolder& dir) {
    std::vector<std::string> script = {R"({"cmd":"frames","n":10})",
                                       R"({"cmd":"tap","x":270,"y":825})",
                                       R"({"cmd":"frames","n":2})",
                                       Warp(-5.0f, 14.5f),
                                       Wait(3.0f),
                                       kQuery};
    const std::vector<Json> meet = Sim(dir.File("meet.db"), script);
    const Json* stunned = meet.size() == 1 ? Find(meet[0], kPompom) : nullptr;
    EXPECT_TRUE(stunned && (*stunned)["state"] == "Capturable") << "the team shoots the Pompom down";
    script.pop_back();  // the query
    if (!stunned) return script;
    script.push_back(Warp((*stunned)["position"][0].get<float>() - 0.6f, (*stunned)["position"][2].get<float>()));
    script.push_back(Wait(0.5f));
    return script;
}

// Two passes: the first tells where the cells `from` and `to` of the team grid stand once the
// script has run, the second drags from one to the other at the end of it.
void DragOnTeam(const std::string& probe, std::vector<std::string>& script, std::pair<int, int> from,
                std::pair<int, int> to) {
    std::vector<std::string> locate = script;
    locate.push_back(LocateTeam(from.first, from.second));
    locate.push_back(LocateTeam(to.first, to.second));
    const std::vector<Json> at = Sim(probe, locate);
    ASSERT_GE(at.size(), 2u);
    script.push_back(Drag(at[at.size() - 2], at.back()));
}

}  // namespace

TEST(TutorialScene, AFirstRunCatchesMergesAndGoesOnToTheNodeSavingEachStepAsItIsDone) {
    TempFolder dir;
    const std::vector<Json> probe =
        Sim(dir.File("probe.db"), {R"({"cmd":"frames","n":10})", kQuery, R"({"cmd":"locate","object":"GoButton"})"});
    ASSERT_EQ(probe.size(), 2u);
    EXPECT_EQ(probe[0]["tutorial"], (Json{{"step", "One_CatchMonster"}, {"completed", false}}));
    EXPECT_TRUE(SavedSteps(dir.File("probe.db")).empty());

    // The team shoots the wild Pompom down in front of its spawn point; a first pass tells where
    // it lies, the same run again walks the avatar into it.
    std::vector<std::string> script = {R"({"cmd":"frames","n":10})", Tap(probe[1]), R"({"cmd":"frames","n":2})",
                                       Warp(-5.0f, 14.5f),           Wait(3.0f),    kQuery};
    const std::vector<Json> meet = Sim(dir.File("meet.db"), script);
    ASSERT_EQ(meet.size(), 1u);
    EXPECT_EQ(meet[0]["tutorial"]["step"], "One_CatchMonster") << "stunned is not caught";
    const Json* stunned = Find(meet[0], kPompom);
    ASSERT_NE(stunned, nullptr);
    ASSERT_EQ((*stunned)["state"], "Capturable");

    const std::string save = dir.File("save.db");
    script.push_back(Warp((*stunned)["position"][0].get<float>() - 0.6f, (*stunned)["position"][2].get<float>()));
    script.push_back(Wait(0.5f));
    script.push_back(kQuery);
    // Back to the camp: out of the return volume, then into it until the grid opens.
    script.push_back(Warp(0.0f, 3.5f));
    script.push_back(Wait(0.5f));
    script.push_back(Warp(0.0f, 0.0f));
    script.push_back(Wait(2.5f));
    script.push_back(kQuery);
    script.push_back(LocateTeam(2, 0));
    script.push_back(LocateTeam(1, 0));
    const std::vector<Json> caught = Sim(save, script);
    ASSERT_EQ(caught.size(), 5u);
    EXPECT_EQ(caught[1]["tutorial"]["step"], "One_MergeMonsterWithMonster");
    EXPECT_EQ(TeamCells(caught[1]),
              (std::vector<std::string>{"0;0 MonsterFennominion 0", "1;0 MonsterPompom 0", "2;0 MonsterPompom 0"}));
    EXPECT_TRUE(caught[2]["player"]["inGrid"]);
    EXPECT_EQ(SavedSteps(save), (std::vector<std::string>{"1"})) << "saved at the catch";

    // The caught Pompom dragged onto the team's one: the merge step is done, the node's is next.
    script.push_back(Drag(caught[3], caught[4]));
    script.push_back(Wait(1.0f));
    script.push_back(kQuery);
    const std::string merged = dir.File("merged.db");
    const std::vector<Json> after = Sim(merged, script);
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(TeamCells(after[5]), (std::vector<std::string>{"0;0 MonsterFennominion 0", "1;0 MonsterPompom 1"}));
    EXPECT_EQ(after[5]["tutorial"], (Json{{"step", "Two_DestroyResource"}, {"completed", false}}));
    EXPECT_EQ(SavedSteps(merged), (std::vector<std::string>{"1", "4"}));
}

// A save that has caught and merged: the team breaks zone 0's crystal cluster, the crystals are
// picked up, and a crystal merged with the Fennominion (dragged either way) ends the steps and
// brings out the trash bin.
TEST(TutorialScene, TheNodeStepBreaksTheClusterAndACrystalMergedIntoTheFennominionEndsTheSteps) {
    TempFolder dir;
    const std::string probe = dir.File("probe.db");
    for (const char* key : {"TUTORIAL_11", "TUTORIAL_41"})
        ASSERT_EQ(RunGame({"store", "--store", probe, "set", key, "1", "--int"}).status, 0);
    std::vector<std::string> s = {R"({"cmd":"frames","n":10})", R"({"cmd":"tap","x":270,"y":825})",
                                  R"({"cmd":"frames","n":2})", kQuery, Warp(9.0f, 8.2f)};
    for (int i = 0; i < 24; ++i) {
        s.push_back(Wait(0.5f));
        s.push_back(kQuery);
    }
    // Over every point near the cluster, so the avatar picks each crystal up.
    for (int i = -3; i <= 3; ++i)
        for (int k = -3; k <= 3; ++k) {
            s.push_back(Warp(9.0f + 0.9f * static_cast<float>(i), 11.0f + 0.9f * static_cast<float>(k)));
            s.push_back(Wait(0.12f));
        }
    for (const std::string& c : {Warp(0.0f, 3.5f), Wait(0.5f), Warp(0.0f, 0.0f), Wait(2.5f), kQuery}) s.push_back(c);
    s.push_back(Json{{"cmd", "locate"}, {"grid", "inventory"}, {"cell", {0, 0}}}.dump());
    s.push_back(LocateTeam(0, 0));
    // A first pass tells where the crystals and the Fennominion are, the same run again drags.
    const std::vector<Json> broken = Sim(probe, s);
    ASSERT_EQ(broken.size(), 28u);
    EXPECT_EQ(broken[0]["tutorial"]["step"], "Two_DestroyResource");
    size_t fell = 0;
    for (size_t i = 1; i < 25 && !fell; ++i)
        if (broken[i]["tutorial"]["step"] == "Three_MergeMonsterWithResource") fell = i;
    ASSERT_GT(fell, 0u) << "the cluster breaks within 12 s";
    for (const Json& r : broken[fell]["resources"])
        if (r["path"] == "/World/Zone0_GreenHill/Resources/CrystalCluster0") {
            EXPECT_EQ(r["alive"], false);
        }
    const Json& home = broken[25];
    EXPECT_EQ(home["grids"]["inventory"]["cells"][0].value("family", ""), "Crystal");

    // Either way round: the crystal onto the monster, or the monster onto the crystal.
    for (const bool crystalGives : {true, false}) {
        TempFolder run;
        const std::string copy = run.File("save.db");
        for (const char* key : {"TUTORIAL_11", "TUTORIAL_41"})
            ASSERT_EQ(RunGame({"store", "--store", copy, "set", key, "1", "--int"}).status, 0);
        std::vector<std::string> drag = s;
        drag.push_back(Wait(1.0f));
        drag.push_back(crystalGives ? Drag(broken[26], broken[27]) : Drag(broken[27], broken[26]));
        drag.push_back(Wait(1.0f));
        drag.push_back(kQuery);
        drag.push_back(R"({"cmd":"locate","object":"TrashBin"})");
        const std::vector<Json> lines = Sim(copy, drag);
        ASSERT_EQ(lines.size(), 30u);
        const Json& end = lines[28];
        int fennoT1 = 0;
        for (const char* grid : {"team", "inventory"})
            for (const Json& c : end["grids"][grid]["cells"])
                fennoT1 += c.value("family", "") == "MonsterFennominion" && c.value("tier", -1) == 1;
        const std::string label = crystalGives ? "crystal onto monster" : "monster onto crystal";
        EXPECT_EQ(fennoT1, 1) << label;
        EXPECT_EQ(end["tutorial"], (Json{{"step", "Completed"}, {"completed", false}}))
            << label << ": only the first barrier completes the tutorial";
        EXPECT_TRUE(lines[29]["onScreen"]) << label << ": the bin shows once the crystal step is done";
        EXPECT_EQ(SavedSteps(copy), (std::vector<std::string>{"1", "4", "2", "3"})) << label;
    }
}

// The merge made inside the haven bag is saved at once, so quitting there keeps it; the walls and
// the node step wait for the way out.
TEST(TutorialScene, AMergeInsideTheHavenBagIsSavedAtOnceAndTheNextStepWaitsForTheWayOut) {
    TempFolder dir;
    std::vector<std::string> s = CatchThePompom(dir);
    // The bag's pad beside the camp, then the camp's return volume inside the bag (the avatar
    // arrives just north of it).
    for (const std::string& c : std::vector<std::string>{
             Warp(6.5f, 9.0f), R"({"cmd":"joystick","x":0,"y":-1})", Wait(0.4f), R"({"cmd":"joystick","x":0,"y":0})",
             Wait(2.0f), Warp(-60.0f, 3.5f), Wait(0.5f), Warp(-60.0f, 0.0f), Wait(5.5f)})
        s.push_back(c);
    DragOnTeam(dir.File("probe.db"), s, {2, 0}, {1, 0});
    s.push_back(Wait(1.0f));
    s.push_back(kQuery);
    s.push_back(R"({"cmd":"locate","object":"FingerInventory"})");

    std::vector<std::string> quit = s;
    quit.push_back(R"({"cmd":"quit"})");
    const std::string quitSave = dir.File("quit.db");
    const std::vector<Json> inside = Sim(quitSave, quit);
    ASSERT_EQ(inside.size(), 2u);
    EXPECT_TRUE(inside[0]["player"]["inHavreBag"]);
    EXPECT_EQ(TeamCells(inside[0]), (std::vector<std::string>{"0;0 MonsterFennominion 0", "1;0 MonsterPompom 1"}));
    EXPECT_EQ(inside[0]["tutorial"]["step"], "One_MergeMonsterWithMonster");
    EXPECT_FALSE(inside[1]["onScreen"]) << "no finger at the inventory button the bag's menu covers";
    EXPECT_EQ(SavedSteps(quitSave), (std::vector<std::string>{"1", "4"})) << "kept though the player quit inside";
    const std::vector<Json> next = Sim(quitSave, {R"({"cmd":"frames","n":10})", kQuery});
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0]["tutorial"]["step"], "Two_DestroyResource");

    // Leaving by the bag's exit pad instead: the node step starts there.
    s.push_back(Warp(-66.5f, 0.5f));
    s.push_back(Wait(2.0f));
    s.push_back(kQuery);
    s.push_back(R"({"cmd":"locate","object":"WallStepOne"})");
    const std::vector<Json> out = Sim(dir.File("exit.db"), s);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_FALSE(out[2]["player"]["inHavreBag"]);
    EXPECT_EQ(out[2]["tutorial"]["step"], "Two_DestroyResource");
    EXPECT_FALSE(out[3]["onScreen"]) << "the first wall is gone";
}

// Beating the green-hill boss opens the first barrier during the catch step: the tutorial counts
// as completed at once, the step under way goes on in this run, and the next run starts nothing.
TEST(TutorialScene, OpeningTheFirstBarrierCompletesTheTutorialAtAnyStep) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    // A sturdier avatar, so the fight is decided by the team's fire alone.
    ASSERT_EQ(RunGame({"store", "--store", save, "set", "PlayerMaxHP1", "400", "--float"}).status, 0);
    std::vector<std::string> s = {R"({"cmd":"frames","n":10})", R"({"cmd":"tap","x":270,"y":825})",
                                  R"({"cmd":"frames","n":2})", kQuery, Warp(-2.0f, 43.0f)};
    for (int i = 0; i < 30; ++i) {
        s.push_back(Wait(2.0f));
        s.push_back(kQuery);
    }
    const std::vector<Json> lines = Sim(save, s);
    ASSERT_EQ(lines.size(), 31u);
    EXPECT_EQ(lines[0]["tutorial"], (Json{{"step", "One_CatchMonster"}, {"completed", false}}));
    size_t opened = 0;
    for (size_t i = 1; i < lines.size() && !opened; ++i)
        if (lines[i]["tutorial"]["completed"] == true) opened = i;
    ASSERT_GT(opened, 0u) << "the team beats the boss within a minute";
    for (const Json& b : lines[opened]["bosses"])  // the later zones' bosses stay
        EXPECT_NE(b["path"], "/World/Zone1_Forest/BossGreenHill");
    EXPECT_EQ(lines.back()["tutorial"]["step"], "One_CatchMonster") << "the step under way goes on";
    EXPECT_EQ(SavedSteps(save), (std::vector<std::string>{"9999"}));

    const std::vector<Json> next =
        Sim(save, {R"({"cmd":"frames","n":10})", kQuery, R"({"cmd":"locate","object":"ArrowMonster"})"});
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[0]["tutorial"], (Json{{"step", "Completed"}, {"completed", true}}));
    EXPECT_FALSE(next[1]["onScreen"]) << "no guide starts";
}

// Each row: the steps a save holds, the step the next run starts (or stays at), and whether the
// tutorial counts as completed.
TEST(TutorialScene, ALaterRunResumesAfterTheLastStepSavedInPlayOrder) {
    struct Case {
        std::vector<std::string> saved;
        const char* step;
        bool completed;
        bool binShown;
        bool zoneOpen = false;  // the first zone saved as opened (its barrier gone)
    };
    const Case cases[] = {
        {{}, "One_CatchMonster", false, false},
        {{"1"}, "One_MergeMonsterWithMonster", false, false},
        {{"1", "4"}, "Two_DestroyResource", false, false},
        {{"1", "4", "2"}, "Three_MergeMonsterWithResource", false, false},
        // The crystal step done: nothing more starts, yet only the first barrier completes it.
        {{"1", "4", "2", "3"}, "Completed", false, true},
        // The last step in play order wins, whatever came before it.
        {{"3"}, "Completed", false, true},
        {{"4"}, "Two_DestroyResource", false, false},
        // The first zone opened during an earlier step.
        {{"1", "9999"}, "Completed", true, true},
        // A zone opened by a game that saved no tutorial step: the tutorial completes as it wakes.
        {{"1"}, "Completed", true, true, true},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        const std::string save = dir.File("save.db");
        for (const std::string& step : c.saved)
            ASSERT_EQ(RunGame({"store", "--store", save, "set", "TUTORIAL_" + step + "1", "1", "--int"}).status, 0);
        if (c.zoneOpen) {
            ASSERT_EQ(RunGame({"store", "--store", save, "set", "ZONEZone1_Forest1", "1", "--int"}).status, 0);
        }
        const std::vector<Json> lines =
            Sim(save, {R"({"cmd":"frames","n":10})", kQuery, R"({"cmd":"locate","object":"TrashBin"})"});
        ASSERT_EQ(lines.size(), 2u);
        const std::string label = "saved:" + ::testing::PrintToString(c.saved) + (c.zoneOpen ? " zone open" : "");
        EXPECT_EQ(lines[0]["tutorial"]["step"], c.step) << label;
        EXPECT_EQ(lines[0]["tutorial"]["completed"], c.completed) << label;
        EXPECT_EQ(lines[1]["onScreen"], c.binShown) << label << ": the bin, found only while shown";
        std::vector<std::string> after = c.saved;
        if (c.zoneOpen) after.push_back("9999");
        EXPECT_EQ(SavedSteps(save), after) << label << ": a run that only resumes saves nothing";
    }
}

// The built-in player's report tells each tutorial step as it starts. Its team breaks the crystal
// cluster on the way, during the merge step: the node step is then done as it starts, and with
// the Fennominions merged meanwhile, so is the crystal step.
TEST(TutorialScene, TheBotsReportTellsEachTutorialStepAsItStarts) {
    TempFolder dir;
    const ProcessResult r = RunGame({"sim", "--store", dir.File("save.db"), "--bot", "--report", "--seconds", "45",
                                     "--quiet", "--clock", "2030-01-01T12:00:00Z"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> steps;
    double clusterBroken = -1, nodeStep = -1;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        const Json m = Json::parse(line);
        if (m["milestone"] == "node" && m["path"].get<std::string>().ends_with("/CrystalCluster0") && clusterBroken < 0)
            clusterBroken = m["time"];
        if (m["milestone"] != "tutorial") continue;
        EXPECT_EQ(m["completed"], false);
        steps.push_back(m["step"]);
        if (m["step"] == "Two_DestroyResource") nodeStep = m["time"];
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"One_CatchMonster", "One_MergeMonsterWithMonster", "Two_DestroyResource",
                                               "Three_MergeMonsterWithResource", "Completed"}))
        << r.out;
    EXPECT_GE(clusterBroken, 0.0);
    EXPECT_LT(clusterBroken, nodeStep) << "broken before its step came";
}
