// A session played in the window and recorded, then played back headless: the final state must
// be the same, byte for byte, so a bug met in the window can be reproduced by a test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "process.h"

namespace {

bool HaveDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

std::vector<std::string> QueryLines(const std::string& out) {
    std::istringstream in(out);
    std::vector<std::string> found;
    for (std::string l; std::getline(in, l);)
        if (l.rfind(R"({"cmd":"query")", 0) == 0) found.push_back(l);
    return found;
}

// The last state a run printed.
std::string QueryLine(const std::string& out) {
    const std::vector<std::string> lines = QueryLines(out);
    return lines.empty() ? std::string() : lines.back();
}

// The state `sim --replay` of the recording ends in, from a fresh save (its exit status checked).
std::string ReplayedState(const TempFolder& dir, const std::string& replay) {
    const ProcessResult replayed =
        RunGame({"sim", "--store", dir.File("replay.db"), "--replay", replay, "--quiet", "--script", "-"},
                R"({"cmd":"query"})");
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    return QueryLine(replayed.out);
}

}  // namespace

TEST(ReplayWindow, ARecordedWindowSessionReplaysHeadlessToTheSameState) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    TempFolder dir;
    const std::string replay = dir.File("session.replay");
    // A real tap on the go button, the joystick held, a trip to the background and back.
    const std::string script = R"({"cmd":"frames","n":20}
{"cmd":"tap","x":270,"y":850}
{"cmd":"frames","n":60}
{"cmd":"joystick","x":0.4,"y":1}
{"cmd":"frames","n":50}
{"cmd":"joystick","x":0,"y":0}
{"cmd":"pause"}
{"cmd":"frames","n":3}
{"cmd":"resume"}
{"cmd":"frames","n":40}
{"cmd":"query"}
{"cmd":"quit"}
)";
    const ProcessResult played =
        RunGame({"play", "--scene", "Game", "--store", dir.File("window.db"), "--record", replay, "--script", "-"},
                script, {"SDL_AUDIODRIVER=dummy"});
    if (played.err.find("no display") != std::string::npos) GTEST_SKIP() << played.err;
    ASSERT_EQ(played.status, 0) << played.err;
    const std::string windowState = QueryLine(played.out);
    ASSERT_FALSE(windowState.empty()) << played.out;
    const nlohmann::json state = nlohmann::json::parse(windowState);
    ASSERT_FALSE(state["player"]["inGrid"].get<bool>()) << "the tap reached the go button";
    ASSERT_NE(state["player"]["position"], nlohmann::json::parse("[0.0,0.0,0.0]")) << "the joystick moved the avatar";

    EXPECT_EQ(ReplayedState(dir, replay), windowState);
}

// The built-in player in the window plays through the same input as a person: its taps and
// drags reach the game, it gets past the first tutorial step, and its recorded session replays
// headless to the same state.
TEST(ReplayWindow, TheBotPlaysInTheWindowAndItsSessionReplays) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    TempFolder dir;
    const std::string replay = dir.File("bot.replay");
    // Short of the first return to the grid: an ad in a replay has a test of its own below.
    const std::string script = R"({"cmd":"wait","seconds":15}
{"cmd":"query"}
{"cmd":"quit"}
)";
    const ProcessResult played =
        RunGame({"play", "--bot", "--store", dir.File("window.db"), "--record", replay, "--script", "-"}, script,
                {"SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(played.status, 0) << played.err;
    const std::string windowState = QueryLine(played.out);
    ASSERT_FALSE(windowState.empty()) << played.out;
    const nlohmann::json state = nlohmann::json::parse(windowState);
    EXPECT_NE(state["tutorial"]["step"], "One_CatchMonster") << "the bot caught nothing: " << played.err;

    EXPECT_EQ(ReplayedState(dir, replay), windowState);
}

// In the window the player closes an interstitial by its button, after it has run; the
// recording holds that tap, so the headless replay keeps the ad up until it comes (it used to
// end the ad by itself, and the game ran on seconds early).
TEST(ReplayWindow, AnAdClosedByItsButtonReplaysToTheSameState) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    TempFolder dir;
    const std::string replay = dir.File("ad.replay");
    // The first press on Home arms the ads; the next, once their interval has passed, shows one.
    const std::string script = R"({"cmd":"frames","n":5}
{"cmd":"tap","x":101,"y":130}
{"cmd":"wait","seconds":31}
{"cmd":"tap","x":101,"y":130}
{"cmd":"wait","seconds":8}
{"cmd":"query"}
{"cmd":"tap","x":460,"y":40}
{"cmd":"frames","n":30}
{"cmd":"query"}
{"cmd":"quit"}
)";
    const ProcessResult played =
        RunGame({"play", "--store", dir.File("window.db"), "--record", replay, "--script", "-"}, script,
                {"SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(played.status, 0) << played.err;
    const std::vector<std::string> queries = QueryLines(played.out);
    ASSERT_EQ(queries.size(), 2u) << played.out;
    ASSERT_TRUE(nlohmann::json::parse(queries[0])["ads"]["interstitialVisible"].get<bool>())
        << "the second press showed no ad";
    ASSERT_FALSE(nlohmann::json::parse(queries[1])["ads"]["interstitialVisible"].get<bool>())
        << "the Close button did not close it";

    EXPECT_EQ(ReplayedState(dir, replay), QueryLine(played.out));
}
