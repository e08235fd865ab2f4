// The Game scene's real-time elements through the binary: the crystal generator filling while the
// game is closed, and a nest's egg hatching in the incubator into a monster on a grid.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "scenario/process.h"

using Json = nlohmann::json;

namespace {

constexpr const char* kGenerator = "GEN-3b9e27d4-81c6-4f0a-b5d2-6c4e19a7f083";
constexpr const char* kIncubator = "INC-7f3a1c52-0d4e-4b8f-9a61-2e5c8d0b4f17";
constexpr const char* kNestPosition = R"({"cmd":"warp","x":13,"z":18})";

std::vector<Json> Sim(const std::string& save, const std::vector<std::string>& commands,
                      const std::string& clock = "2030-03-04T09:00:00+01:00") {
    std::string script;
    for (const auto& c : commands) script += c + "\n";
    ProcessResult r =
        RunGame({"sim", "--scene", "Game", "--store", save, "--clock", clock, "--quiet", "--script", "-"}, script);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<Json> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(Json::parse(line));
    return lines;
}

std::string Stored(const std::string& save, const std::string& key) {
    ProcessResult r = RunGame({"store", "--store", save, "get", key});
    return r.status == 0 ? r.out.substr(0, r.out.find('\n')) : "";
}

std::string Tap(const Json& located) {
    return R"({"cmd":"tap","x":)" + std::to_string(located["x"].get<float>()) + R"(,"y":)" +
           std::to_string(located["y"].get<float>()) + "}";
}

int Count(const Json& grid, const std::string& family) {
    int n = 0;
    for (const Json& c : grid["cells"]) n += c.contains("family") && c["family"] == family;
    return n;
}

std::vector<Json> MonstersOn(const Json& grid) {
    std::vector<Json> out;
    for (const Json& c : grid["cells"])
        if (c.contains("family") && c["family"].get<std::string>().rfind("Monster", 0) == 0) out.push_back(c);
    return out;
}

}  // namespace

TEST(RealTimeScene, TheGeneratorFillsWhileTheGameIsClosedUpToItsLimit) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    const std::string storage = std::string("CRYSTALS_GENERATOR_STORAGE_") + kGenerator + "1";
    Sim(save, {R"({"cmd":"frames","n":60})"}, "2030-03-04T09:00:00+01:00");
    EXPECT_EQ(Stored(save, storage), "0") << "a new generator starts empty";
    // Closed at 09:00:01 with 59 s to the first crystal; opened five minutes later.
    Sim(save, {R"({"cmd":"frames","n":5})"}, "2030-03-04T09:05:01+01:00");
    EXPECT_EQ(Stored(save, storage), "5");
    // A week later it holds its limit, and a clock moved back a year takes none of it away.
    Sim(save, {R"({"cmd":"frames","n":5})"}, "2030-03-11T09:05:01+01:00");
    EXPECT_EQ(Stored(save, storage), "10");
    Sim(save, {R"({"cmd":"frames","n":5})"}, "2029-03-11T09:05:01+01:00");
    EXPECT_EQ(Stored(save, storage), "10");
    EXPECT_EQ(Stored(save, std::string("OFFLINE_ELEMENT_TIMER_") + kGenerator + "1"), "60.0");
}

// A day's crystals, then out into zone 0 beside the generator, with `after` run after a tap on it.
// The first line is the generator's place on the screen.
static std::vector<Json> TapAFullGenerator(TempFolder& dir, const std::string& save,
                                           const std::vector<std::string>& after) {
    Sim(save, {R"({"cmd":"frames","n":5})"}, "2030-03-04T09:00:00+01:00");
    // No team: nothing else out there makes drops or fills the inventory.
    EXPECT_EQ(RunGame({"store", "--store", save, "set", "MergeGrid_MonsterTeam1", R"({"matrixSave":{"listArrays":[]}})",
                       "--string"})
                  .status,
              0);
    const std::vector<Json> go =
        Sim(dir.File("look.db"), {R"({"cmd":"frames","n":5})", R"({"cmd":"locate","object":"GoButton"})"});
    std::vector<std::string> script = {
        R"({"cmd":"frames","n":10})",      Tap(go.at(0)),
        R"({"cmd":"frames","n":30})",      R"({"cmd":"warp","x":-6,"z":8})",
        R"({"cmd":"wait","seconds":1.5})", R"({"cmd":"locate","object":"CrystalsGenerator"})"};
    // The tap goes where the generator was located: a first run finds it, the real one taps it.
    const std::vector<Json> probe = Sim(dir.File("probe.db"), script, "2030-03-05T09:00:00+01:00");
    script.push_back(Tap(probe.at(0)));
    script.insert(script.end(), after.begin(), after.end());
    return Sim(save, script, "2030-03-05T09:00:00+01:00");
}

TEST(RealTimeScene, ATappedGeneratorsCrystalsReachTheInventoryAndStayStoredUntilPickedUp) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    const std::string storage = std::string("CRYSTALS_GENERATOR_STORAGE_") + kGenerator + "1";
    // Over the landing area, a step at a time, then time for the last ones on the ground to expire.
    std::vector<std::string> pick = {R"({"cmd":"wait","seconds":2})"};
    for (const char* at : {R"("x":-8,"z":10.3)", R"("x":-9.5,"z":10.3)", R"("x":-6.5,"z":10.3)", R"("x":-8,"z":8.8)",
                           R"("x":-9.3,"z":9.2)", R"("x":-6.7,"z":9.2)", R"("x":-9.3,"z":11.2)", R"("x":-6.7,"z":11.2)",
                           R"("x":-8,"z":7.6)", R"("x":-10.2,"z":9.5)", R"("x":-5.8,"z":9.5)"}) {
        pick.push_back(std::string(R"({"cmd":"warp",)") + at + "}");
        pick.push_back(R"({"cmd":"wait","seconds":0.4})");
    }
    pick.push_back(R"({"cmd":"query"})");
    std::vector<Json> r = TapAFullGenerator(dir, save, pick);
    ASSERT_EQ(r.size(), 2u);
    const int picked = Count(r[1]["grids"]["inventory"], "Crystal");
    EXPECT_GE(picked, 1) << "crystals thrown out and picked up";
    EXPECT_EQ(r[1]["drops"].get<int>() + picked, 10) << "none lost on the way";
    EXPECT_EQ(Stored(save, storage), std::to_string(10 - picked)) << "only the ones picked up left the storage";
}

TEST(RealTimeScene, CrystalsLeftOnTheGroundAreBackInTheGeneratorAfterQuittingOrExpiring) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    const std::string storage = std::string("CRYSTALS_GENERATOR_STORAGE_") + kGenerator + "1";
    std::vector<Json> r = TapAFullGenerator(dir, save, {R"({"cmd":"wait","seconds":2})", R"({"cmd":"query"})"});
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1]["drops"].get<int>(), 10) << "all thrown out";
    EXPECT_EQ(Stored(save, storage), "10") << "the game closed with them on the ground";

    TempFolder dir2;
    const std::string save2 = dir2.File("save.db");
    r = TapAFullGenerator(dir2, save2, {R"({"cmd":"wait","seconds":33})", R"({"cmd":"query"})"});
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1]["drops"].get<int>(), 0) << "expired";
    EXPECT_EQ(Stored(save2, storage), "10");
}

TEST(RealTimeScene, ANestsEggHatchesInTheIncubatorIntoAMonsterOnAGrid) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    // Where the incubator and its panel's buttons are on the grid screen (a throwaway save).
    const std::vector<Json> where =
        Sim(dir.File("look.db"), {R"({"cmd":"frames","n":5})", R"({"cmd":"locate","object":"Incubator"})",
                                  R"({"cmd":"locate","object":"/HavenBag/Incubator/IncubatorPanel/Box/Plus"})",
                                  R"({"cmd":"locate","object":"/HavenBag/Incubator/IncubatorPanel/Box/Collect"})"});
    ASSERT_EQ(where.size(), 3u);
    ASSERT_TRUE(where[0]["onScreen"].get<bool>()) << "the incubator is in view of the grids";

    // A first run: the nest has its egg; the avatar walks into it and back to the grids.
    std::vector<Json> first =
        Sim(save,
            {R"({"cmd":"frames","n":30})", kNestPosition, R"({"cmd":"frames","n":30})", R"({"cmd":"warp","x":0,"z":0})",
             R"({"cmd":"frames","n":10})", R"({"cmd":"query"})", Tap(where[0]), R"({"cmd":"frames","n":30})",
             R"({"cmd":"query"})", Tap(where[1]), R"({"cmd":"frames","n":30})", R"({"cmd":"query"})"});
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(Count(first[0]["grids"]["inventory"], "Egg"), 1) << "the egg taken from the nest";
    EXPECT_NE(first[1]["menus"].dump().find("IncubatorUI"), std::string::npos) << "a tap opens the panel";
    EXPECT_EQ(Count(first[2]["grids"]["inventory"], "Egg"), 0) << "the egg went into the incubator";
    EXPECT_EQ(Stored(save, std::string(kIncubator) + "_HAVE_EGG_IN_INCUBATION1"), "1");
    const size_t monstersBefore =
        MonstersOn(first[2]["grids"]["team"]).size() + MonstersOn(first[2]["grids"]["inventory"]).size();

    // Too early: after ten minutes away the panel offers nothing to collect.
    std::vector<Json> early = Sim(save,
                                  {R"({"cmd":"frames","n":5})", Tap(where[0]), R"({"cmd":"frames","n":30})",
                                   Tap(where[2]), R"({"cmd":"frames","n":30})", R"({"cmd":"query"})"},
                                  "2030-03-04T09:10:02+01:00");
    ASSERT_EQ(early.size(), 1u);
    EXPECT_EQ(MonstersOn(early[0]["grids"]["team"]).size() + MonstersOn(early[0]["grids"]["inventory"]).size(),
              monstersBefore);

    // Opened again the next day: the incubation is complete and the collect button hatches it.
    std::vector<Json> later = Sim(save,
                                  {R"({"cmd":"frames","n":5})", Tap(where[0]), R"({"cmd":"frames","n":30})",
                                   Tap(where[2]), R"({"cmd":"frames","n":30})", R"({"cmd":"query"})"},
                                  "2030-03-05T09:00:00+01:00");
    ASSERT_EQ(later.size(), 1u);
    const std::vector<Json> team = MonstersOn(later[0]["grids"]["team"]);
    const std::vector<Json> inventory = MonstersOn(later[0]["grids"]["inventory"]);
    ASSERT_EQ(team.size() + inventory.size(), monstersBefore + 1);
    const Json& hatched = team.size() > MonstersOn(first[2]["grids"]["team"]).size() ? team.back() : inventory.back();
    EXPECT_GE(hatched["tier"].get<int>(), 2);
    EXPECT_LE(hatched["tier"].get<int>(), 4);
    EXPECT_EQ(Stored(save, std::string(kIncubator) + "_HAVE_EGG_IN_INCUBATION1"), "0");
    EXPECT_NE(later[0]["menus"].dump().find("MenuGame"), std::string::npos);
}
