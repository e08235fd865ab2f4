// A boss that guards no zone, through the binary: the team fights it after the go button, the
// defeat pays and shows the panel, the rewards are stored, and the boss stays beaten.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "process.h"

using Json = nlohmann::json;

namespace {

std::vector<Json> BossSim(const std::string& save, const std::vector<std::string>& commands, std::string* err) {
    std::string script;
    for (const auto& c : commands) script += c + "\n";
    ProcessResult r = RunGame({"sim", "--scene", "BossTest", "--store", save, "--quiet", "--script", "-"}, script);
    EXPECT_EQ(r.status, 0) << r.err;
    *err = r.err;
    std::vector<Json> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(Json::parse(line));
    return lines;
}

bool Shows(const Json& query, const char* menu) {
    for (const Json& m : query["menus"])
        if (m == menu) return true;
    return false;
}

}  // namespace

TEST(BossScene, TheTeamBeatsABossThatGuardsNoZoneAndItStaysBeaten) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    std::string err;
    const std::vector<Json> probe =
        BossSim(dir.File("probe.db"), {R"({"cmd":"frames","n":10})", R"({"cmd":"locate","object":"GoButton"})"}, &err);
    ASSERT_EQ(probe.size(), 1u) << err;
    const Json tap = {{"cmd", "tap"}, {"x", probe[0]["x"]}, {"y", probe[0]["y"]}};
    // The boss waits on the meadow 14 m north; the avatar and its team stand 4 m in front of it,
    // within the team's sight.
    const std::vector<Json> run =
        BossSim(save,
                {R"({"cmd":"frames","n":10})", R"({"cmd":"query"})", tap.dump(), R"({"cmd":"frames","n":2})",
                 R"({"cmd":"warp","x":0,"z":10})", R"({"cmd":"wait","seconds":2})", R"({"cmd":"query"})",
                 R"({"cmd":"wait","seconds":25})", R"({"cmd":"query"})"},
                &err);
    ASSERT_EQ(run.size(), 3u) << err;
    const Json &before = run[0], &fighting = run[1], &after = run[2];
    ASSERT_EQ(before["bosses"].size(), 1u);
    EXPECT_EQ(before["bosses"][0]["path"], "/World/BossTest");
    EXPECT_EQ(before["bosses"][0]["alive"], true);
    EXPECT_EQ(before["bosses"][0]["health"], before["bosses"][0]["maxHealth"]);
    EXPECT_EQ(before["currencies"]["Key"], 0);
    EXPECT_FALSE(Shows(before, "BossBeatenPanel"));
    EXPECT_EQ(fighting["followers"], 2) << "the team follows the avatar";
    ASSERT_EQ(fighting["bosses"].size(), 1u);
    EXPECT_LT(fighting["bosses"][0]["health"].get<float>(), fighting["bosses"][0]["maxHealth"].get<float>())
        << "the team is shooting it";

    EXPECT_TRUE(after["bosses"].empty()) << "beaten, it vanished";
    EXPECT_EQ(after["currencies"]["Key"], 1);
    EXPECT_FLOAT_EQ(after["player"]["maxHealth"].get<float>(), before["player"]["maxHealth"].get<float>() + 5.0f);
    EXPECT_TRUE(Shows(after, "BossBeatenPanel"));
    for (const Json& m : after["monsters"]) EXPECT_NE(m["state"], "Boss");

    ProcessResult stored = RunGame({"store", "--store", save, "get", "PlayerMaxHP1"});
    EXPECT_EQ(stored.status, 0);
    EXPECT_FLOAT_EQ(std::stof(stored.out), after["player"]["maxHealth"].get<float>());

    // The next run: no boss to fight again, nothing paid twice.
    const std::vector<Json> next =
        BossSim(save, {R"({"cmd":"frames","n":10})", R"({"cmd":"wait","seconds":2})", R"({"cmd":"query"})"}, &err);
    ASSERT_EQ(next.size(), 1u) << err;
    EXPECT_TRUE(next[0]["bosses"].empty());
    EXPECT_EQ(next[0]["currencies"]["Key"], 1);
    EXPECT_EQ(next[0]["player"]["maxHealth"], after["player"]["maxHealth"]);
    EXPECT_FALSE(Shows(next[0], "BossBeatenPanel"));
}
