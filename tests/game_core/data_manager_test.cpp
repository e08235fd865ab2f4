/*
 * Covers the game's saved data at three levels: DataManager's keyed values and JSON documents,
 * OVDataManager's counters, settings and timestamps, and the launch records behind retention.
 * Tests write through the managers and read the raw preference store, or the reverse, so the
 * stored key names and formats are pinned too. Analytics events are also read from that store.
 * Where dates matter, the clock is made manual before the fixture starts the game, because
 * starting it already records times.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/clock.h"
#include "core/log.h"
#include "game_fixture.h"

using namespace menagerie;

namespace {
// Returns the names sent to one sink, in recorded order, so tests can compare whole lists or just
// the latest name.
std::vector<std::string> EventNames(std::string_view sink) {
    std::vector<std::string> out;
    for (const auto& e : eng::Prefs::Current().Events())
        if (e.sink == sink) out.push_back(e.name);
    return out;
}

// A small document for the JSON tests. The same Reflect serves saving and loading, and its call
// order sets the order of the fields in the text.
struct Doc {
    int tier = 0;
    std::vector<int> cells;
    template <class V>
    void Reflect(V& v) {
        v("tier", tier);
        v("cells", cells);
    }
};
}  // namespace

TEST(DataManager, KeysCarryTheVersionSuffix) {
    GameFixture f;
    DataManager& dm = *OVBehaviour::DATAMANAGER;
    dm.SetInt("LEVEL", 3);
    EXPECT_EQ(eng::Prefs::Current().GetInt("LEVEL1"), 3);
    EXPECT_TRUE(dm.HasKey("LEVEL"));
    EXPECT_FALSE(dm.HasKey("LEVEL1"));  // looks up LEVEL11
    EXPECT_EQ(dm.GetKey("CURRENCY_GOLD"), "CURRENCY_GOLD1");

    eng::Prefs::Current().SetInt("FLAG1", 2);
    // A stored 2 reads as false even though the fallback is true; the fallback counts only when
    // the key is absent.
    EXPECT_FALSE(dm.GetBool("FLAG", true));
    EXPECT_TRUE(dm.GetBool("ABSENT", true));

    dm.SetInt("LEVEL", 1);
    // Level 1 is the floor, so going back from it stays at 1.
    EXPECT_EQ(dm.PrevLevel(), 1);
    EXPECT_EQ(dm.NextLevel(), 2);
    dm.SetZoneUnlocked("Zone1_Forest");
    EXPECT_TRUE(eng::Prefs::Current().GetInt("ZONEZone1_Forest1") == 1);
    dm.SetTutorialStepCompleted(3);
    EXPECT_TRUE(dm.GetTutorialStepCompleted(3));
    EXPECT_FALSE(dm.GetTutorialStepCompleted(4));
    EXPECT_EQ(dm.GetPseudo(), "Player");
    EXPECT_FALSE(dm.IsUnlockNumCharacter(2));
    // Character 0 is unlocked without anything being saved, while 2 is not.
    EXPECT_TRUE(dm.IsUnlockNumCharacter(0));
}

TEST(DataManager, DocumentsThatDoNotReadAreAbsentAndCopiedAside) {
    GameFixture f;
    DataManager& dm = *OVBehaviour::DATAMANAGER;
    dm.SetObject("GRID", Doc{2, {1, 2, 3}});
    EXPECT_EQ(eng::Prefs::Current().GetString("GRID1"), R"({"tier":2,"cells":[1,2,3]})");
    Doc d;
    ASSERT_TRUE(dm.TryGetObject("GRID", d));
    EXPECT_EQ(d.cells.size(), 3u);

    // A text cut short, a field of the wrong type, no JSON at all, and valid JSON that is an array
    // instead of an object.
    for (const char* bad : {R"({"tier":2,"cells":[1,)", R"({"tier":"two"})", "not json", R"([1,2])"}) {
        eng::Prefs::Current().SetString("GRID1", bad);
        eng::LogCapture log;
        Doc out{7, {}};
        EXPECT_FALSE(dm.TryGetObject("GRID", out)) << bad;
        // A failed read leaves the caller's object as it was, so the 7 set beforehand survives.
        EXPECT_EQ(out.tier, 7) << bad;
        // Parses the fallback text instead, which gives a default Doc with tier 0. It also reads
        // the same bad text a second time, which must not add another copy.
        EXPECT_EQ(dm.GetObject<Doc>("GRID", "{}").tier, 0) << bad;
        EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "GRID1")) << bad;
        EXPECT_EQ(eng::Prefs::Current().GetString("GRID1"), bad);  // never wiped
    }
    // Each text that did not read was copied aside once, under the key its warning names.
    const std::string kept[] = {"GRID1.unread", "GRID1.unread2", "GRID1.unread3", "GRID1.unread4"};
    const char* texts[] = {R"({"tier":2,"cells":[1,)", R"({"tier":"two"})", "not json", R"([1,2])"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(eng::Prefs::Current().GetString(kept[i]), texts[i]) << kept[i];
    EXPECT_FALSE(eng::Prefs::Current().HasKey("GRID1.unread5"));
    {
        eng::LogCapture log;
        Doc out;
        EXPECT_FALSE(dm.TryGetObject("GRID", out));
        EXPECT_EQ(log.Count("its text is kept under GRID1.unread4"), 1) << "the same text is not copied again";
        EXPECT_FALSE(eng::Prefs::Current().HasKey("GRID1.unread5"));
    }
    Doc absent;
    EXPECT_FALSE(dm.TryGetObject("NOPE", absent));
    // For an absent key the fallback text is parsed as well, hence tier 4.
    EXPECT_EQ(dm.GetObject<Doc>("NOPE", R"({"tier":4})").tier, 4);
}

TEST(DataManager, DeleteAllNeedsConfirmationAndTakesEveryKey) {
    GameFixture f;
    DataManager& dm = *OVBehaviour::DATAMANAGER;
    dm.SetInt("LEVEL", 5);
    // Without confirmation the call does nothing; with it, the level falls back to its default of
    // 1.
    dm.DeleteAll(false);
    EXPECT_EQ(dm.GetLevel(), 5);
    dm.DeleteAll(true);
    EXPECT_EQ(dm.GetLevel(), 1);
    // This key carries no version suffix, so the deletion is not limited to suffixed keys.
    EXPECT_FALSE(eng::Prefs::Current().HasKey("OV_PLAYER_LAUNCH_COUNT"));
}

TEST(OVDataManager, MilestonesReachAttributionAndAnalytics) {
    GameFixture f;
    OVDataManager& ov = *OVManager::Instance->ovDataManager();
    // Starts just below the milestones: the win below makes 3 won and 4 played, and only the 3 is
    // reported, to both sinks. The finished-level event goes to analytics alone.
    eng::Prefs::Current().SetInt("LEVEL_WON1", 2);
    eng::Prefs::Current().SetInt("LEVEL_PLAYED1", 3);
    ov.IncrementLevelPlayed(true);
    EXPECT_EQ(ov.GetLevelWon(), 3);
    EXPECT_EQ(EventNames(eng::kAttributionSink), (std::vector<std::string>{"3_level_reached"}));
    EXPECT_EQ(EventNames(eng::kAnalyticsSink), (std::vector<std::string>{"ov_3_level_reached", "ov_level_finished"}));

    ov.IncrementLevelPlayed(false);  // 5 played: a milestone
    EXPECT_EQ(EventNames(eng::kAttributionSink).back(), "5_level_played");
    EXPECT_EQ(EventNames(eng::kAnalyticsSink).back(), "ov_level_finished");

    for (int i = 0; i < 2; ++i) ov.IncrementRewardedsNb();
    EXPECT_EQ(EventNames(eng::kAttributionSink).back(), "2_rewardeds_watched");
    // Nine interstitials pass without a report, so the latest attribution event is still the
    // rewarded one; the tenth is a milestone.
    for (int i = 0; i < 9; ++i) ov.IncrementInterstitialsNb();
    EXPECT_EQ(EventNames(eng::kAttributionSink).back(), "2_rewardeds_watched");
    ov.IncrementInterstitialsNb();
    EXPECT_EQ(EventNames(eng::kAttributionSink).back(), "10_interstitials_watched");
}

TEST(OVDataManager, SwitchesConsentRevenueAndTimestamp) {
    eng::Clock::SetManual(eng::DateTime::FromCivil(2040, 6, 1, 12, 0, 0, 0, 120));
    GameFixture f;
    OVDataManager& ov = *OVManager::Instance->ovDataManager();
    EXPECT_TRUE(ov.GetSoundMusic());
    ov.ToggleSoundMusic();
    EXPECT_FALSE(ov.GetSoundMusic());
    EXPECT_EQ(eng::Prefs::Current().GetInt("SOUNDMUSIC1"), 0);
    EXPECT_TRUE(ov.GetGdprAds());
    // EN is what an unset language reads as; HasLanguage still tells that nobody has chosen one.
    EXPECT_EQ(ov.GetLanguage(), "EN");
    EXPECT_FALSE(ov.HasLanguage());

    ov.SetCobaltRevenue({{"interstitial", 0.25}, {"banner", 0.5}});
    EXPECT_EQ(ov.GetCobaltRevenue().at("banner"), 0.5);
    eng::Prefs::Current().SetString("COBALT_REVENUE1", "{broken");
    // Text that does not parse gives an empty map instead of an error.
    EXPECT_TRUE(ov.GetCobaltRevenue().empty());

    // Past 2038 the seconds no longer fit 32 bits: they are kept whole, in the store as well.
    const int64_t expected = eng::Clock::UnixTimeMilliseconds() / 1000;
    EXPECT_GT(expected, INT32_MAX);
    EXPECT_EQ(OVDataManager::GetTimestamp(), expected);
    EXPECT_EQ(eng::Prefs::Current().GetInt64("TIMESTAMP1"), expected);
    eng::Clock::Advance(100);
    EXPECT_EQ(ov.GetDiffTimestamp(), 100);
    eng::Clock::UseSystemClock();
}

// A first launch before 2038 stores the time in the 32-bit form older readers know; the difference
// read after 2038 is still the time that passed.
TEST(OVDataManager, TimestampDifferenceAcrossTheYear2038) {
    eng::Clock::SetManual(eng::DateTime::FromCivil(2037, 12, 31, 0, 0, 0, 0, 0));
    GameFixture f;
    OVDataManager& ov = *OVManager::Instance->ovDataManager();
    const int64_t first = eng::Clock::UnixTimeMilliseconds() / 1000;
    const auto stored = eng::Prefs::Current().Find("TIMESTAMP1");
    ASSERT_TRUE(stored);
    // The time still fits 32 bits here, so it is stored as a plain Int.
    EXPECT_EQ(stored->Kind(), eng::PrefKind::Int);
    EXPECT_EQ(eng::Prefs::Current().GetInt("TIMESTAMP1"), first);
    // 730 days lead to the end of 2039, past the 32-bit limit of January 2038, so a small stored
    // value is subtracted from a large current one.
    eng::Clock::Advance(2 * 365 * 86400.0);
    EXPECT_EQ(ov.GetDiffTimestamp(), 2 * 365 * 86400);
    eng::Clock::UseSystemClock();
}

// Counters stop at the largest 32-bit integer; they never wrap negative.
TEST(OVDataManager, CountersSaturateInsteadOfWrapping) {
    GameFixture f;
    OVDataManager& ov = *OVManager::Instance->ovDataManager();
    DataManager& dm = *OVBehaviour::DATAMANAGER;
    eng::PrefStore& store = eng::Prefs::Current();
    // Puts all the counters at the limit at once; the calls below then try to raise each of them,
    // with Restart standing for another launch.
    for (const char* key : {"INTERSTITIALS_NB1", "REWARDEDS_NB1", "LEVEL_PLAYED1", "LEVEL_WON1", "LEVEL1",
                            "OV_PLAYER_LAUNCH_COUNT", "OV_PLAYER_GAME_COUNT"})
        store.SetInt(key, INT32_MAX);
    ov.IncrementInterstitialsNb();
    ov.IncrementRewardedsNb();
    ov.IncrementLevelPlayed(true);
    EXPECT_EQ(dm.NextLevel(), INT32_MAX);
    OVManager::Instance->OnGameStarted(1);
    f.Restart();  // a launch
    for (const char* key : {"INTERSTITIALS_NB1", "REWARDEDS_NB1", "LEVEL_PLAYED1", "LEVEL_WON1", "LEVEL1",
                            "OV_PLAYER_LAUNCH_COUNT", "OV_PLAYER_GAME_COUNT"})
        EXPECT_EQ(store.GetInt(key), INT32_MAX) << key;
    // The last step up to the limit is still taken, and negative values count up normally.
    EXPECT_EQ(eng::CountUp(INT32_MAX - 1), INT32_MAX);
    EXPECT_EQ(eng::CountUp(-5), -4);
}

TEST(OVManager, FirstDayAndDayOneRetention) {
    eng::Clock::SetManual(eng::DateTime::FromCivil(2026, 12, 22, 23, 30, 0, 0, -60));  // 00:30 UTC on the 23rd
    GameFixture f;
    // The first day is kept as month/day/year in UTC, so the local evening of the 22nd is saved as
    // the 23rd.
    EXPECT_EQ(eng::Prefs::Current().GetString("OV_PLAYER_FIRST_DAY"), "12/23/2026");
    eng::Clock::Advance(86400);
    // A launch one day after the first marks day-one retention and sends its event.
    f.Restart();
    EXPECT_EQ(eng::Prefs::Current().GetInt("OV_PLAYER_RETENTION_D1"), 1);
    EXPECT_EQ(EventNames(eng::kAnalyticsSink), (std::vector<std::string>{"ov_retention_d1"}));
    f.Restart();
    // Another launch on the same day must not report the retention again.
    EXPECT_EQ(EventNames(eng::kAnalyticsSink).size(), 1u);
    eng::Clock::UseSystemClock();
}
