/*
 * Runs the ads service against a local mediation and checks what the game sees of an ad: the
 * returned bool, the completion callback, the time scale, the music, the overlay and banner, and
 * the recorded events and stored counters. A test requests an ad through ads(), moves the clock
 * with Frames, Seconds or Until, and then reads the results; some tests invoke the mediation's
 * events directly to produce orders that normal play does not. An interstitial lasts 5 s and a
 * rewarded ad 15 s, so waits of 5.1 and 15.1 s step just past their end. The first interstitial
 * request of a run shows nothing, which is why tests that need one on screen arm the gate first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "game/services/local_ad_panel.h"
#include "services_fixture.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/text.h"
#include "ui/toggle.h"

using namespace menagerie;

namespace {

// NaN stands for a missing parameter because it fails the EXPECT_NEAR comparisons made on the
// result, where a 0 could pass as a real amount. A parameter of that name holding another type
// makes std::get throw, which also fails the test.
double Param(const eng::RecordedEvent& e, const std::string& name) {
    for (const auto& p : e.params)
        if (p.name == name) return std::get<double>(p.value);
    return std::nan("");
}

}  // namespace

// With no ad units the service must still answer each request during the call itself, so that game
// code waiting on a completion goes on. Interstitial completions run although nothing was shown,
// and the rewarded one gets false.
TEST(AdsManager, WithoutAdUnitsEverythingAnswersAtOnce) {
    auto config = TestConfig();
    config->AndroidInterstitial = config->AndroidRewarded = config->AndroidBanner = "";
    eng::LogCapture log;
    ServicesFixture f(config);
    EXPECT_EQ(log.Count("[Tessera][CONFIG][Ads] not init"), 1);
    f.Frames(60);

    int ran = 0;
    EXPECT_FALSE(f.ads().ShowInterstitial([&] { ++ran; }));
    EXPECT_FALSE(f.ads().ShowInterstitial([&] { ++ran; }));
    EXPECT_EQ(ran, 2);
    // Starting at -1 separates a callback that reported false, stored as 0, from one that did not
    // run. Other tests here use the same trick.
    int rewarded = -1;
    EXPECT_FALSE(f.ads().ShowRewarded([&](bool ok) { rewarded = ok; }));
    EXPECT_EQ(rewarded, 0);
    f.ads().HideBanner(false);
    EXPECT_EQ(log.Count("[Tessera][CONFIG][Ads] not init"), 2);
    EXPECT_FALSE(f.ads().IsBannerVisible());
    EXPECT_TRUE(f.EventNames(eng::kAttributionSink).empty());
}

// The first request returns false and runs its completion at once, but opens the gate; the second
// request then shows the ad. A true result means the completion is deferred until the ad closes,
// and a false one means it has already run.
TEST(AdsManager, TheFirstInterstitialOfARunOnlyArmsTheGate) {
    ServicesFixture f;
    // An override of 0 removes the waiting time between interstitials, so the gate is the one
    // thing left that can hold back the first request.
    f.ads().delayInterstitialOverride = 0.0f;
    ASSERT_TRUE(f.Until([&] { return f.InterstitialReady(); }));
    EXPECT_TRUE(f.musicPlaying());

    int first = 0, second = 0;
    EXPECT_FALSE(f.ads().ShowInterstitial([&] { ++first; }));
    EXPECT_EQ(first, 1);  // before the call returned
    EXPECT_TRUE(f.ads().canDisplayInterstitial());

    EXPECT_TRUE(f.ads().ShowInterstitial([&] { ++second; }));
    EXPECT_EQ(second, 0);
    // The music stops as soon as the request is accepted, while visibility and the time scale are
    // checked a frame later, once the mediation has reported the display.
    EXPECT_TRUE(f.musicPaused());
    f.Frames(1);
    EXPECT_TRUE(f.ads().interstitialVisible);
    EXPECT_TRUE(f.ads().IsInterstitialOrRewardedVisible());
    EXPECT_EQ(eng::Time::timeScale, 0.0f);
    const double gameTime = eng::Time::time;
    f.Seconds(4.5);
    // Exact equality is right here: a time scale of 0 adds nothing to game time, while the ad
    // itself keeps running on real time and still closes at 5 s.
    EXPECT_EQ(eng::Time::time, gameTime);  // frozen
    EXPECT_EQ(second, 0);
    f.Seconds(0.6);
    EXPECT_FALSE(f.ads().interstitialVisible);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(eng::Time::timeScale, 1.0f);
    EXPECT_TRUE(f.musicPlaying());
    // Two more seconds give a duplicate close the chance to run the completion again.
    f.Seconds(2);
    EXPECT_EQ(second, 1);
}

// The interval between interstitials must pass even while the game is frozen, and it counts from
// the close of an interstitial. A rewarded ad in between neither pauses nor restarts it.
TEST(AdsManager, TheIntervalRunsOnRealTimeAndOnlyInterstitialsRestartIt) {
    ServicesFixture f;
    f.ArmInterstitials();
    ASSERT_TRUE(f.ads().ShowInterstitial(nullptr));
    f.Seconds(5.1);
    ASSERT_FALSE(f.ads().interstitialVisible);
    EXPECT_NEAR(f.ads().delayInterstitial(), 0.0f, 0.05f);  // the override: no interval

    // With the configured interval of 20 s.
    f.ads().delayInterstitialOverride = -1.0f;
    f.Until([&] { return f.InterstitialReady(); });
    ASSERT_TRUE(f.ads().ShowInterstitial(nullptr));
    f.Seconds(5.1);
    ASSERT_FALSE(f.ads().interstitialVisible);
    // Still close to 20 just after the close; an interval counted from the opening of the ad would
    // already be down to about 15.
    EXPECT_NEAR(f.ads().delayInterstitial(), 20.0f, 0.1f);

    int ran = 0;
    EXPECT_FALSE(f.ads().ShowInterstitial([&] { ++ran; }));
    EXPECT_EQ(ran, 1);

    // A 15 s rewarded ad freezes the game; the interval keeps running and is not restarted.
    ASSERT_TRUE(f.Until([&] { return f.RewardedReady(); }));
    ASSERT_TRUE(f.ads().ShowRewarded([](bool) {}));
    f.Seconds(15.2);
    ASSERT_FALSE(f.ads().rewardedVisible);
    // The rewarded ad used up 15.2 of the 20 s, leaving 4.8. A count on game time would still read
    // about 20, because the game was frozen throughout, and so would one restarted by the close of
    // this ad.
    EXPECT_NEAR(f.ads().delayInterstitial(), 20.0f - 15.2f, 0.1f);
    EXPECT_FALSE(f.ads().ShowInterstitial(nullptr));
    EXPECT_TRUE(f.ads().ShowInterstitial(nullptr, -1.0f, true));  // force skips the interval only
}

// The delay argument selects between three behaviours: a negative value shows the ad without the
// overlay, 0 puts up the overlay with the ad following a frame later, and a positive value keeps
// the overlay up for that many seconds before the ad appears.
TEST(AdsManager, TheOverlayShowsForADelayOfZeroOrMoreAndTheAdWaitsForTheDelay) {
    ServicesFixture f;
    f.ArmInterstitials();
    eng::GameObject& overlay = f.ads().iInterstitial->gameObject();
    eng::GameObject& loader = f.ads().iLoader->gameObject();

    ASSERT_TRUE(f.ads().ShowInterstitial(nullptr, -1.0f));
    EXPECT_FALSE(overlay.activeSelf());
    f.Seconds(5.1);

    f.Until([&] { return f.InterstitialReady(); });
    ASSERT_TRUE(f.ads().ShowInterstitial(nullptr, 0.0f));
    EXPECT_TRUE(overlay.activeSelf());
    f.Frames(1);
    EXPECT_TRUE(f.ads().interstitialVisible);
    f.Seconds(5.1);
    EXPECT_FALSE(overlay.activeSelf());

    f.Until([&] { return f.InterstitialReady(); });
    int ran = 0;
    ASSERT_TRUE(f.ads().ShowInterstitial([&] { ++ran; }, 1.0f));
    EXPECT_TRUE(overlay.activeSelf());
    // Accepting the request already silences the game, although the ad is still a second away.
    EXPECT_TRUE(f.musicPaused());
    const eng::quat before = loader.transform().localRotation();
    f.Seconds(0.5);
    EXPECT_FALSE(f.ads().interstitialVisible);
    // The spinner turns at 270 degrees a second of game time.
    const eng::vec3 turned = eng::ToEulerDegrees(glm::inverse(before) * loader.transform().localRotation());
    // Half a second at 270 degrees per second is 135 degrees. The spinner turns in the negative
    // direction about Z, which reads as 360 - 135 = 225 in the angles returned here.
    EXPECT_NEAR(turned.z, 360.0f - 135.0f, 2.0f);
    // Brings the wait to 1.05 s in total, just past the delay of 1 s.
    f.Seconds(0.55);
    EXPECT_TRUE(f.ads().interstitialVisible);
    f.Seconds(5.1);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(overlay.activeSelf());
}

// A delay counted in game time would not end at a time scale of 0, and the pending request would
// keep the screen taken for good. The wait therefore runs on real time, and the completion arrives
// as usual.
TEST(AdsManager, ADelayedInterstitialWaitsOnRealTimeSoAStoppedGameCannotJamIt) {
    ServicesFixture f;
    f.ArmInterstitials();
    ASSERT_TRUE(f.Until([&] { return f.RewardedReady(); }));
    eng::Time::timeScale = 0.0f;  // the game stopped itself before asking
    int ran = 0;
    ASSERT_TRUE(f.ads().ShowInterstitial([&] { ++ran; }, 1.0f));
    f.Seconds(1.1);
    EXPECT_TRUE(f.ads().interstitialVisible);
    f.Seconds(5.1);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(f.ads().iInterstitial->gameObject().activeSelf());
    EXPECT_TRUE(f.musicPlaying());
    EXPECT_EQ(eng::Time::timeScale, 0.0f);  // the game's own stop is the game's to lift
    std::vector<bool> results;
    // Being accepted proves that the delayed interstitial gave the screen back; a request still
    // held by it would be refused with false.
    EXPECT_TRUE(f.ads().ShowRewarded([&](bool ok) { results.push_back(ok); }));
    f.Seconds(15.1);
    EXPECT_EQ(results, std::vector<bool>{true});
}

// The completion reports true when the reward event came before the close and false otherwise.
// Three ads in a row check that the reward of one does not leak into the next.
TEST(AdsManager, ARewardedAdPaysOnlyWhenWatchedToItsEnd) {
    ServicesFixture f;
    int none = -1;
    EXPECT_FALSE(f.ads().ShowRewarded([&](bool ok) { none = ok; }));  // nothing loaded yet
    EXPECT_EQ(none, 0);
    ASSERT_TRUE(f.Until([&] { return f.RewardedReady(); }));
    EXPECT_TRUE(f.ads().IsRewardBasedVideo());

    // A list catches both a wrong value and a completion that runs twice, which a single bool
    // could not.
    std::vector<bool> results;
    ASSERT_TRUE(f.ads().ShowRewarded([&](bool ok) { results.push_back(ok); }));
    f.Frames(1);
    EXPECT_TRUE(f.ads().rewardedVisible);
    EXPECT_EQ(eng::Time::timeScale, 0.0f);
    EXPECT_TRUE(f.musicPaused());
    f.Seconds(15.1);
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(eng::Time::timeScale, 1.0f);
    EXPECT_TRUE(f.musicPlaying());

    // Closed by the player before its end.
    ASSERT_TRUE(f.Until([&] { return f.RewardedReady(); }));
    ASSERT_TRUE(f.ads().ShowRewarded([&](bool ok) { results.push_back(ok); }));
    // Closing at 10 of the 15 s comes before the reward, so the second entry is false.
    f.Seconds(10);
    EXPECT_TRUE(f.mediation().CloseAd());
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    EXPECT_FALSE(f.ads().rewardedVisible);

    // A reward that arrives after the close pays nobody, now or on the next ad.
    f.mediation().rewarded.OnAdReceivedRewardEvent.Invoke(kRewardedUnit, {});
    ASSERT_TRUE(f.Until([&] { return f.RewardedReady(); }));
    ASSERT_TRUE(f.ads().ShowRewarded([&](bool ok) { results.push_back(ok); }));
    f.Seconds(1);
    // Closed after 1 s, so this ad earned nothing. A late reward remembered from the event above
    // would turn the third entry into true.
    f.mediation().CloseAd();
    EXPECT_EQ(results, (std::vector<bool>{true, false, false}));
}

// One ad owns the screen at a time. A second request is refused and answered immediately through
// its own callback, and must not replace the completion, the frozen time scale or the paused music
// that belong to the first.
TEST(AdsManager, ARequestWhileAnotherAdIsOnScreenIsRefusedAndTheFirstCompletionSurvives) {
    ServicesFixture f;
    f.ArmInterstitials();
    ASSERT_TRUE(f.Until([&] { return f.RewardedReady(); }));
    int rewarded = 0, refusedRewarded = -1, inter = 0;
    // The sum records result and count together: exactly one success gives 1, two successes give
    // 2, and a false adds 100.
    ASSERT_TRUE(f.ads().ShowRewarded([&](bool ok) { rewarded += ok ? 1 : 100; }));
    f.Frames(1);
    ASSERT_TRUE(f.ads().rewardedVisible);

    EXPECT_FALSE(f.ads().ShowInterstitial([&] { ++inter; }));
    EXPECT_EQ(inter, 1);
    EXPECT_FALSE(f.ads().ShowRewarded([&](bool ok) { refusedRewarded = ok; }));
    EXPECT_EQ(refusedRewarded, 0);
    EXPECT_FALSE(f.ads().interstitialVisible);
    // The refusal must not run the usual clean-up, which would bring the music back under the ad
    // that is still playing.
    EXPECT_TRUE(f.musicPaused());

    f.Seconds(15.1);
    EXPECT_EQ(rewarded, 1);  // the first caller still gets its reward, once
    EXPECT_TRUE(f.musicPlaying());
    EXPECT_EQ(eng::Time::timeScale, 1.0f);

    // A delayed interstitial owns the screen from its request on.
    f.Until([&] { return f.InterstitialReady() && f.RewardedReady(); });
    ASSERT_TRUE(f.ads().ShowInterstitial([&] { ++inter; }, 2.0f));
    // Refused although no ad is visible yet, because the interstitial's 2 s wait has begun.
    EXPECT_FALSE(f.ads().ShowRewarded([&](bool ok) { refusedRewarded = ok; }));
    // 2 s of delay plus 5 s of ad, with a little slack. The count of 2 is made of the earlier
    // refused request and this finished one.
    f.Seconds(7.2);
    EXPECT_EQ(inter, 2);
}

// With a fail rate of 1 each display fails after the request was accepted. The caller has been
// told true, so the completion must still run, and the overlay, music and time scale must return
// to their former state; a rewarded ad reports false.
TEST(AdsManager, ADisplayFailureIsTheCloseOfAnAdThatNeverShowed) {
    auto config = TestConfig();
    config->localMediation.displayFailRate = 1.0f;
    ServicesFixture f(config);
    f.ArmInterstitials();
    ASSERT_TRUE(f.Until([&] { return f.RewardedReady(); }));

    int inter = 0;
    ASSERT_TRUE(f.ads().ShowInterstitial([&] { ++inter; }, 0.0f));
    EXPECT_TRUE(f.musicPaused());
    f.Frames(1);
    EXPECT_EQ(inter, 1);
    EXPECT_FALSE(f.ads().interstitialVisible);
    EXPECT_FALSE(f.ads().iInterstitial->gameObject().activeSelf());
    EXPECT_TRUE(f.musicPlaying());
    EXPECT_EQ(eng::Time::timeScale, 1.0f);

    int rewarded = -1;
    ASSERT_TRUE(f.ads().ShowRewarded([&](bool ok) { rewarded = ok; }));
    f.Frames(1);
    EXPECT_EQ(rewarded, 0);
    EXPECT_TRUE(f.musicPlaying());

    // Nothing was counted, and both units load again at once.
    EXPECT_EQ(f.data().GetInterstitialsNb(), 0);
    EXPECT_EQ(f.data().GetRewardedsNb(), 0);
    EXPECT_EQ(f.analytics().EventCount("interstitial_show"), 0);
    // 0.6 s is well under the first retry wait of 2 s, so ads that are ready now show that a
    // display failure loads again without going through the backoff.
    f.Seconds(0.6);
    EXPECT_TRUE(f.InterstitialReady());
    EXPECT_TRUE(f.RewardedReady());
}

// The mediation may repeat events or send them out of order. Freezing and unfreezing must
// therefore happen once per ad, whatever arrives.
TEST(AdsManager, StrayEventsNeitherFreezeTheGameNorPayTwice) {
    ServicesFixture f;
    f.ArmInterstitials();
    LocalMediation& m = f.mediation();
    // A value other than 1 tells a restored scale apart from one simply reset to normal.
    eng::Time::timeScale = 0.5f;  // the game's own slow motion

    // A hidden event with no ad on screen.
    m.interstitial.OnAdHiddenEvent.Invoke(kInterUnit, {});
    m.rewarded.OnAdHiddenEvent.Invoke(kRewardedUnit, {});
    EXPECT_EQ(eng::Time::timeScale, 0.5f);

    // A second display report while frozen must not save the frozen scale.
    ASSERT_TRUE(f.Until([&] { return f.RewardedReady(); }));
    std::vector<bool> results;
    ASSERT_TRUE(f.ads().ShowRewarded([&](bool ok) { results.push_back(ok); }));
    f.Frames(1);
    ASSERT_EQ(eng::Time::timeScale, 0.0f);
    // Saving the scale again here would store 0 in place of 0.5, and the close would then leave
    // the game frozen.
    m.rewarded.OnAdDisplayedEvent.Invoke(kRewardedUnit, {});
    // The reward event decides the payment, not the time watched: the ad is closed straight after
    // it and the result is still true.
    m.rewarded.OnAdReceivedRewardEvent.Invoke(kRewardedUnit, {});
    ASSERT_TRUE(m.CloseAd());
    EXPECT_EQ(eng::Time::timeScale, 0.5f);
    // The completion was used up by the close just before, so this second hidden event must leave
    // the list with its single entry.
    m.rewarded.OnAdHiddenEvent.Invoke(kRewardedUnit, {});
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(eng::Time::timeScale, 0.5f);

    // Events of another ad unit are not ours.
    m.rewarded.OnAdDisplayedEvent.Invoke("someone-else", {});
    EXPECT_EQ(eng::Time::timeScale, 0.5f);
}

TEST(AdsManager, ANullCompletionIsAllowed) {
    ServicesFixture f;
    f.ArmInterstitials();
    ASSERT_TRUE(f.Until([&] { return f.RewardedReady(); }));
    EXPECT_TRUE(f.ads().ShowRewarded(nullptr));
    f.Seconds(15.1);
    EXPECT_FALSE(f.ads().rewardedVisible);
    EXPECT_TRUE(f.ads().ShowInterstitial(nullptr));
    f.Seconds(5.1);
    EXPECT_FALSE(f.ads().interstitialVisible);
}

// Each failed load lengthens the wait before the next try up to a maximum, while requests made in
// the meantime are answered at once instead of waiting for a fill.
TEST(AdsManager, AUnitThatNeverFillsIsRetriedLessAndLessOftenAndNobodyWaits) {
    auto config = TestConfig();
    config->localMediation.fillRate = 0.0f;
    // The retry lines counted below belong to this log category.
    config->activeLogs = OVManager::GURequests;
    eng::LogCapture log;
    ServicesFixture f(config);
    f.ads().delayInterstitialOverride = 0.0f;
    f.Seconds(1);
    EXPECT_EQ(log.Count("INTER load failed; next try in 2 s"), 1);
    f.Seconds(3);
    EXPECT_EQ(log.Count("INTER load failed; next try in 4 s"), 1);
    // Waits of 2, 4, 8, 16 and 32 s add up to 62 s, so the 64 s wait is reached well within this
    // time. It repeats from then on, hence the "at least one" count below.
    f.Seconds(200);
    EXPECT_EQ(f.ads().retryDelay(AdFormat::Interstitial), AdsManager::kMaxRetryDelay);
    EXPECT_EQ(f.ads().retryDelay(AdFormat::Rewarded), AdsManager::kMaxRetryDelay);
    EXPECT_GE(log.Count("INTER load failed; next try in 64 s"), 1);

    for (int i = 0; i < 3; ++i) {
        int ran = 0, rewarded = -1;
        EXPECT_FALSE(f.ads().ShowInterstitial([&] { ++ran; }));
        EXPECT_FALSE(f.ads().ShowRewarded([&](bool ok) { rewarded = ok; }));
        EXPECT_EQ(ran, 1);
        EXPECT_EQ(rewarded, 0);
    }
    EXPECT_EQ(eng::Time::timeScale, 1.0f);
    EXPECT_TRUE(f.musicPlaying());
}

TEST(AdsManager, AFilledLoadStartsTheRetriesOverFromTwoSeconds) {
    auto config = TestConfig();
    config->localMediation.fillRate = 0.0f;
    ServicesFixture f(config);
    // Long enough for the waits of 2 and 4 s to have run out, so the following wait is already
    // longer than 4 s.
    f.Seconds(8);
    EXPECT_GT(f.ads().retryDelay(AdFormat::Rewarded), 4.0f);
    // The network starts filling again.
    LocalMediationSettings s = f.mediation().settings();
    s.fillRate = 1.0f;
    f.mediation().SetSettings(s);
    ASSERT_TRUE(f.Until([&] { return f.RewardedReady(); }));
    EXPECT_EQ(f.ads().retryDelay(AdFormat::Rewarded), AdsManager::kFirstRetryDelay);
}

// Losing the connection must stop loading, showing and paying without leaving a caller waiting or
// the game frozen. Getting it back must not depend on how long the backoff has grown.
TEST(AdsManager, OfflineNothingLoadsShowsOrPaysAndLoadingResumesOnline) {
    ServicesFixture f;
    f.ArmInterstitials();
    ASSERT_TRUE(f.Until([&] { return f.RewardedReady(); }));
    DevicePlatform& device = f.scene->GetSystem<DevicePlatform>();
    AnalyticsManager& a = f.analytics();
    // Counts taken while online are the baseline; the checks after the offline period compare
    // against them to show that nothing was recorded in between.
    const size_t events = f.store->Events().size();
    const size_t banners = a.session().ads_banner.size();

    // A delayed interstitial accepted online, whose ad cannot be fetched once the network drops.
    int inter = 0;
    ASSERT_TRUE(f.ads().ShowInterstitial([&] { ++inter; }, 1.0f));
    // The connection drops during the 1 s delay, after the request returned true. The caller is
    // still owed its completion, and the overlay and the paused music still have to be undone.
    device.SetInternetReachable(false);
    f.Seconds(1.1);
    EXPECT_EQ(inter, 1);
    EXPECT_FALSE(f.ads().interstitialVisible);
    EXPECT_FALSE(f.ads().iInterstitial->gameObject().activeSelf());
    EXPECT_TRUE(f.musicPlaying());

    // Loaded ads are of no use offline, and nothing new loads, however long we wait.
    f.Seconds(100);
    EXPECT_FALSE(f.InterstitialReady());
    EXPECT_FALSE(f.RewardedReady());
    int refused = 0, rewarded = -1;
    // Force lifts the interval, not the need for a connection.
    EXPECT_FALSE(f.ads().ShowInterstitial([&] { ++refused; }, -1.0f, true));
    EXPECT_FALSE(f.ads().ShowRewarded([&](bool ok) { rewarded = ok; }));
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(rewarded, 0);
    EXPECT_EQ(eng::Time::timeScale, 1.0f);
    // The banner stays up but its refreshes fail: no impression, no revenue, no record of any.
    EXPECT_TRUE(f.ads().IsBannerVisible());
    EXPECT_EQ(a.session().ads_banner.size(), banners);
    EXPECT_TRUE(a.session().ads_interstitial.empty());
    EXPECT_TRUE(a.session().ads_rewarded.empty());
    EXPECT_EQ(f.store->Events().size(), events);
    EXPECT_EQ(a.EventCount("interstitial_show"), 0);
    EXPECT_EQ(f.data().GetRewardedsNb(), 0);
    EXPECT_GT(f.ads().retryDelay(AdFormat::Interstitial), AdsManager::kFirstRetryDelay);

    // Back online, loading resumes at once rather than at the next, long-spaced retry.
    device.SetInternetReachable(true);
    f.Seconds(1.1);
    EXPECT_TRUE(f.InterstitialReady());
    EXPECT_TRUE(f.RewardedReady());
    // Exactly one more banner impression: the refreshes missed while offline are not made up for.
    EXPECT_EQ(a.session().ads_banner.size(), banners + 1);
    std::vector<bool> results;
    ASSERT_TRUE(f.ads().ShowRewarded([&](bool ok) { results.push_back(ok); }));
    f.Seconds(15.1);
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(a.session().ads_rewarded.size(), 1u);
}

// Tiny impressions are summed per key until the total is worth sending, then go out as one event
// carrying the sum. The key joins format, network and country: "INTER", "NetA" and "FR" give
// "INTERNetAFR".
TEST(AdsManager, SmallRevenuesAddUpUntilTheyAreWorthAReport) {
    ServicesFixture f;
    f.Frames(2);
    LocalMediation& m = f.mediation();
    AdInfo ad;
    ad.adFormat = "INTER";
    ad.networkName = "NetA";
    ad.revenue = 0.00004;
    m.interstitial.OnAdRevenuePaidEvent.Invoke(kInterUnit, ad);
    EXPECT_TRUE(f.EventNames(eng::kAnalyticsSink).empty());
    EXPECT_DOUBLE_EQ(f.data().GetCobaltRevenue().at("INTERNetAFR"), 0.00004);
    // The pending sum is written to the store with each impression, so it outlives the run.
    EXPECT_EQ(f.store->GetString("COBALT_REVENUE1"), R"({"INTERNetAFR":0.00004})");

    ad.revenue = 0.00007;
    m.interstitial.OnAdRevenuePaidEvent.Invoke(kInterUnit, ad);
    const auto events = f.Events(eng::kAnalyticsSink);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "ad_impression");
    std::vector<std::string> names;
    for (const auto& p : events[0].params) names.push_back(p.name);
    // The order matters too, because the checks below read the parameters by index.
    EXPECT_EQ(names,
              (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format", "value", "currency"}));
    EXPECT_EQ(std::get<std::string>(events[0].params[0].value), "LocalMediation");
    EXPECT_EQ(std::get<std::string>(events[0].params[1].value), "NetA");
    EXPECT_EQ(std::get<std::string>(events[0].params[2].value), "Interstitial");
    EXPECT_EQ(std::get<std::string>(events[0].params[3].value), "INTER");
    // 0.00004 + 0.00007: the event carries the accumulated sum, not the last amount alone.
    EXPECT_NEAR(Param(events[0], "value"), 0.00011, 1e-12);
    EXPECT_EQ(std::get<std::string>(events[0].params[5].value), "USD");
    EXPECT_TRUE(f.data().GetCobaltRevenue().empty());
    // Reporting removes the key from the record, so the same money is not sent again later.
    EXPECT_EQ(f.store->GetString("COBALT_REVENUE1"), "{}");

    // The session record keeps both impressions, named by unit name, never by identifier.
    ASSERT_EQ(f.analytics().session().ads_interstitial.size(), 2u);
    EXPECT_EQ(f.analytics().session().ads_interstitial[0].ad_unit_id, "Interstitial");
    EXPECT_EQ(f.analytics().session().ads_interstitial[1].country_code, "FR");
}

// One bad amount would spoil the sum for its key: NaN stays NaN through each addition and compares
// false against a threshold, infinity passes it at once, and a negative amount cancels real
// revenue. Each is skipped with a warning, and the pending 0.00005 stays as it was.
TEST(AdsManager, BadRevenueAmountsAreLeftOutOfThePendingSum) {
    ServicesFixture f;
    f.Frames(2);
    AdInfo ad;
    ad.adFormat = "REWARDED";
    ad.networkName = "NetB";
    ad.revenue = 0.00005;
    f.mediation().rewarded.OnAdRevenuePaidEvent.Invoke(kRewardedUnit, ad);
    eng::LogCapture log;
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -0.5}) {
        ad.revenue = bad;
        f.mediation().rewarded.OnAdRevenuePaidEvent.Invoke(kRewardedUnit, ad);
    }
    EXPECT_EQ(log.Count("left out of the revenue report"), 3);
    EXPECT_DOUBLE_EQ(f.data().GetCobaltRevenue().at("REWARDEDNetBFR"), 0.00005);
    EXPECT_TRUE(f.EventNames(eng::kAnalyticsSink).empty());
}

TEST(AdsManager, AnUnreadableRevenueRecordCountsAsEmpty) {
    // Passing false holds back the start-up until Build, so that the store can be filled before
    // the services read it.
    ServicesFixture f(TestConfig(), false);
    // Text where a number belongs makes the whole record unreadable.
    f.store->SetString("COBALT_REVENUE1", R"({"INTERNetAFR":"lots"})");
    eng::LogCapture log;
    f.Build();
    f.Frames(2);
    EXPECT_TRUE(f.ads().pendingRevenues().empty());
    EXPECT_EQ(log.Count("COBALT_REVENUE1"), 1);
    AdInfo ad;
    ad.adFormat = "INTER";
    ad.networkName = "NetA";
    ad.revenue = 0.00002;
    f.mediation().interstitial.OnAdRevenuePaidEvent.Invoke(kInterUnit, ad);
    // The sum starts again from nothing, which shows that a bad record does not block later
    // revenue.
    EXPECT_EQ(f.data().GetCobaltRevenue().at("INTERNetAFR"), 0.00002);
}

TEST(AdsManager, ABadPendingAmountInTheStoreIsDroppedAndTheOthersKept) {
    // A negative amount would keep its key below the report threshold for good. (An amount too
    // large for a double does not read at all: the whole record counts as unreadable.)
    for (const char* bad : {"-0.5", "-1e-9"}) {
        ServicesFixture f(TestConfig(), false);
        // Doubled braces come out of fmt::format as single ones, and the lone pair takes the
        // amount, giving {"INTERNetAFR":-0.5,"INTERNetBFR":0.00003}.
        f.store->SetString("COBALT_REVENUE1", fmt::format(R"({{"INTERNetAFR":{},"INTERNetBFR":0.00003}})", bad));
        eng::LogCapture log;
        f.Build();
        f.Frames(2);
        EXPECT_EQ(log.Count("INTERNetAFR"), 1) << bad;
        EXPECT_EQ(f.ads().pendingRevenues(), (std::map<std::string, double>{{"INTERNetBFR", 0.00003}})) << bad;
        AdInfo ad;
        ad.adFormat = "INTER";
        ad.networkName = "NetA";
        // Enough to be reported by itself, but not if the stored -0.5 were still part of the sum.
        ad.revenue = 0.0002;
        f.mediation().interstitial.OnAdRevenuePaidEvent.Invoke(kInterUnit, ad);
        const auto events = f.Events(eng::kAnalyticsSink);
        EXPECT_EQ(events.size(), 1u) << bad;
        if (!events.empty()) {
            // The tight tolerance matters for the second case: had -1e-9 been kept, the value
            // would be off by 1e-9, far more than the 1e-12 allowed.
            EXPECT_NEAR(Param(events[0], "value"), 0.0002, 1e-12) << bad;
        }
        EXPECT_EQ(f.store->GetString("COBALT_REVENUE1"), R"({"INTERNetBFR":0.00003})") << bad;
    }
}

// The totals live in the store and go on across runs, and certain totals send an event of their
// own. The store is seeded so that the next ad of each kind lands on a milestone: 9 becomes 10
// interstitials and 1 becomes 2 rewarded ads.
TEST(AdsManager, CountersSendTheirMilestonesOverAllRuns) {
    ServicesFixture f;
    f.store->SetInt("INTERSTITIALS_NB1", 9);
    f.store->SetInt("REWARDEDS_NB1", 1);
    f.ArmInterstitials();
    ASSERT_TRUE(f.ads().ShowInterstitial(nullptr));
    f.Seconds(5.1);
    // Exactly 10, so the request that merely armed the gate was not counted.
    EXPECT_EQ(f.data().GetInterstitialsNb(), 10);
    const auto attribution = f.EventNames(eng::kAttributionSink);
    EXPECT_EQ(std::count(attribution.begin(), attribution.end(), "10_interstitials_watched"), 1);
    const auto analytics = f.EventNames(eng::kAnalyticsSink);
    // The same milestone goes to both sinks, with the prefix "ov_" on the analytics side.
    EXPECT_NE(std::find(analytics.begin(), analytics.end(), "ov_10_interstitials_watched"), analytics.end());

    f.Until([&] { return f.InterstitialReady(); });
    ASSERT_TRUE(f.ads().ShowInterstitial(nullptr));
    f.Seconds(5.1);
    EXPECT_EQ(f.data().GetInterstitialsNb(), 11);
    const auto after = f.EventNames(eng::kAttributionSink);
    // 11 is not a milestone and must send nothing.
    EXPECT_EQ(std::count(after.begin(), after.end(), "11_interstitials_watched"), 0);

    f.Until([&] { return f.RewardedReady(); });
    ASSERT_TRUE(f.ads().ShowRewarded(nullptr));
    // One second into a 15 s ad is enough: it counts when shown, not when the reward is earned.
    f.Seconds(1);
    const auto rewardedNames = f.EventNames(eng::kAttributionSink);
    EXPECT_EQ(std::count(rewardedNames.begin(), rewardedNames.end(), "2_rewardeds_watched"), 1);

    // These counts cover this session alone, so they read 2 although the stored total is 11.
    EXPECT_EQ(f.analytics().EventCount("interstitial_show"), 2);
    EXPECT_EQ(f.analytics().EventCount("rewarded_show"), 1);
}

TEST(AdsManager, SessionCountsClicksAndBannerLoads) {
    auto config = TestConfig();
    config->localMediation.bannerRefresh = 10.0f;
    ServicesFixture f(config);
    f.ArmInterstitials();
    ASSERT_TRUE(f.ads().ShowInterstitial(nullptr));
    f.Frames(1);
    EXPECT_TRUE(f.mediation().ClickAd());
    f.Seconds(5.1);
    f.Until([&] { return f.RewardedReady(); });
    ASSERT_TRUE(f.ads().ShowRewarded(nullptr));
    f.Frames(1);
    f.mediation().ClickAd();
    f.mediation().ClickAd();
    // Closing early ends the rewarded ad without waiting out its 15 s; both clicks have already
    // been counted.
    f.mediation().CloseAd();
    f.mediation().banner.OnAdClickedEvent.Invoke(kBannerUnit, {});

    const AnalyticsManager& a = f.analytics();
    EXPECT_EQ(a.EventCount("interstitial_click"), 1);
    EXPECT_EQ(a.EventCount("rewarded_click"), 2);
    EXPECT_EQ(a.EventCount("banner_click"), 1);
    // One banner_show per load: the first at start-up, then one per 10 s refresh while shown.
    const int loads = a.EventCount("banner_show");
    // Covers two refreshes of 10 s. The comparison is relative to the count read just before,
    // since the ads above took time in which the banner may also have refreshed.
    f.Seconds(20.2);
    EXPECT_EQ(a.EventCount("banner_show"), loads + 2);
    EXPECT_EQ(a.session().ads_banner.size(), static_cast<size_t>(a.EventCount("banner_show")));
    f.ads().HideBanner(true);
    f.Seconds(30);
    EXPECT_EQ(a.EventCount("banner_show"), loads + 2);  // a hidden banner does not refresh
}

// The backdrop is a separate object that has to be switched together with the mediation's banner,
// both when it appears on the first frame and when it is hidden. The inner block destroys the
// first fixture before the second is built.
TEST(AdsManager, TheBannerBackdropFollowsTheBanner) {
    {
        ServicesFixture f;
        EXPECT_FALSE(f.ads().iBanner->gameObject().activeSelf());
        f.Frames(1);
        EXPECT_TRUE(f.ads().IsBannerVisible());  // shown as soon as it is set up
        EXPECT_TRUE(f.ads().iBanner->gameObject().activeSelf());
        EXPECT_TRUE(f.mediation().IsBannerShown());
        f.ads().HideBanner(true);
        EXPECT_FALSE(f.ads().iBanner->gameObject().activeSelf());
        EXPECT_FALSE(f.mediation().IsBannerShown());
    }
    auto config = TestConfig();
    config->BannerDisplayOnInit = false;
    ServicesFixture g(config);
    g.Frames(1);
    // Set up and ready for use, but not shown, because showing at start-up is switched off in the
    // configuration.
    EXPECT_TRUE(g.ads().isEnableBanner());
    EXPECT_FALSE(g.ads().IsBannerVisible());
}

// Checks the start-up chain: the mediation gets its key and user id, the single attribution
// provider is initialised, and the stored consent reaches the mediation.
TEST(AdsManager, StartUpPassesTheKeysToTheSdkAndStartsAttribution) {
    ServicesFixture f;
    EXPECT_TRUE(f.mediation().hasSdkKey());
    EXPECT_TRUE(f.mediation().hasUserId());
    const auto& providers = f.ov->mmpManager()->providers();
    ASSERT_EQ(providers.size(), 1u);
    EXPECT_TRUE(providers[0]->initialised());
    // The cast reaches the getters of the local provider; the ASSERT after it stops the test
    // before a null pointer is used.
    auto* local = dynamic_cast<LocalAttribution*>(providers[0]);
    ASSERT_NE(local, nullptr);
    EXPECT_TRUE(local->hasCustomerUserId());
    EXPECT_TRUE(local->deepLinkRequested());
    f.Frames(1);
    EXPECT_TRUE(f.ads().isEnableInterstitial() && f.ads().isEnableRewarded() && f.ads().isEnableBanner());
    EXPECT_TRUE(f.mediation().hasUserConsent());
    EXPECT_FALSE(f.mediation().isAgeRestrictedUser());

    // A refusal stored before the restart must be read back and handed to the mediation at the
    // next start.
    f.store->SetInt("GDPR_ADS1", 0);
    f.Restart();
    f.Frames(1);
    EXPECT_FALSE(f.mediation().hasUserConsent());
}

// Turns on three log categories, plays through loads, failures, shows and the privacy screen, and
// then searches the log lines, the recorded events and the stored values for each key and ad unit
// id.
TEST(AdsManager, KeysAndAdUnitsNeverReachTheLogOrTheRecords) {
    auto config = TestConfig();
    config->activeLogs = OVManager::GUResourceLoad | OVManager::GURequests | OVManager::GUMediation;
    // A partial fill rate allows for both loaded and failed requests, whose messages come from
    // different branches.
    config->localMediation.fillRate = 0.7f;
    eng::LogCapture log;
    ServicesFixture f(config);
    f.ads().delayInterstitialOverride = 0.0f;
    for (int i = 0; i < 6; ++i) {
        // The result is ignored on purpose: if no ad is ready, the refused request is one more
        // path whose log lines get searched.
        f.Until([&] { return f.InterstitialReady(); }, 30);
        f.ads().ShowInterstitial(nullptr);
        f.Seconds(5.2);
        f.Until([&] { return f.RewardedReady(); }, 30);
        f.ads().ShowRewarded(nullptr);
        f.Seconds(15.2);
    }
    f.ads().DisplayGDPR();
    // Proves that the categories really wrote something; the search below would pass trivially on
    // an empty log.
    EXPECT_TRUE(log.Contains("[Tessera][Mediation]"));
    EXPECT_TRUE(log.Contains("[Tessera][Ads]"));
    const std::vector<std::string> secrets{
        config->mediationSdkKey, config->deviceKey, config->attributionApiKey, kInterUnit, kRewardedUnit, kBannerUnit};
    for (const std::string& secret : secrets) {
        for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
        for (const auto& e : f.store->Events())
            for (const auto& p : e.params) {
                // Parameters and stored values can also be numbers, and get_if skips those by
                // returning null.
                if (auto* s = std::get_if<std::string>(&p.value)) {
                    EXPECT_EQ(s->find(secret), std::string::npos) << e.name;
                }
            }
        for (const auto& [key, value] : f.store->Entries()) {
            if (auto* s = std::get_if<std::string>(&value.value)) {
                EXPECT_EQ(s->find(secret), std::string::npos) << key;
            }
        }
    }
}

TEST(AdsManager, LogCategoriesSwitchTheServicesLinesOnAndOff) {
    struct Case {
        int activeLogs;
        bool loader, requests, mediation;
    };
    // The categories are bits that combine: 1 switches on the loader lines, 2 the request lines
    // and 4 the mediation lines, so 7 switches on all three and 0 none.
    for (const Case& c : {Case{0, false, false, false}, Case{1, true, false, false}, Case{2, false, true, false},
                          Case{4, false, false, true}, Case{7, true, true, true}}) {
        auto config = TestConfig();
        config->activeLogs = c.activeLogs;
        eng::LogCapture log;
        ServicesFixture f(config);
        f.Seconds(1);
        // The first interstitial request of a run is refused, which provides the request line
        // looked for below.
        f.ads().ShowInterstitial(nullptr);
        EXPECT_EQ(log.Contains("[Tessera - Ressource Loader] [services/Sounds/Effects] : 2 AudioClip load !"), c.loader)
            << c.activeLogs;
        EXPECT_EQ(log.Contains("[Tessera][Ads] interstitial refused"), c.requests) << c.activeLogs;
        EXPECT_EQ(log.Contains("[Tessera][Mediation] INTER loaded from"), c.mediation) << c.activeLogs;
    }
}

// In this consent state the privacy button opens the policy page instead of the popup, and the
// banner stays up because nothing covers it.
TEST(AdsManager, PrivacyOpensThePolicyPageWhenNoConsentDialogApplies) {
    auto config = TestConfig();
    config->localMediation.consentDialogState = 2;
    ServicesFixture f(config);
    f.Frames(1);
    ASSERT_TRUE(f.ads().IsBannerVisible());
    f.ads().DisplayGDPR();
    EXPECT_EQ(f.scene->GetSystem<DevicePlatform>().openedUrls(), std::vector<std::string>{config->privacyPolicyUrl});
    EXPECT_TRUE(f.ads().IsBannerVisible());
    EXPECT_FALSE(f.ov->gdprManager()->IsShown());
}

// Walks the popup both ways. Refusing on the first step leads through the explanation to the
// toggles, whose values are saved by the accept button of step 3; accepting on the first step
// grants everything at once. Either way the choices reach the stored data, the mediation and the
// analytics.
TEST(AdsManager, TheConsentPopupSavesTheChoicesAndBringsTheBannerBack) {
    ServicesFixture f;
    f.Frames(1);
    ASSERT_TRUE(f.ads().hasDataPrivacy());
    GdprManager& gdpr = *f.ov->gdprManager();
    EXPECT_FALSE(gdpr.IsShown());

    // Saved before opening, so the differing toggles below show that the popup starts from the
    // stored choices rather than from defaults.
    f.data().SetGdprAnalytics(false);
    f.ads().DisplayGDPR();
    EXPECT_FALSE(f.ads().IsBannerVisible());
    EXPECT_EQ(gdpr.currentStep(), 1);
    EXPECT_FALSE(gdpr.togAnalytics->isOn());
    EXPECT_TRUE(gdpr.togAds->isOn());
    ASSERT_TRUE(gdpr.bS1No->Click());
    EXPECT_EQ(gdpr.currentStep(), 2);
    ASSERT_TRUE(gdpr.bS2Next->Click());
    EXPECT_EQ(gdpr.currentStep(), 3);
    ASSERT_TRUE(gdpr.bS3Back->Click());
    EXPECT_EQ(gdpr.currentStep(), 2);
    ASSERT_TRUE(gdpr.bS2Next->Click());
    // Changed after going back and forth, and stored by the accept button that follows.
    gdpr.togAds->SetIsOn(false);
    ASSERT_TRUE(gdpr.bS3Accept->Click());
    EXPECT_FALSE(gdpr.IsShown());
    EXPECT_FALSE(f.data().GetGdprAds());
    EXPECT_FALSE(f.data().GetGdprAnalytics());
    EXPECT_FALSE(f.mediation().hasUserConsent());
    EXPECT_FALSE(f.analytics().enabled);
    EXPECT_TRUE(f.ads().IsBannerVisible());
    EXPECT_TRUE(f.ads().iBanner->gameObject().activeSelf());

    f.ads().DisplayGDPR();
    // The short way must overwrite both refusals saved a moment ago, in the stored data as well as
    // in the services that use them.
    ASSERT_TRUE(gdpr.bS1Accept->Click());
    EXPECT_TRUE(f.data().GetGdprAds());
    EXPECT_TRUE(f.data().GetGdprAnalytics());
    EXPECT_TRUE(f.mediation().hasUserConsent());
    EXPECT_TRUE(f.analytics().enabled);
}

TEST(AdsManager, TheConsentPopupNamesTheGameAndLinksThePartners) {
    ServicesFixture f;
    GdprManager& gdpr = *f.ov->gdprManager();
    ASSERT_FALSE(gdpr.texts.empty());
    // The placeholder has to be gone and the game's name present in each text, so a text merely
    // emptied would fail as well.
    for (const auto& t : gdpr.texts) {
        EXPECT_EQ(t->text().find("[GAME]"), std::string::npos) << t->text();
        EXPECT_NE(t->text().find("Menagerie"), std::string::npos) << t->text();
    }
    const auto links = gdpr.partnerGrid->GetComponentsInChildren<PartnerLink>(true);
    // One link per configured partner. It is an ASSERT because the first link is indexed further
    // down.
    ASSERT_EQ(links.size(), gdpr.privacies.size());
    f.Frames(1);
    f.ads().DisplayGDPR();
    // The partner links are clicked from the third step, reached by refusing on the first one.
    gdpr.bS1No->Click();
    gdpr.bS2Next->Click();
    f.Frames(1);
    ASSERT_TRUE(links[0]->GetComponent<eng::Button>()->Click());
    EXPECT_EQ(f.scene->GetSystem<DevicePlatform>().openedUrls(), std::vector<std::string>{gdpr.privacies[0].link});
}

// Each address is refused for a different reason: a file or script scheme, a space, no text at
// all, or a line break inside. A refusal returns false, writes one warning and leaves no entry in
// the list of opened pages.
TEST(AdsManager, OnlyWebPagesAreOpened) {
    ServicesFixture f;
    eng::LogCapture log;
    DevicePlatform& device = f.scene->GetSystem<DevicePlatform>();
    for (const char* bad :
         {"file:///etc/passwd", "javascript:alert(1)", "https://x.example/a b", "", "https://x\n.example"})
        EXPECT_FALSE(device.OpenURL(bad)) << bad;
    EXPECT_TRUE(device.openedUrls().empty());
    EXPECT_EQ(log.Count("the address was refused"), 5);
}

TEST(LocalAdPanel, TheNetworksScreenCountsDownAndItsCloseButtonEndsTheAd) {
    // The flag is static and so outlives this test. The destructor clears it even when an ASSERT
    // leaves the test early; otherwise ads in later tests would wait for a close that does not
    // come.
    struct PlayerCloses {  // as in the window
        PlayerCloses() { LocalMediation::playerClosesAds = true; }
        ~PlayerCloses() { LocalMediation::playerClosesAds = false; }
    } window;
    ServicesFixture f;
    LocalAdPanel& panel = *f.scene->FindObjectOfType<LocalAdPanel>(true);
    ASSERT_TRUE(f.Until([&] { return f.RewardedReady(); }));
    EXPECT_FALSE(panel.panel->activeSelf());
    EXPECT_TRUE(panel.bannerStrip->activeSelf());
    std::vector<bool> results;
    ASSERT_TRUE(f.ads().ShowRewarded([&](bool ok) { results.push_back(ok); }));
    f.Frames(1);
    EXPECT_TRUE(panel.panel->activeSelf());
    const eng::Text* countdown = panel.countdown->GetComponent<eng::Text>();
    EXPECT_EQ(countdown->text(), "Reward in 15 s");
    // With about half a second left the countdown shows 1, so it rounds up and does not reach 0
    // before the reward is earned.
    f.Seconds(14.5);
    EXPECT_EQ(countdown->text(), "Reward in 1 s");
    // 17.5 s have passed, beyond the ad's 15 s. In this mode the end of the ad grants the reward
    // but leaves the screen open.
    f.Seconds(3);
    EXPECT_EQ(countdown->text(), "Reward earned!");
    EXPECT_TRUE(f.ads().rewardedVisible);  // the player closes it
    ASSERT_TRUE(panel.bClose->Click());
    EXPECT_EQ(results, std::vector<bool>{true});
    f.Frames(1);
    EXPECT_FALSE(panel.panel->activeSelf());

    ASSERT_TRUE(f.Until([&] { return f.RewardedReady(); }));
    ASSERT_TRUE(f.ads().ShowRewarded([&](bool ok) { results.push_back(ok); }));
    f.Seconds(3);
    // The close button works before the end as well, but after 3 of the 15 s there is no reward,
    // so false is added.
    ASSERT_TRUE(panel.bClose->Click());
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
}
