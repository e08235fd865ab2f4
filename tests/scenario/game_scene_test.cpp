// The Game scene through the binary: the go button, the joystick, wild monsters chasing and
// hurting the avatar, death and respawn on the grid, and a capture on the monster test scene.
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "process.h"

using Json = nlohmann::json;

namespace {

// One finished run of the binary. `lines` holds one parsed JSON value per non-empty output line,
// and in these scripts only `query` and `locate` print under `--quiet`, so its indices count those
// commands and not the script's entries.
struct SimRun {
    int status = 0;
    std::string out, err;
    std::vector<Json> lines;
};

// Joins the commands with newlines and feeds them to the binary's standard input, which `--script
// -` reads. The exit status is handed back unchecked, so a test asserts on `status` and on the
// number of lines before it indexes them. A save path used twice carries its stored state into the
// second run.
SimRun Sim(const std::string& save, const std::vector<std::string>& commands, const std::string& scene = "Game",
           const std::vector<std::string>& extra = {}) {
    std::string script;
    for (const auto& c : commands) script += c + "\n";
    std::vector<std::string> args = {"sim", "--scene", scene, "--store", save, "--quiet", "--script", "-"};
    args.insert(args.end(), extra.begin(), extra.end());
    ProcessResult r = RunGame(args, script);
    SimRun run{r.status, r.out, r.err, {}};
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) run.lines.push_back(Json::parse(line));
    return run;
}

// Returns a reference into `query`, so the query must outlive it. A path that is not listed gives
// a null value, which a test can check with `is_null()`; reading a key such as `["state"]` from
// that const null throws and fails the test.
const Json& Monster(const Json& query, const std::string& path) {
    for (const Json& m : query["monsters"])
        if (m["path"] == path) return m;
    // Static, so the reference returned for an absent monster stays valid after the call.
    static const Json none;
    return none;
}

// Distance on the ground: positions are [x, y, z], and only indices 0 and 2 count, so a difference
// in height changes nothing. From (-5, 0, 18) to (-5, 0, 14.5) it is 3.5.
float Flat(const Json& a, const Json& b) {
    return std::hypot(a[0].get<float>() - b[0].get<float>(), a[2].get<float>() - b[2].get<float>());
}

// The go button, found by its name, then a tap on it.
std::vector<std::string> StartExploring(const Json& goButton) {
    // The tap lands at the screen coordinates an earlier run located. The two frames after it let
    // the game act on the tap before the next command reads or moves anything.
    return {Json{{"cmd", "tap"}, {"x", goButton["x"]}, {"y", goButton["y"]}}.dump(), R"({"cmd":"frames","n":2})"};
}

// A team grid with no rows: nobody follows the avatar, so nobody shoots the monsters that chase it.
void NoTeam(const std::string& save) {
    // Must run before the simulation opens the same save, because the team is read from there. The
    // helper returns void since ASSERT_EQ needs that, and a failure here leaves only this helper,
    // not the test that called it.
    ASSERT_EQ(RunGame({"store", "--store", save, "set", "MergeGrid_MonsterTeam1", R"({"matrixSave":{"listArrays":[]}})",
                       "--string"})
                  .status,
              0);
}

// Runs a short game only to learn where the button is on screen. Callers pass a save of its own,
// so the run under test still starts from a save this probe never wrote to. It returns a value,
// hence EXPECT rather than ASSERT, and `at(0)` throws if nothing was printed.
Json LocateGoButton(const std::string& save) {
    SimRun r = Sim(save, {R"({"cmd":"frames","n":10})", R"({"cmd":"locate","object":"GoButton"})"});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.lines.at(0);
}

}  // namespace

TEST(GameScene, TheGoButtonStartsAnExplorationAndTheJoystickSteersRelativeToTheCamera) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    const Json go = LocateGoButton(dir.File("probe.db"));
    ASSERT_TRUE(go["onScreen"].get<bool>());
    // Four queries follow in order: on the grid, just after the go button, after 1 s of stick up,
    // and after 1 s of stick right with half a second to come to rest.
    std::vector<std::string> script = {R"({"cmd":"frames","n":10})", R"({"cmd":"query"})"};
    for (const std::string& c : StartExploring(go)) script.push_back(c);
    for (const char* c : {R"({"cmd":"query"})", R"({"cmd":"joystick","x":0,"y":1})", R"({"cmd":"wait","seconds":1})",
                          R"({"cmd":"query"})", R"({"cmd":"joystick","x":1,"y":0})", R"({"cmd":"wait","seconds":1})",
                          R"({"cmd":"joystick","x":0,"y":0})", R"({"cmd":"wait","seconds":0.5})", R"({"cmd":"query"})"})
        script.push_back(c);
    SimRun r = Sim(save, script);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 4u);
    const Json& onGrid = r.lines[0]["player"];
    EXPECT_TRUE(onGrid["inGrid"].get<bool>()) << "every run starts on the grid";
    EXPECT_EQ(onGrid["health"], onGrid["maxHealth"]);
    EXPECT_FALSE(r.lines[1]["player"]["inGrid"].get<bool>()) << "the go button left the grid";
    // The camera looks north (+z): pushing the stick up walks north, right walks east.
    const Json start = r.lines[1]["player"]["position"], north = r.lines[2]["player"]["position"],
               east = r.lines[3]["player"]["position"];
    // Each direction is checked on both axes: far along the pushed one, nearly still on the other.
    // A stick read in the wrong frame would swap or mix the two.
    EXPECT_GT(north[2].get<float>() - start[2].get<float>(), 3.5f);
    EXPECT_NEAR(north[0].get<float>(), start[0].get<float>(), 0.3f);
    EXPECT_GT(east[0].get<float>() - north[0].get<float>(), 3.5f);
    // The tolerance is wider than for the walk north because the `north` position is read with the
    // stick still held up, so the avatar is moving when the stick turns east.
    EXPECT_NEAR(east[2].get<float>(), north[2].get<float>(), 0.6f);
}

// The grid's point as the camera shows it: the merge view looks at the board from a fixed spot,
// the exploration camera keeps the avatar centred and follows it.
TEST(GameScene, TheCameraFollowsTheAvatarFromTheGoButtonAndLooksAtTheGridAgainOnReturn) {
    TempFolder dir;
    const Json go = LocateGoButton(dir.File("probe.db"));
    const char* point = R"({"cmd":"locate","object":"/World/BaseCamp/PlayerPoint"})";
    // `point` locates a fixed spot in the world, so a change in its screen position between two
    // readings comes from the camera alone.
    std::vector<std::string> script = {R"({"cmd":"frames","n":10})", point};
    for (const std::string& c : StartExploring(go)) script.push_back(c);
    // Walks north for 1.5 s and then south for as long, which brings the avatar back into the
    // volume that returns it to the grid. The waits with the stick released let the camera settle
    // before each reading.
    for (const char* c :
         {R"({"cmd":"wait","seconds":2})", point, R"({"cmd":"joystick","x":0,"y":1})",
          R"({"cmd":"wait","seconds":1.5})", R"({"cmd":"joystick","x":0,"y":0})", R"({"cmd":"wait","seconds":2})",
          point, R"({"cmd":"query"})", R"({"cmd":"joystick","x":0,"y":-1})", R"({"cmd":"wait","seconds":1.5})",
          R"({"cmd":"joystick","x":0,"y":0})", R"({"cmd":"wait","seconds":4})", point, R"({"cmd":"query"})"})
        script.push_back(c);
    SimRun r = Sim(dir.File("save.db"), script);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 6u) << r.out;
    const Json &onGrid = r.lines[0], &exploring = r.lines[1], &walked = r.lines[2], &back = r.lines[4];
    ASSERT_TRUE(onGrid["onScreen"].get<bool>());
    // Exploring, the avatar on the point is framed on the screen's middle line, towards its centre.
    EXPECT_NEAR(exploring["x"].get<float>(), 270.0f, 10.0f) << r.out;
    EXPECT_GT(exploring["y"].get<float>(), 320.0f) << r.out;
    EXPECT_LT(exploring["y"].get<float>(), 640.0f) << r.out;
    EXPECT_GT(std::abs(onGrid["y"].get<float>() - exploring["y"].get<float>()), 60.0f)
        << "the merge view is another camera";
    EXPECT_FALSE(r.lines[3]["player"]["inGrid"].get<bool>());
    // Screen y grows downwards: as the camera moves north, the point it leaves behind slides down
    // the screen and its y rises.
    EXPECT_GT(walked["y"].get<float>() - exploring["y"].get<float>(), 100.0f)
        << "the camera went north with the avatar";
    // Back in the return-to-grid volume: on the grid, and the merge view is live again.
    EXPECT_TRUE(r.lines[5]["player"]["inGrid"].get<bool>()) << r.out;
    EXPECT_NEAR(back["x"].get<float>(), onGrid["x"].get<float>(), 1.0f) << r.out;
    EXPECT_NEAR(back["y"].get<float>(), onGrid["y"].get<float>(), 1.0f) << r.out;
}

TEST(GameScene, AWildMonsterRoamsNearItsSpawnThenChasesAndHurtsTheAvatar) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    // With the first run's team in place, the followers would shoot the monster down before it
    // could reach and hurt the avatar.
    NoTeam(save);
    const Json go = LocateGoButton(dir.File("probe.db"));
    // The three queries show the monster at its spawn, after 6 s of roaming, and 5 s after the
    // avatar is put at (-5, 16.5), which is 1.5 short of the spawn point at (-5, 18).
    std::vector<std::string> script = {R"({"cmd":"frames","n":10})", R"({"cmd":"query"})"};
    for (const std::string& c : StartExploring(go)) script.push_back(c);
    for (const char* c : {R"({"cmd":"wait","seconds":6})", R"({"cmd":"query"})", R"({"cmd":"warp","x":-5,"z":16.5})",
                          R"({"cmd":"wait","seconds":5})", R"({"cmd":"query"})"})
        script.push_back(c);
    SimRun r = Sim(save, script);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 3u);
    const Json& spawned = Monster(r.lines[0], "/World/Zone0_GreenHill/MonsterPompom");
    const Json& roamed = Monster(r.lines[1], "/World/Zone0_GreenHill/MonsterPompom");
    ASSERT_FALSE(spawned.is_null());
    EXPECT_EQ(spawned["state"], "Wild");
    EXPECT_GT(Flat(spawned["position"], roamed["position"]), 0.2f) << "it walked about";
    EXPECT_LT(Flat(spawned["position"], roamed["position"]), 4.0f + 2.5f) << "within its roaming area";
    for (const Json& m : r.lines[0]["monsters"]) {
        if (!m["path"].get<std::string>().starts_with("/World/Zone0_GreenHill/")) continue;  // later zones rank higher
        EXPECT_FALSE(m["rank"].get<std::string>().empty());
        EXPECT_GT(m["statMultiplier"].get<float>(), 0.79f) << "zone 0 draws ranks F to C";
        EXPECT_LT(m["statMultiplier"].get<float>(), 1.26f);
    }
    // The avatar steps into its sight: it comes over and bumps into it.
    const Json& avatar = r.lines[2]["player"];
    const Json& chaser = Monster(r.lines[2], "/World/Zone0_GreenHill/MonsterPompom");
    // Near and hurt are checked together: closeness alone could be chance, while health strictly
    // between 90 and 100 shows that a bump landed and that it was a light one.
    EXPECT_LT(Flat(chaser["position"], avatar["position"]), 1.5f);
    EXPECT_LT(avatar["health"].get<float>(), 100.0f);
    EXPECT_GT(avatar["health"].get<float>(), 90.0f) << "a zone-0 monster hurts a little at a time";
}

// The first run's team (a Fennominion and a Pompom) follows the avatar into the wild Pompom's
// sight and shoots it down, shot after shot, before it can do the avatar much harm.
TEST(GameScene, TheTeamShootsAChasingWildMonsterUntilItIsStunned) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    const Json go = LocateGoButton(dir.File("probe.db"));
    std::vector<std::string> script = {R"({"cmd":"frames","n":10})"};
    for (const std::string& c : StartExploring(go)) script.push_back(c);
    script.push_back(R"({"cmd":"warp","x":-5,"z":14.5})");
    // Samples every half second for 6 s, so reading i is taken (i + 1) * 0.5 s after the warp:
    // index 3 shows the fight at 2 s.
    for (int i = 0; i < 12; ++i) {
        script.push_back(R"({"cmd":"wait","seconds":0.5})");
        script.push_back(R"({"cmd":"query"})");
    }
    SimRun r = Sim(save, script);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 12u);
    EXPECT_EQ(r.lines[0]["followers"], 2) << "the seeded team follows";
    // Keeps distinct values only, so repeated readings do not count. Readings of 10, 10, 6, 0
    // would leave three values, while a single shot that took everything would leave just 10 and
    // 0.
    std::set<float> healths;
    // Zero doubles as "not found yet": the loop stops at the first later reading that is
    // Capturable, and the assertion after it fails if there was none.
    size_t stunned = 0;
    for (size_t i = 0; i < r.lines.size() && !stunned; ++i) {
        const Json& m = Monster(r.lines[i], "/World/Zone0_GreenHill/MonsterPompom");
        ASSERT_FALSE(m.is_null());
        healths.insert(m["health"].get<float>());
        if (m["state"] == "Capturable") stunned = i;
    }
    ASSERT_GT(stunned, 0u) << "stunned by the team within 6 s";
    EXPECT_GE(healths.size(), 3u) << "full, hurt, then 0: more than one shot";
    EXPECT_EQ(Monster(r.lines[stunned], "/World/Zone0_GreenHill/MonsterPompom")["health"], 0.0);
    EXPECT_GT(r.lines.back()["player"]["health"].get<float>(), 90.0f);
    for (const Json& m : r.lines.back()["monsters"]) {
        const std::string path = m["path"];
        // `rfind` with position 0 matches only at the start of the path, so this skips whatever
        // lies outside zone 0, as well as the Pompom that was shot.
        if (path.rfind("/World/Zone0_GreenHill/", 0) != 0 || path == "/World/Zone0_GreenHill/MonsterPompom") continue;
        EXPECT_EQ(m["state"], "Wild") << path << ": the others are out of sight";
    }
}

TEST(GameScene, EachSpawnPointOfZoneZeroPutsOneWildMonsterWhereItStands) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    const Json go = LocateGoButton(dir.File("probe.db"));
    // Two frames are enough for the monsters to appear and too few for them to roam far, which
    // lets the test hold each within 0.5 of its spawn point.
    std::vector<std::string> script = {R"({"cmd":"frames","n":2})", R"({"cmd":"query"})"};
    for (const std::string& c : StartExploring(go)) script.push_back(c);
    script.push_back(R"({"cmd":"query"})");
    SimRun r = Sim(save, script);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 2u);
    const std::vector<std::pair<std::string, Json>> points = {{"MonsterPompom", {-5, 0, 18}},
                                                              {"MonsterFennominion", {5, 0, 22}},
                                                              {"MonsterLileaf", {-3, 0, 30}},
                                                              {"MonsterKitteno", {7, 0, 36}},
                                                              {"MonsterRacoonter", {0, 0, 44}}};
    for (const Json& line : r.lines) {
        size_t wild = 0;
        for (const Json& m : line["monsters"])
            wild += m["state"] == "Wild" && m["path"].get<std::string>().starts_with("/World/Zone0_GreenHill/");
        // The count and the lookups below need each other: `Monster` returns the first match and
        // would not notice an extra monster, while the count alone would not notice a wrong one.
        EXPECT_EQ(wild, points.size()) << "one each, and the go button adds none";
        for (const auto& [name, at] : points) {
            const Json& m = Monster(line, "/World/Zone0_GreenHill/" + name);
            ASSERT_FALSE(m.is_null()) << name;
            EXPECT_EQ(m["state"], "Wild");
            EXPECT_LT(Flat(m["position"], at), 0.5f) << name;
        }
    }
}

TEST(GameScene, TheAvatarDiesBehindTheFadeAndRespawnsOnTheGridAtFullHealth) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    // A maximum of 2 makes the avatar die after two light bumps. It has to be stored before the
    // run starts, and it is also the health expected after the respawn.
    ASSERT_EQ(RunGame({"store", "--store", save, "set", "PlayerMaxHP1", "2", "--float"}).status, 0);
    NoTeam(save);
    const Json go = LocateGoButton(dir.File("probe.db"));
    std::vector<std::string> script = {R"({"cmd":"frames","n":10})"};
    for (const std::string& c : StartExploring(go)) script.push_back(c);
    script.push_back(R"({"cmd":"warp","x":-5,"z":14.5})");
    // Each new touch hurts: step back, let it come again, and watch.
    for (int i = 0; i < 6; ++i)
        for (const char* c :
             {R"({"cmd":"wait","seconds":1.5})", R"({"cmd":"query"})", R"({"cmd":"joystick","x":0,"y":-1})",
              R"({"cmd":"wait","seconds":0.3})", R"({"cmd":"joystick","x":0,"y":0})"})
            script.push_back(c);
    // Another 4 s of readings without touching the stick, so that the last one falls after the
    // death, the fade and the return to the grid.
    for (int i = 0; i < 8; ++i) {
        script.push_back(R"({"cmd":"wait","seconds":0.5})");
        script.push_back(R"({"cmd":"query"})");
    }
    SimRun r = Sim(save, script);
    ASSERT_EQ(r.status, 0) << r.err;
    size_t died = 0;
    for (size_t i = 0; i < r.lines.size() && !died; ++i)
        if (r.lines[i]["player"]["dead"].get<bool>()) died = i;
    ASSERT_GT(died, 0u) << "two bumps bring a 2-health avatar down";
    EXPECT_EQ(r.lines[died]["player"]["health"], 0.0);
    // 1 s, then half a second to black: it is back on the grid, healed, at the grid's point.
    const Json& back = r.lines.back()["player"];
    EXPECT_FALSE(back["dead"].get<bool>());
    EXPECT_TRUE(back["inGrid"].get<bool>());
    // Healed to the stored maximum of 2, not to the default of 100.
    EXPECT_EQ(back["health"], 2.0);
    EXPECT_LT(Flat(back["position"], Json::array({0, 0, 0})), 0.2f);
}

TEST(GameScene, AStoredMaximumHealthThatIsNoHealthFallsBackWithOneWarning) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    ASSERT_EQ(RunGame({"store", "--store", save, "set", "PlayerMaxHP1", "-3", "--float"}).status, 0);
    std::string script = "{\"cmd\":\"frames\",\"n\":10}\n{\"cmd\":\"query\"}\n";
    ProcessResult r = RunGame({"sim", "--store", save, "--quiet", "--script", "-"}, script);
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole output is parsed as one value, which works because the script holds a single
    // query.
    EXPECT_EQ(Json::parse(r.out)["player"]["maxHealth"], 100.0);
    EXPECT_NE(r.err.find("Player : the stored PlayerMaxHP (-3) is not a health above 0; keeping 100"),
              std::string::npos)
        << r.err;
}

TEST(GameScene, AWildMonsterAtZeroHealthIsCapturableAndATouchCapturesIt) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    // Nothing is steered at first: the monster loses health by itself in this scene, so the
    // reading at 1 s finds it hurt and the one at 5 s finds it at zero. Only then does the warp
    // put the avatar within touching distance.
    SimRun r = Sim(
        save,
        {R"({"cmd":"wait","seconds":1})", R"({"cmd":"query"})", R"({"cmd":"wait","seconds":4})", R"({"cmd":"query"})",
         R"({"cmd":"warp","x":-0.6,"z":0})", R"({"cmd":"wait","seconds":0.5})", R"({"cmd":"query"})"},
        "MonsterTest");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(Monster(r.lines[0], "/Pompom")["state"], "Wild") << "hurt, still standing";
    EXPECT_LT(Monster(r.lines[0], "/Pompom")["health"].get<float>(), 10.0f);
    EXPECT_EQ(Monster(r.lines[1], "/Pompom")["state"], "Capturable");
    EXPECT_EQ(Monster(r.lines[1], "/Pompom")["health"], 0.0);
    EXPECT_EQ(r.lines[1]["player"]["health"], 100.0) << "an ally's damage area never hurts the avatar";
    EXPECT_EQ(Monster(r.lines[2], "/Pompom")["state"], "Ally");
    EXPECT_EQ(Monster(r.lines[2], "/Pompom")["health"], 10.0) << "captured monsters are healed";
    EXPECT_EQ(r.lines[2]["followers"], 1);
}

TEST(GameScene, ARunWithMovementIsReproducibleByteForByte) {
    TempFolder dir;
    const Json go = LocateGoButton(dir.File("probe.db"));
    std::vector<std::string> script = {R"({"cmd":"frames","n":10})"};
    for (const std::string& c : StartExploring(go)) script.push_back(c);
    for (const char* c :
         {R"({"cmd":"joystick","x":0.3,"y":1})", R"({"cmd":"wait","seconds":3})", R"({"cmd":"query"})",
          R"({"cmd":"joystick","x":-1,"y":0.2})", R"({"cmd":"wait","seconds":2})", R"({"cmd":"query"})"})
        script.push_back(c);
    // Seed and clock are pinned and each run gets a fresh save, since what the first run stores
    // would otherwise feed into the second.
    const std::vector<std::string> clock = {"--seed", "7", "--clock", "2030-01-01T12:00:00+00:00"};
    SimRun a = Sim(dir.File("a.db"), script, "Game", clock);
    SimRun b = Sim(dir.File("b.db"), script, "Game", clock);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(a.lines.size(), 2u);
    EXPECT_EQ(a.out, b.out);
    // Guards the comparison above: two runs in which the avatar never moved would match as well.
    EXPECT_NE(a.lines[0]["player"]["position"], a.lines[1]["player"]["position"]);
}

TEST(GameScene, WarpNeedsItsNumbers) {
    TempFolder dir;
    // The first script leaves out `z` and the second gives `x` as text. Both must end the run with
    // status 2 instead of warping to a made-up place.
    ProcessResult r = RunGame({"sim", "--store", dir.File("s.db"), "--script", "-"}, "{\"cmd\":\"warp\",\"x\":1}\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("script line 1"), std::string::npos) << r.err;
    r = RunGame({"sim", "--store", dir.File("s.db"), "--script", "-"}, "{\"cmd\":\"warp\",\"x\":\"a\",\"z\":2}\n");
    EXPECT_EQ(r.status, 2);
}

// The run's own entry onto the grid, a few frames after its start, must not undo an earlier warp.
TEST(GameScene, AWarpInTheFirstFramesOutlastsTheEntryOntoTheGrid) {
    TempFolder dir;
    SimRun r = Sim(dir.File("s.db"), {R"({"cmd":"frames","n":2})", R"({"cmd":"warp","x":1,"z":0.5})",
                                      R"({"cmd":"frames","n":30})", R"({"cmd":"query"})"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Json& at = r.lines.back()["player"]["position"];
    // Had the entry onto the grid come after the warp and moved the avatar, it would stand at the
    // grid's point, x = 0 and z = 0, instead of at (1, 0.5).
    EXPECT_NEAR(at[0].get<float>(), 1.0f, 0.05f) << r.out;
    EXPECT_NEAR(at[2].get<float>(), 0.5f, 0.05f) << r.out;
    EXPECT_TRUE(r.lines.back()["player"]["inGrid"].get<bool>());
}
