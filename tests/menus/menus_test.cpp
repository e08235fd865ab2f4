// The menus' buttons and the screen flow they drive, on the menus as the game loads them.
#include "core/log.h"
#include "game/services/device_platform.h"
#include "game/services/no_internet_manager.h"
#include "game/services/setting_manager.h"
#include "game/world/black_screen.h"
#include "game/world/go_button.h"
#include "game/world/return_to_grid_trigger.h"
#include "menus_fixture.h"
#include "ui/image.h"

namespace menagerie {
namespace {

using S = States;

// The fixture connects its recorder before the first frame, so the list holds the states from the
// very start: Home is announced and gives way to Playing within these two frames, which is why
// MenuHome ends up hidden.
TEST(MenuFlow, StartShowsTheGameMenuAndTheFrontLayerOnly) {
    MenusFixture f;
    f.Frames(2);
    EXPECT_EQ(f.states, (std::vector<S>{S::Home, S::Playing}));
    EXPECT_TRUE(f.Shown("/Canvas/MenuGame"));
    EXPECT_TRUE(f.Shown("/Canvas/MenuFront"));
    for (const char* hidden :
         {"/Canvas/MenuHome", "/Canvas/MenuWin", "/Canvas/MenuLose", "/Canvas/MenuHavreBag", "/Canvas/NewMonPopup"})
        EXPECT_FALSE(f.Shown(hidden)) << hidden;
}

// Each flow button, when no interstitial can show (the run's first request never does): the
// change happens at once.
TEST(MenuFlow, EachFlowButtonChangesTheStateAtOnceWhenNoAdShows) {
    struct Case {
        const char* button;
        S from;                 // the state the menu is shown in
        std::vector<S> events;  // what the press announces
        const char* shownAfter;
    };
    const Case cases[] = {
        {"/Canvas/MenuGame/Safe/Bar/Home", S::Playing, {S::Home, S::Playing}, "/Canvas/MenuGame"},
        {"/Canvas/MenuWin/Safe/Card/Next", S::Win, {S::Home, S::Playing}, "/Canvas/MenuGame"},
        {"/Canvas/MenuLose/Safe/Card/Retry", S::Lose, {S::Home, S::Playing}, "/Canvas/MenuGame"},
        // Play is a no-op while already playing: the flow ignores a change to the same state.
        {"/Canvas/MenuHome/Safe/Card/Play", S::Playing, {}, "/Canvas/MenuHome"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        MenusFixture f;
        f.Frames(2);
        // Win and Lose announce states of their own, so the record is cleared only after this
        // set-up; otherwise the Win case would also list the change that opened its menu.
        if (c.from == S::Win) f.game->Win();
        if (c.from == S::Lose) f.game->Lose();
        // Playing keeps MenuHome hidden, so it is displayed directly, without a state change. The
        // game therefore stays in Playing, which is what makes the Play press a change to the same
        // state.
        if (std::string(c.button).find("MenuHome") != std::string::npos) f.game->menuHome->Display();
        f.states.clear();
        eng::Button* b = f.ButtonAt(c.button);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->Click());
        EXPECT_EQ(f.states, c.events);
        EXPECT_TRUE(f.Shown(c.shownAfter));
        EXPECT_FALSE(f.Get<MenuGame>()->transitionPending());
    }
}

// A second press while the interstitial of the first is on screen used to run its completion
// at once (the facade refuses it) and the first one's after the ad: play restarted twice.
TEST(MenuFlow, APressWhileTheAdIsUpChangesTheStateOnceAfterTheAdCloses) {
    MenusFixture f;
    f.Frames(2);
    // This uses up the run's refused first request and waits until an ad is ready. Without it the
    // press below would change the state at once, as in the test above, and there would be no ad
    // to wait for.
    f.ArmInterstitials();
    f.states.clear();
    eng::Button* back = f.ButtonAt("/Canvas/MenuGame/Safe/Bar/Home");
    ASSERT_TRUE(back->Click());
    f.Frames(2);
    ASSERT_TRUE(f.ads().interstitialVisible);
    EXPECT_TRUE(f.states.empty()) << "the change waits for the ad";
    back->Click();
    back->Click();
    EXPECT_TRUE(f.states.empty());
    // CloseAd also runs one frame, so the waiting change has been made by the time the states are
    // compared. One Home and Playing pair for three presses shows that the two extra ones were
    // dropped, not queued.
    f.CloseAd();
    EXPECT_EQ(f.states, (std::vector<S>{S::Home, S::Playing}));
    EXPECT_FALSE(f.Get<MenuGame>()->transitionPending());
    // Once the ad is gone the button works again.
    f.states.clear();
    back->Click();
    EXPECT_EQ(f.states, (std::vector<S>{S::Home, S::Playing})) << "the interval refuses the ad: at once";
}

TEST(MenuFlow, APressDuringTheBlackFadeStartsNoTransition) {
    // Both pointers are filled by the callback that the fixture's constructor runs inside its load
    // batch, so they are declared before the fixture and are valid once it is built.
    BlackScreen* black = nullptr;
    GoButton* go = nullptr;
    MenusFixture f(true, [&](eng::Scene& scene) {
        eng::GameObject& g = scene.CreateObject("BlackScreen", &scene.Find("/Canvas")->transform());
        g.AddComponent<eng::Image>();
        black = &g.AddComponent<BlackScreen>();
        eng::GameObject& b = scene.CreateObject("GoButton", &scene.Find("/Canvas")->transform());
        b.AddComponent<eng::Button>();
        go = &b.AddComponent<GoButton>();
    });
    f.Frames(2);
    f.states.clear();
    int actions = 0;
    black->FadeBlackScreen(1.0f, [&] { ++actions; });
    // Ten frames are about 0.17 s. The assertion that follows makes sure the fade is still
    // running, since presses after its end would prove nothing.
    f.Frames(10);
    ASSERT_TRUE(black->isFading());
    eng::Button* back = f.ButtonAt("/Canvas/MenuGame/Safe/Bar/Home");
    int explorations = 0;
    // The event is static and outlives this fixture, so the connection is held in a local. It is
    // declared after the counter it captures and is therefore destroyed before it.
    auto c = GoButton::onStartExploration.Connect([&] { ++explorations; });
    back->Click();
    go->button()->Click();
    EXPECT_TRUE(f.states.empty());
    EXPECT_EQ(explorations, 0);
    // A limit of 5 s allows 300 frames. The fade's action must then have run exactly once,
    // whatever was pressed meanwhile, and the same two buttons must work again.
    ASSERT_TRUE(f.Until([&] { return !black->isFading(); }, 5.0));
    EXPECT_EQ(actions, 1);
    back->Click();
    EXPECT_EQ(f.states, (std::vector<S>{S::Home, S::Playing}));
    go->button()->Click();
    EXPECT_EQ(explorations, 1);
}

TEST(MenuFront, TheInventoryButtonShowsWhileExploringAndHidesInTheHavenBagMenu) {
    MenusFixture f;
    f.Frames(2);
    const char* open = "/Canvas/MenuFront/Safe/Inventory/Open";
    // The static events are raised directly, so the test needs neither a go button nor a return
    // trigger in the scene.
    GoButton::onStartExploration();
    EXPECT_TRUE(f.Shown(open));
    ReturnToGridTrigger::onReturnToGrid();
    EXPECT_FALSE(f.Shown(open));
    GoButton::onStartExploration();
    f.game->menuHavreBag->Display();
    EXPECT_TRUE(f.Shown("/Canvas/MenuHavreBag"));
    // The parent is checked here, not the button: Shown asks for activeInHierarchy, so a hidden
    // Inventory hides Open as well. Open must be back after Hide because the exploration has not
    // ended.
    EXPECT_FALSE(f.Shown("/Canvas/MenuFront/Safe/Inventory"));
    f.game->menuHavreBag->Hide();
    EXPECT_FALSE(f.Shown("/Canvas/MenuHavreBag"));
    EXPECT_TRUE(f.Shown(open));
}

TEST(MenuFront, LeavingTheGridAsksForAnInterstitialOnlyOnceTheTutorialIsDone) {
    MenusFixture f;
    f.Frames(2);
    // With an ad ready and no interval, the tutorial is the one condition that differs between the
    // two explorations below.
    f.ArmInterstitials();
    GoButton::onStartExploration();
    f.Frames(2);
    EXPECT_FALSE(f.ads().interstitialVisible) << "no tutorial completed: no ad";
    f.game->isTutorialCompleted = [] { return true; };
    GoButton::onStartExploration();
    f.Frames(2);
    EXPECT_TRUE(f.ads().interstitialVisible);
}

TEST(MenuPanels, SettingsButtonsOpenTheSettingsPanel) {
    for (const char* path : {"/Canvas/MenuGame/Safe/Bar/Settings", "/Canvas/MenuHome/Safe/Card/Settings"}) {
        SCOPED_TRACE(path);
        MenusFixture f;
        f.Frames(2);
        // MenuHome is hidden while playing, so it is displayed for its own button. Each path gets
        // a new fixture, so the panel opened by the first cannot make the second pass.
        f.game->menuHome->Display();
        SettingManager* settings = OVManager::Instance->settingManager();
        ASSERT_NE(settings, nullptr);
        EXPECT_FALSE(settings->IsShown());
        ASSERT_TRUE(f.ButtonAt(path)->Click());
        EXPECT_TRUE(settings->IsShown());
    }
}

TEST(MenuPanels, BackToWorldAsksTheHavenBagAndOkHidesThePopup) {
    MenusFixture f;
    f.Frames(2);
    f.game->menuHavreBag->Display();
    int asked = 0;
    auto c = f.Get<MenuHavreBag>()->onBackToWorld.Connect([&] { ++asked; });
    ASSERT_TRUE(f.ButtonAt("/Canvas/MenuHavreBag/Safe/Card/BackToWorld")->Click());
    EXPECT_EQ(asked, 1);

    f.game->newMonPopup->Display();
    ASSERT_TRUE(f.ButtonAt("/Canvas/NewMonPopup/Safe/Card/Ok")->Click());
    EXPECT_FALSE(f.Shown("/Canvas/NewMonPopup"));
}

TEST(MenuHome, ChecksTheConnectionEveryFrameUnlessAnAdIsUp) {
    MenusFixture f;
    f.Frames(2);
    NoInternetManager* n = OVManager::Instance->noInternetManager();
    ASSERT_NE(n, nullptr);
    f.game->menuHome->Display();
    // This first half shows that one frame is enough for the panel to appear and to go away; the
    // last expectation would mean little without it.
    f.scene->GetSystem<DevicePlatform>().SetInternetReachable(false);
    f.Frames(1);
    EXPECT_TRUE(n->shown());
    f.scene->GetSystem<DevicePlatform>().SetInternetReachable(true);
    f.Frames(1);
    EXPECT_FALSE(n->shown());

    f.ArmInterstitials();
    // A null completion is enough here: the test needs the ad on screen, not a change of state
    // after it.
    f.ads().ShowInterstitial(nullptr);
    f.Frames(2);
    ASSERT_TRUE(f.ads().interstitialVisible);
    f.scene->GetSystem<DevicePlatform>().SetInternetReachable(false);
    f.Frames(1);
    EXPECT_FALSE(n->shown()) << "the ad is on screen: no check";
}

}  // namespace
}  // namespace menagerie
