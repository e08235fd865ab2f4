// The services in the real game scene, headless, through Session as `menagerie sim` runs it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../scenario/process.h"
#include "audio/audio_source.h"
#include "core/time.h"
#include "game/services/ads_manager.h"
#include "game/services/device_platform.h"
#include "game/services/i18n_manager.h"
#include "game/services/local_mediation.h"
#include "game/services/no_internet_manager.h"
#include "game/services/ov_manager.h"
#include "game/services/setting_manager.h"
#include "game/services/sound_manager.h"
#include "prefs/pref_store.h"
#include "session.h"
#include "snapshot.h"
#include "ui/button.h"

using namespace menagerie;

namespace {

// Owns one headless game session on a store file and steps it by hand. Helpers reach the services
// through OVManager::Instance, so the tests let one run end before opening the next.
struct GameRun {
    Session session;
    explicit GameRun(const std::string& store) {
        SessionOptions o;
        o.storePath = store;
        o.quiet = true;
        // A fixed clock keeps anything that depends on the date the same from run to run.
        o.clock = eng::DateTime::FromCivil(2030, 3, 1, 12, 0, 0);
        // A constructor cannot use the ASSERT macros, because they return from the function, so a
        // failed open is only recorded here.
        EXPECT_EQ(session.Open(o), 0);
    }
    void Seconds(double s) {
        // Adding 0.5 rounds to the nearest whole frame. With a step of 1/60 s, 5.1 s becomes 306
        // frames even if the division lands slightly below.
        for (int i = 0, n = static_cast<int>(s / session.dt() + 0.5); i < n; ++i) session.Frame();
    }
    // Tests the condition before each frame and once more after the last, so on success no extra
    // frame runs after it holds. The limit counts session time, not wall time.
    bool Until(const std::function<bool()>& done, double limit = 60.0) {
        for (int i = 0; i < static_cast<int>(limit / session.dt()); ++i) {
            if (done()) return true;
            session.Frame();
        }
        return done();
    }
    AdsManager& ads() { return *OVManager::Instance->adsManager(); }
    bool musicPaused() { return OVManager::Instance->soundManager()->musicSource()->isPaused(); }
    bool musicPlaying() { return OVManager::Instance->soundManager()->musicSource()->isPlaying(); }
    // Takes a new snapshot on each call, so the result reflects the session at that moment.
    nlohmann::json Ads() { return nlohmann::json::parse(Snapshot(session))["ads"]; }
    // The player's close button, as the sim's {"cmd":"ad","action":"close"} presses it.
    bool CloseAd() { return session.scene().FindSystem<LocalMediation>()->CloseAd(); }
};

// Reads the events back from disk. A store that cannot be opened gives an empty list, which then
// fails the caller's counts. The events are returned by value, so they outlive the store.
std::vector<eng::RecordedEvent> SavedEvents(const std::string& path) {
    std::string error;
    auto store = eng::PrefStore::Open(path, &error);
    return store ? store->Events() : std::vector<eng::RecordedEvent>{};
}

}  // namespace

TEST(ServicesScenario, AnInterstitialWaitsForTheFirstOpportunityAndTheInterval) {
    TempFolder dir;
    GameRun run(dir.File("save.db"));
    EXPECT_EQ(run.Ads(),
              nlohmann::json::parse(R"({"interstitialVisible":false,"rewardedVisible":false,"bannerVisible":false})"));
    run.Seconds(31);  // the SDK starts, the first ad loads and the 30 s interval passes
    EXPECT_TRUE(run.Ads()["bannerVisible"]);

    int completions = 0;
    // The first request is refused even though an ad is ready, yet its callback still runs at
    // once. Callers can therefore continue the game from the callback whatever the answer.
    EXPECT_FALSE(run.ads().ShowInterstitial([&] { ++completions; }));
    EXPECT_EQ(completions, 1);
    // This time the ad shows, and the callback waits until it closes: the count stays at 1 here
    // and reaches 2 after the 5.1 s below.
    EXPECT_TRUE(run.ads().ShowInterstitial([&] { ++completions; }));
    run.session.Frame();
    auto snapshot = nlohmann::json::parse(Snapshot(run.session));
    EXPECT_EQ(snapshot["ads"]["interstitialVisible"], true);
    EXPECT_EQ(snapshot["timeScale"], 0.0);
    EXPECT_TRUE(run.musicPaused());
    // The ad runs out while the time scale is 0, so its length is measured in unscaled time.
    run.Seconds(5.1);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(run.Ads()["interstitialVisible"], false);
    EXPECT_EQ(eng::Time::timeScale, 1.0f);
    EXPECT_TRUE(run.musicPlaying());

    EXPECT_FALSE(run.ads().ShowInterstitial([&] { ++completions; }));  // within the interval
    EXPECT_EQ(completions, 3);
    // The interval counts from the ad's end, not its start: this request comes about 34 s after
    // the ad opened but only some 29 s after it closed, and is refused.
    run.Seconds(29);
    EXPECT_FALSE(run.ads().ShowInterstitial(nullptr));
    // Just over 30 s have now passed since the close. The refused requests in between did not
    // restart the interval.
    run.Seconds(1.1);
    EXPECT_TRUE(run.ads().ShowInterstitial(nullptr));
}

TEST(ServicesScenario, ARewardedAdPaysOnlyWhenWatchedToItsEnd) {
    TempFolder dir;
    GameRun run(dir.File("save.db"));
    ASSERT_TRUE(run.Until([&] { return run.ads().IsRewardBasedVideo(); }));
    std::vector<bool> results;
    ASSERT_TRUE(run.ads().ShowRewarded([&](bool ok) { results.push_back(ok); }));
    run.Seconds(5);
    EXPECT_EQ(run.Ads()["rewardedVisible"], true);
    EXPECT_EQ(eng::Time::timeScale, 0.0f);
    EXPECT_TRUE(run.CloseAd());
    // Closing at 5 s reports false straight away, before another frame runs.
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(run.Ads()["rewardedVisible"], false);

    // The closed ad is used up, so another has to load before the second show.
    ASSERT_TRUE(run.Until([&] { return run.ads().IsRewardBasedVideo(); }));
    ASSERT_TRUE(run.ads().ShowRewarded([&](bool ok) { results.push_back(ok); }));
    run.Seconds(15.1);
    // Each show adds exactly one result, so the ad watched to its end adds true without a second
    // report for the first.
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    EXPECT_FALSE(run.CloseAd());  // nothing left to close
}

TEST(ServicesScenario, PausingTheAppInTheMiddleOfAnAdKeepsItOnScreen) {
    TempFolder dir;
    GameRun run(dir.File("save.db"));
    ASSERT_TRUE(run.Until([&] { return run.ads().IsRewardBasedVideo(); }));
    std::vector<bool> results;
    ASSERT_TRUE(run.ads().ShowRewarded([&](bool ok) { results.push_back(ok); }));
    run.Seconds(5);
    run.session.Pause();
    // These 60 s are longer than what is left of the ad, so it would have ended here if the pause
    // did not hold it.
    run.Seconds(60);  // in the background: nothing runs
    run.session.Resume();
    EXPECT_TRUE(run.ads().rewardedVisible);
    EXPECT_EQ(eng::Time::timeScale, 0.0f);
    EXPECT_TRUE(run.musicPaused());
    EXPECT_TRUE(results.empty());
    // 5 s before the pause plus 10.1 s now make 15.1 s, just past the end of the ad, so the time
    // in the background is not counted.
    run.Seconds(10.1);
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(eng::Time::timeScale, 1.0f);
    EXPECT_TRUE(run.musicPlaying());
}

TEST(ServicesScenario, MilestonesAndImpressionsReachTheSavedRecord) {
    TempFolder dir;
    const std::string path = dir.File("save.db");
    {
        std::string error;
        auto store = eng::PrefStore::Open(path, &error);
        ASSERT_TRUE(store) << error;
        // The counters start one short of a milestone, at 9 and 1, so a single ad of each kind
        // reaches 10 and 2.
        store->SetInt("INTERSTITIALS_NB1", 9);
        store->SetInt("REWARDEDS_NB1", 1);
    }
    {
        GameRun run(path);
        run.ads().delayInterstitialOverride = 0.0f;
        run.Seconds(2);
        // Uses up the run's first request, which is refused even with the delay overridden to 0.
        // The next line can then demand a shown ad.
        run.ads().ShowInterstitial(nullptr);
        ASSERT_TRUE(run.ads().ShowInterstitial(nullptr));
        run.Seconds(5.1);
        ASSERT_TRUE(run.Until([&] { return run.ads().IsRewardBasedVideo(); }));
        ASSERT_TRUE(run.ads().ShowRewarded(nullptr));
        run.Seconds(15.1);
        run.session.Quit();
        // The session is ended and closed before the file is opened again below.
        run.session.Close();
    }
    std::map<std::string, int> counts;
    const eng::RecordedEvent* impression = nullptr;
    // The list stays alive and unchanged to the end of the test because the impression pointer
    // refers into it.
    const auto events = SavedEvents(path);
    for (const auto& e : events) {
        ++counts[e.sink + ":" + e.name];
        // Keeps only the first impression, which is the interstitial's since it is shown before
        // the rewarded ad.
        if (e.name == "ad_impression" && !impression) impression = &e;
    }
    EXPECT_EQ(counts["attribution:10_interstitials_watched"], 1);
    EXPECT_EQ(counts["analytics:ov_10_interstitials_watched"], 1);
    EXPECT_EQ(counts["attribution:2_rewardeds_watched"], 1);
    EXPECT_EQ(counts["analytics:ov_2_rewardeds_watched"], 1);
    EXPECT_EQ(counts["analytics:ad_impression"], 2);  // the banner's small amounts wait in the store
    ASSERT_NE(impression, nullptr);
    // The parameters are read by position below, so their number is settled first.
    ASSERT_EQ(impression->params.size(), 6u);
    EXPECT_EQ(impression->params[0].name, "ad_platform");
    EXPECT_EQ(std::get<std::string>(impression->params[3].value), "INTER");
    EXPECT_GT(std::get<double>(impression->params[4].value), 0.0001);
    EXPECT_EQ(std::get<std::string>(impression->params[5].value), "USD");

    std::string error;
    auto store = eng::PrefStore::Open(path, &error);
    // 9 plus the one ad shown. The refused request did not count.
    EXPECT_EQ(store->GetInt("INTERSTITIALS_NB1"), 10);
    EXPECT_EQ(store->GetInt("REWARDEDS_NB1"), 2);
    EXPECT_NE(store->GetString("COBALT_REVENUE1").find("BANNER"), std::string::npos);
}

TEST(ServicesScenario, SettingsAndLanguageOutliveTheRun) {
    TempFolder dir;
    const std::string path = dir.File("save.db");
    {
        GameRun run(path);
        run.Seconds(1);
        SettingManager& s = *OVManager::Instance->settingManager();
        s.Show();
        run.Seconds(0.1);
        // Each click flips one switch from its default. The language button moves from EN to FR,
        // and the effects switch is left alone for comparison later.
        s.bSoundMusic->Click();
        s.bVibration->Click();
        s.bLang->Click();
        EXPECT_TRUE(run.musicPaused());
        run.session.Quit();
        run.session.Close();
    }
    GameRun again(path);
    again.Seconds(1);
    EXPECT_FALSE(again.musicPlaying());
    EXPECT_EQ(OVManager::Instance->i18nManager()->currentLanguage(), "FR");
    SettingManager& s = *OVManager::Instance->settingManager();
    s.Show();
    again.Seconds(0.1);
    EXPECT_EQ(SettingManager::SwitchColor(s.bSoundMusic.get()), SettingManager::COLOR_OFF);
    EXPECT_EQ(SettingManager::SwitchColor(s.bVibration.get()), SettingManager::COLOR_OFF);
    // The untouched switch is still on, so the saved choices are kept separately for each setting.
    EXPECT_EQ(SettingManager::SwitchColor(s.bSoundEffect.get()), SettingManager::COLOR_ON);
    EXPECT_EQ(s.content->transform().Find("Title")->gameObject().GetComponent<I18nText>()->text(), "Réglages");
    // An interstitial that closes leaves the music off.
    again.ads().delayInterstitialOverride = 0.0f;
    // Spends the first, refused request so that the one after the wait can show.
    again.ads().ShowInterstitial(nullptr);
    again.Seconds(31);
    ASSERT_TRUE(again.ads().ShowInterstitial(nullptr));
    again.Seconds(5.1);
    // The end of an ad normally starts the music again, but it must not override a player who
    // switched it off.
    EXPECT_FALSE(again.musicPlaying());
}

TEST(ServicesScenario, TheSimReportsAdsAndTakesTheAdAndNetworkCommands) {
    TempFolder dir;
    const std::string path = dir.File("save.db");
    // Offline from the first frame for over two banner refreshes, then online for one load.
    const ProcessResult r = RunGame({"sim", "--store", path, "--script", "-"},
                                    "{\"cmd\":\"network\",\"online\":false}\n"
                                    "{\"cmd\":\"wait\",\"seconds\":70}\n"
                                    "{\"cmd\":\"ad\",\"action\":\"close\"}\n"
                                    "{\"cmd\":\"query\"}\n"
                                    "{\"cmd\":\"network\",\"online\":true}\n"
                                    "{\"cmd\":\"wait\",\"seconds\":3}\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // The output is parsed as a single JSON document, so stray text around it would fail the test.
    // Messages are expected on the error stream instead.
    const auto snapshot = nlohmann::json::parse(r.out);
    EXPECT_EQ(snapshot["ads"],
              nlohmann::json::parse(R"({"interstitialVisible":false,"rewardedVisible":false,"bannerVisible":true})"));
    // Closing with no ad on screen is reported but does not end the script, as the zero status
    // above shows.
    EXPECT_NE(r.err.find("ad: no full-screen ad is on screen"), std::string::npos);
    // Offline the banner is on screen but nothing loads into it, so nothing pays; the one paid
    // impression is the banner's load once the network is back.
    std::vector<std::string> paid;
    for (const auto& e : SavedEvents(path))
        if (e.name == "ad_revenue") paid.push_back(std::get<std::string>(e.params.at(1).value));
    // The whole list is compared, so a second banner payment would fail the test as surely as
    // none.
    EXPECT_EQ(paid, std::vector<std::string>{"BANNER"});
}

TEST(ServicesScenario, TheSnapshotListsTheNoInternetOverlayWhileItIsUp) {
    TempFolder dir;
    GameRun run(dir.File("save.db"));
    run.Seconds(1);
    auto menus = [&] { return nlohmann::json::parse(Snapshot(run.session))["menus"]; };
    // The menus listed while online are the baseline, so the test does not depend on which ones
    // the scene opens with.
    const auto online = menus();
    NoInternetManager& overlay = *OVManager::Instance->noInternetManager();
    DevicePlatform& device = run.session.scene().GetSystem<DevicePlatform>();
    device.SetInternetReachable(false);
    // A change of reachability is passed on to the overlay by this call, so the test makes it
    // after each switch.
    overlay.CheckInternet();  // as the home menu does every frame
    auto offline = online;
    // The overlay is expected last, after the menus that were already listed.
    offline.push_back("NoInternet");
    EXPECT_EQ(menus(), offline);
    device.SetInternetReachable(true);
    overlay.CheckInternet();
    EXPECT_EQ(menus(), online);
}
