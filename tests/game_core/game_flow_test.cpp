/*
 * Drives the game's state machine and checks what follows from each change: the events sent, the
 * menu shown, the level and the counters in the store. Home is a passing state here, since
 * entering it leads straight on to Playing, and a round ends through Win or Lose. Most tests use
 * the full fixture and advance time with Frames; two build a bare scene to control which
 * components exist and in what order. The static registry is shared by the whole process, so one
 * test checks that it empties with the scene.
 */
#include <gtest/gtest.h>

#include "core/log.h"
#include "game_fixture.h"

using namespace menagerie;

TEST(GameFlow, StartsHomeThenPlayingWithTheGameMenu) {
    GameFixture f;
    std::vector<States> seen;
    // Connected after the build but before the first frame, so seeing Home in the list shows that
    // the flow starts in that frame and not during construction.
    auto c = f.game->onStateChange.Connect([&](States s) { seen.push_back(s); });
    EXPECT_EQ(OVBehaviour::GAME, f.game);
    ASSERT_NE(OVBehaviour::DATAMANAGER, nullptr);
    f.Frames(1);
    EXPECT_EQ(seen, (std::vector<States>{States::Home, States::Playing}));
    EXPECT_EQ(f.game->state(), States::Playing);
    EXPECT_TRUE(f.Shown("/Game/Canvas/MenuGame"));
    EXPECT_FALSE(f.Shown("/Game/Canvas/MenuHome"));
    EXPECT_FALSE(f.Shown("/Game/Canvas/MenuWin"));
    EXPECT_FALSE(f.Shown("/Game/Canvas/Joystick"));
    EXPECT_TRUE(OVManager::Instance->HasGameStarted());
    EXPECT_EQ(eng::Prefs::Current().GetInt("OV_PLAYER_GAME_COUNT"), 1);
}

TEST(GameFlow, SameStateIsANoOpAndHomeFromPlayingRestartsTheRound) {
    GameFixture f;
    f.Frames(2);
    std::vector<States> seen;
    auto c = f.game->onStateChange.Connect([&](States s) { seen.push_back(s); });
    f.game->SetState(States::Playing);
    EXPECT_TRUE(seen.empty());

    eng::GameObject& mapObject = f.scene->CreateObject("Map0");
    f.game->map = &mapObject.AddComponent<Map>();
    auto* rm = OVBehaviour::RESOURCESMANAGER;
    // The release count is compared with this starting value, so releases made during start-up do
    // not matter.
    const int releases = rm->releaseCount();
    f.game->SetState(States::Home);
    rm->UnloadUnusedAssets();  // a second request in the same frame
    EXPECT_EQ(seen, (std::vector<States>{States::Home, States::Playing}));
    EXPECT_TRUE(f.Shown("/Game/Canvas/MenuGame"));
    EXPECT_FALSE(f.Shown("/Game/Canvas/MenuHome"));
    // Both requests are served by one release in the next frame, and the frame after that adds
    // none.
    f.Frames(1);
    EXPECT_EQ(rm->releaseCount(), releases + 1);
    EXPECT_EQ(f.scene->Find("/Map0"), nullptr);
    f.Frames(1);
    EXPECT_EQ(rm->releaseCount(), releases + 1);
    // The round never ended, so the game count did not move.
    EXPECT_EQ(eng::Prefs::Current().GetInt("OV_PLAYER_GAME_COUNT"), 1);
}

TEST(GameFlow, WinAndLoseOnlyFromPlaying) {
    GameFixture f;
    f.Frames(1);
    auto* dm = OVBehaviour::DATAMANAGER;
    EXPECT_EQ(dm->GetLevel(), 1);
    f.game->Win();
    EXPECT_EQ(f.game->state(), States::Win);
    EXPECT_EQ(dm->GetLevel(), 2);
    EXPECT_TRUE(f.Shown("/Game/Canvas/MenuWin"));
    EXPECT_FALSE(f.Shown("/Game/Canvas/MenuGame"));
    // Neither call has an effect once the state is Win: the level stays 2 and the played and won
    // counters stay 1.
    f.game->Win();
    f.game->Lose();
    EXPECT_EQ(f.game->state(), States::Win);
    EXPECT_EQ(dm->GetLevel(), 2);
    EXPECT_EQ(eng::Prefs::Current().GetInt("LEVEL_PLAYED1"), 1);
    EXPECT_EQ(eng::Prefs::Current().GetInt("LEVEL_WON1"), 1);

    f.game->SetState(States::Home);  // the win menu's button
    EXPECT_EQ(f.game->state(), States::Playing);
    EXPECT_EQ(eng::Prefs::Current().GetInt("OV_PLAYER_GAME_COUNT"), 2);
    // This loss happens at level 2 and still raises LEVEL_PLAYED1 from 1 to 2, so the trailing 1
    // in the key is not the level.
    f.game->Lose();
    EXPECT_TRUE(f.Shown("/Game/Canvas/MenuLose"));
    EXPECT_EQ(eng::Prefs::Current().GetInt("LEVEL_PLAYED1"), 2);
    EXPECT_EQ(eng::Prefs::Current().GetInt("LEVEL_WON1"), 1);
    EXPECT_EQ(dm->GetLevel(), 2);
}

TEST(GameFlow, ServicesRootCountsLaunchesAndRegistryResetsWithTheScene) {
    GameFixture f;
    EXPECT_TRUE(OVManager::Instance->IsFirstTimeAppLaunched());
    EXPECT_EQ(OVBehaviour::OVMANAGER, OVManager::Instance);
    // The store outlives the scene, so the second build counts as launch 2 and is no longer the
    // first.
    f.Restart();
    EXPECT_FALSE(OVManager::Instance->IsFirstTimeAppLaunched());
    EXPECT_EQ(eng::Prefs::Current().GetInt("OV_PLAYER_LAUNCH_COUNT"), 2);
    // The registry pointers are static. One left set here would point into a destroyed scene and
    // reach the next test.
    f.Teardown();
    EXPECT_EQ(OVBehaviour::GAME, nullptr);
    EXPECT_EQ(OVBehaviour::DATAMANAGER, nullptr);
    EXPECT_EQ(OVBehaviour::RESOURCESMANAGER, nullptr);
    EXPECT_EQ(OVBehaviour::OVMANAGER, nullptr);
    EXPECT_EQ(OVManager::Instance, nullptr);
    EXPECT_EQ(CurrencyManager::Instance, nullptr);
}

TEST(GameFlow, ComponentWithoutServicesRootLogsInsteadOfCrashing) {
    // Built by hand without the fixture, because the fixture creates the services root that has to
    // be absent here.
    auto store = eng::PrefStore::OpenInMemory();
    eng::Prefs::Scope scope(*store);
    eng::LogCapture log;
    eng::Scene scene;
    eng::GameObject& g = scene.CreateObject("Game");
    Game& game = g.AddComponent<Game>();
    game.SetState(States::Playing);  // nobody follows the flow
    EXPECT_EQ(game.state(), States::Playing);
    EXPECT_EQ(OVBehaviour::ovManager(), nullptr);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "OVManager is not created yet"));
}

// The services root follows the game flow whichever of the two wakes first, and follows a game
// that replaces the first one.
TEST(GameFlow, ServicesRootRecordsGamesOfAGameMadeBeforeOrAfterIt) {
    for (const bool rootFirst : {true, false}) {
        SCOPED_TRACE(rootFirst ? "root first" : "game first");
        // A fresh store for each order keeps the final game count at 2; a shared one would carry
        // the first pass into the second.
        auto store = eng::PrefStore::OpenInMemory();
        eng::Prefs::Scope scope(*store);
        eng::Scene scene;
        auto addRoot = [&] { scene.CreateObject("OVManager").AddComponent<OVManager>(); };
        if (rootFirst) addRoot();
        Game* game = &scene.CreateObject("Game").AddComponent<Game>();
        if (!rootFirst) addRoot();
        game->SetState(States::Playing);
        game->Win();
        // No frame runs between destroying the first game and adding the second, so the root has
        // to switch over without the help of an update.
        scene.Destroy(game->gameObject());
        game = &scene.CreateObject("Game2").AddComponent<Game>();
        game->SetState(States::Playing);
        game->Lose();
        std::vector<std::string> seen;
        for (const auto& e : OVManager::Instance->session()) seen.push_back(e.what);
        EXPECT_EQ(seen, (std::vector<std::string>{"START", "WIN", "START", "LOSE"}));
        EXPECT_EQ(store->GetInt(OVManager::GAME_COUNT), 2);
    }
}

TEST(GameFlow, QuittingSkipsCleanUpButDestructionWithoutQuitRunsIt) {
    struct Probe : OVBehaviour {
        int* cleanups = nullptr;
        void OnDestroyNotQuitting() override { ++*cleanups; }
    };
    // Declared outside both blocks because the probe may write to it while the fixture is being
    // torn down.
    int cleanups = 0;
    {
        GameFixture f;
        f.scene->CreateObject("P").AddComponent<Probe>().cleanups = &cleanups;
        // The count is checked after the block ends, so the destruction of the scene that follows
        // Quit is covered as well.
        f.app->Quit();
    }
    EXPECT_EQ(cleanups, 0);
    {
        GameFixture f;
        eng::GameObject& g = f.scene->CreateObject("P");
        g.AddComponent<Probe>().cleanups = &cleanups;
        f.scene->Destroy(g);
        // Gives the destruction a frame to take effect. The fixture's own teardown must not add a
        // second clean-up for the same probe.
        f.Frames(1);
    }
    EXPECT_EQ(cleanups, 1);
}

TEST(GameFlow, InvokeCallbackRunsOnceAfterItsDelay) {
    GameFixture f;
    int calls = 0;
    f.game->InvokeCallback(0.5f, [&] { ++calls; });
    // At 1/60 s a frame, 29 frames are about 0.483 s and 31 are about 0.517 s. Frame 30 is not
    // checked because the rounded sum may fall on either side of 0.5.
    f.Frames(29);
    EXPECT_EQ(calls, 0);
    f.Frames(2);
    EXPECT_EQ(calls, 1);
    f.Frames(60);
    EXPECT_EQ(calls, 1);
}
