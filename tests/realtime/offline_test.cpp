// Offline elements and the crystal generator: what a player finds on opening the game after
// some real time, with the clock moved back, and with a damaged save.
#include <cmath>

#include <gtest/gtest.h>

#include "app/assets_tool.h"
#include "assets/resources.h"
#include "assets/type_registry.h"
#include "camera/camera.h"
#include "core/log.h"
#include "core/screen.h"
#include "game/offline/crystals_generator.h"
#include "game/offline/crystals_generator_ui.h"
#include "game/offline/generator_crystal_drop.h"
#include "game/offline/offline_time_manager.h"
#include "input/input.h"
#include "input/input_source.h"
#include "physics/collider.h"
#include "physics/layers.h"
#include "realtime/offline_fixture.h"
#include "scene/game_object.h"
#include "support/temp_folder.h"
#include "ui/image.h"
#include "ui/text.h"

namespace menagerie::test {
namespace {

// Writes saves straight into an in-memory pref store, opens a scene over them on a manual clock,
// and checks what the time away has paid. GeneratorWorld supplies the generator through populate,
// and Saved has to come before Open, because the save is read while the scene loads. Frames and
// Seconds then play on, while CloseFor quits, moves the clock and reopens on the same store. Store
// and clock carry over between runs but scene objects do not, so pointers into the scene are set
// again on each opening. The last tests add taps on generators through camera and physics, and the
// manager that measures time away for the whole app.
constexpr const char* kId = "G";
// The keys contain the generator's ID, G, and must match what the generator reads. With a wrong
// key Saved would have no effect, and the generator would start as a brand new one.
constexpr const char* kTimerKey = "OFFLINE_ELEMENT_TIMER_G1";
constexpr const char* kStorageKey = "CRYSTALS_GENERATOR_STORAGE_G1";
constexpr const char* kTimeKey = "OFFLINE_TIMEG1";

// A generator of one crystal every 10 s and room for 10, as designers would place it.
struct GeneratorWorld : OfflineWorld {
    CrystalsGenerator* generator = nullptr;
    GeneratorWorld() {
        // The fields are set inside Open's load batch, and the same ID on each reopening lets the
        // new generator pick up the state of the old one.
        populate = [this](eng::Scene& s) {
            generator = &s.CreateObject("Generator").AddComponent<CrystalsGenerator>();
            generator->ID = kId;
            generator->generateDelay = 10.0f;
            generator->maxCrystalsInStorage = 10;
        };
    }
    // What an earlier run left: `timer` seconds to the next crystal and `storage` crystals,
    // saved `secondsAgo` before now.
    void Saved(float timer, int storage, double secondsAgo) {
        store->SetFloat(kTimerKey, timer);
        store->SetInt(kStorageKey, storage);
        store->SetString(kTimeKey, '"' + eng::Clock::Now().AddSeconds(-secondsAgo).ToIso8601() + '"');
    }
    // The default of -1 tells a key that was never written from a stored count of 0.
    int StoredCrystals() const { return store->GetInt(kStorageKey, -1); }
};

TEST(CrystalsGenerator, CatchesUpWithTheTimeTheGameWasClosed) {
    struct Case {
        const char* name;
        float timer;
        int storage;
        double away;
        int storageAfter;
        float timerAfter;
    };
    // In the first case the timer runs out after 3 s and again at 13 and 23 s, which makes 3
    // crystals; 2 s of the next period have passed, so 8 remain. In the third, crystals at 3 and
    // 13 s fill the storage and the 2 s left over are dropped, so the timer reads 10, not 8. The
    // last absence, 3.0e9 s, is more than a signed 32-bit integer can hold.
    const Case cases[] = {
        {"two crystals and the next one under way", 3.0f, 0, 25.0, 3, 8.0f},
        {"a day fills the storage and stops the timer at a full period", 3.0f, 0, 86400.0, 10, 10.0f},
        {"the last crystal of the room sets the timer to a full period", 3.0f, 8, 15.0, 10, 10.0f},
        {"not enough time for a crystal", 3.0f, 4, 2.0, 4, 1.0f},
        {"the timer running out exactly makes the crystal", 3.0f, 0, 3.0, 1, 10.0f},
        {"a full storage does not move its timer", 4.0f, 10, 600.0, 10, 4.0f},
        {"a century away fills the storage, never overflows", 3.0f, 0, 3.0e9, 10, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GeneratorWorld w;
        w.Saved(c.timer, c.storage, c.away);
        w.Open();
        // No frame has run yet, so the catching up must be complete when Open returns.
        EXPECT_EQ(w.generator->crystalsInStorage(), c.storageAfter);
        EXPECT_NEAR(w.generator->elementTimer(), c.timerAfter, 1e-3f);
    }
}

TEST(CrystalsGenerator, ABrandNewGeneratorWaitsAFullPeriodAndStoresEachCrystalAtOnce) {
    GeneratorWorld w;
    w.Open();
    EXPECT_EQ(w.generator->crystalsInStorage(), 0);
    EXPECT_FLOAT_EQ(w.generator->elementTimer(), 10.0f);
    // 9.9 s is 594 frames and the next 0.2 s adds 12. The period of 600 frames ends well between
    // the two checks, so rounding in the summed frame times cannot move the crystal across one of
    // them.
    w.Seconds(9.9f);
    EXPECT_EQ(w.generator->crystalsInStorage(), 0);
    w.Seconds(0.2f);
    EXPECT_EQ(w.generator->crystalsInStorage(), 1);
    // Written in the same frame, so a run that ends without quitting keeps it.
    EXPECT_EQ(w.StoredCrystals(), 1);
}

TEST(CrystalsGenerator, ThePanelShowsTheCountAndTheNextCrystalAndReadsFullAtTheLimit) {
    struct Case {
        float timer;
        int storage;
        const char* text;
        float fill;
    };
    // With 5 of 10 s left the bar stands at half. In the second case a timer of 6 s would give a
    // partly filled bar, so the expected 1.0 shows that a full storage overrides the timer.
    for (const Case& c : {Case{5.0f, 3, "3 / 10", 0.5f}, Case{6.0f, 10, "10 / 10", 1.0f}}) {
        SCOPED_TRACE(c.text);
        GeneratorWorld w;
        eng::Image* bar = nullptr;
        eng::Text* label = nullptr;
        // The base populate is copied before it is replaced. The new one calls the copy first,
        // because it needs w.generator as the panel's parent; calling w.populate there instead
        // would recurse without end.
        const auto generator = w.populate;
        w.populate = [&](eng::Scene& s) {
            generator(s);
            eng::GameObject& panel = s.CreateObject("Panel", &w.generator->transform());
            auto& ui = panel.AddComponent<CrystalsGeneratorUI>();
            bar = &s.CreateObject("Bar", &panel.transform()).AddComponent<eng::Image>();
            label = &s.CreateObject("Amount", &panel.transform()).AddComponent<eng::Text>();
            ui.fillBar.Reset(bar);
            ui.textMesh.Reset(label);
            w.generator->crystalsGeneratorUI.Reset(&ui);
        };
        w.Saved(c.timer, c.storage, 0.0);
        w.Open();
        w.Frames(1);
        EXPECT_EQ(label->text(), c.text);
        // One played frame moves the bar by 1/600, about 0.002, well within the tolerance.
        EXPECT_NEAR(bar->fillAmount(), c.fill, 0.01f);
    }
}

TEST(CrystalsGenerator, TheTimeInTheBackgroundIsCaughtUpOnComingBack) {
    GeneratorWorld w;
    w.Saved(3.0f, 0, 0.0);
    w.Open();
    // The scene survives here, unlike in CloseFor, so the same generator object must catch up on
    // Resume. The 25 s give the same 3 crystals and 8 s as after a real close.
    w.app->Pause();
    eng::Clock::Advance(25.0);
    w.app->Resume();
    EXPECT_EQ(w.generator->crystalsInStorage(), 3);
    EXPECT_NEAR(w.generator->elementTimer(), 8.0f, 1e-3f);
}

TEST(CrystalsGenerator, AFullStorageStandsStillWhileTheGameRuns) {
    GeneratorWorld w;
    w.Saved(6.0f, 10, 0.0);
    w.Open();
    // 30 s would be three whole periods, yet neither count nor timer may move while there is no
    // room.
    w.Seconds(30.0f);
    EXPECT_EQ(w.generator->crystalsInStorage(), 10);
    EXPECT_FLOAT_EQ(w.generator->elementTimer(), 6.0f);
}

TEST(CrystalsGenerator, AClockMovedBackNeitherRunsTheTimerBackwardsNorPaysTheSameTimeTwice) {
    GeneratorWorld w;
    w.Saved(3.0f, 0, 0.0);
    w.Open();
    w.CloseFor(-86400.0);  // the device's clock set back a day
    EXPECT_EQ(w.generator->crystalsInStorage(), 0);
    EXPECT_NEAR(w.generator->elementTimer(), 3.0f, 1e-3f) << "no time at all, not minus a day";
    // This second is played while the clock is a day behind, and it brings the timer from 3 s down
    // to 2.
    w.Seconds(1.0f);
    // The clock put right again 25 s after the first close: of those, 1 s was played (paid by
    // the frames) and 24 s were away; the day the clock spent behind pays nothing.
    w.CloseFor(86400.0 + 25.0 - 1.0);
    // From 2 s left, the 24 s away make crystals at 2, 12 and 22 s and run 2 s into the next
    // period, leaving 8. Had the day been paid as well, the storage would be full at 10.
    EXPECT_EQ(w.generator->crystalsInStorage(), 3);
    EXPECT_NEAR(w.generator->elementTimer(), 8.0f, 0.1f);
}

TEST(CrystalsGenerator, DamagedSavesAreBroughtToTheNearestSoundValueWithOneWarning) {
    struct Case {
        const char* name;
        float timer;
        int storage;
        int storageAfter;
        float timerAfter;
    };
    // A timer of -5 counts as one that has run out, so it makes a crystal and restarts at 10 s. A
    // timer that is too long is cut to the period and makes none.
    const Case cases[] = {
        {"a negative timer", -5.0f, 0, 1, 10.0f},
        {"a timer far beyond its period", 1.0e9f, 0, 0, 10.0f},
        {"a storage above its limit", 5.0f, 50, 10, 5.0f},
        {"a negative storage", 5.0f, -3, 0, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GeneratorWorld w;
        // Zero seconds away means that whatever changes on load comes from the repair and not from
        // catching up.
        w.Saved(c.timer, c.storage, 0.0);
        // The capture has to exist before Open, because the warning is logged during loading.
        eng::LogCapture log;
        w.Open();
        EXPECT_EQ(w.generator->crystalsInStorage(), c.storageAfter);
        EXPECT_NEAR(w.generator->elementTimer(), c.timerAfter, 1e-3f);
        EXPECT_EQ(log.Count("Generator : the stored"), 1);
    }
}

TEST(CrystalsGenerator, ASavedTimeThatDoesNotReadOrLiesAheadCountsAsNowWithOneWarning) {
    // The texts are, in turn, a string that is no date, a JSON number instead of a string, and two
    // valid dates ahead of the test clock, which stands in March 2030.
    for (const char* text : {"\"next tuesday\"", "12", "\"2031-03-04T09:00:00+01:00\"", "\"2099-01-01T00:00:00Z\""}) {
        SCOPED_TRACE(text);
        GeneratorWorld w;
        w.Saved(3.0f, 2, 0.0);
        // This replaces the good time that Saved has just written, while timer and storage stay
        // valid.
        w.store->SetString(kTimeKey, text);
        eng::LogCapture log;
        w.Open();
        EXPECT_EQ(w.generator->crystalsInStorage(), 2);
        EXPECT_NEAR(w.generator->elementTimer(), 3.0f, 1e-3f);
        EXPECT_EQ(OfflineTestAccess::lastElapsed(*w.generator), 0);
        EXPECT_EQ(log.Count("OFFLINE_TIMEG1"), 1);
    }
}

TEST(CrystalsGenerator, ADamagedSavedTimeFarAheadIsNotKeptSoTheNextCloseCountsAgain) {
    GeneratorWorld w;
    w.Saved(3.0f, 0, 0.0);
    // If this date were kept as the latest time seen, later closes would lie before it and pay
    // nothing. The 25 s that follow must give the usual 3 crystals.
    w.store->SetString(kTimeKey, "\"2099-01-01T00:00:00Z\"");
    w.Open();
    w.CloseFor(25.0);
    EXPECT_EQ(w.generator->crystalsInStorage(), 3);
}

TEST(CrystalsGenerator, ATapReleasesOnlyTheGeneratorItHits) {
    TempAssets files{"tap"};
    files.Write("prefabs/Crystal.prefab.json", R"({"name": "Crystal", "components": [
        {"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 0.6}},
        {"type": "GeneratorCrystalDrop", "fields": {"mergeFamily": "Crystal", "tier": 0}}]})");
    eng::TypeRegistry types;
    RegisterAppTypes(types);
    eng::AssetDatabase db(types, files.root);
    eng::Screen::width = 540;
    eng::Screen::height = 960;
    auto input = std::make_shared<eng::ScriptInputSource>();
    eng::Input::SetSource(input);
    const int layer = eng::PhysicsLayers::NameToLayer("Interactable");
    ASSERT_GE(layer, 0);
    // Declared after the asset database, the world is destroyed before it, so the scene is gone
    // before the templates it was built from.
    OfflineWorld w;
    CrystalsGenerator* left = nullptr;
    CrystalsGenerator* right = nullptr;
    w.populate = [&](eng::Scene& s) {
        eng::GameObject& cam = s.CreateObject("Main Camera");
        cam.tag = "MainCamera";
        cam.AddComponent<eng::Camera>();
        cam.transform().SetPosition({0.0f, 8.0f, -8.0f});
        cam.transform().LookAt({0.0f, 0.0f, 0.0f});
        const auto place = [&](const char* name, float x, bool generator) -> CrystalsGenerator* {
            eng::GameObject& g = s.CreateObject(name);
            g.layer = layer;
            g.transform().SetPosition({x, 0.0f, 0.0f});
            // Boxes 1.5 wide with centres 3 apart do not overlap: the right one spans x from 2.25
            // to 3.75. A tap aimed at height 0.5 lies inside its box, which reaches up to 0.75.
            g.AddComponent<eng::BoxCollider>().size = eng::vec3(1.5f);
            if (!generator) return nullptr;
            auto& c = g.AddComponent<CrystalsGenerator>();
            c.ID = name;
            // With 30 s saved on the timer and about half a second played, no new crystal appears
            // to disturb the counts.
            c.generateDelay = 60.0f;
            c.delayBetweenDrop = 0.0f;
            c.crystalDropPrefab = db.LoadTemplate<ResourceDrop>("prefabs/Crystal");
            return &c;
        };
        left = place("Left", -3.0f, true);
        right = place("Right", 3.0f, true);
        place("Rock", 0.0f, false);  // on the same layer, no generator
    };
    // Saved knows just the one ID, so the three keys are built by hand for both generators.
    for (const char* id : {"Left", "Right"}) {
        w.store->SetInt(std::string("CRYSTALS_GENERATOR_STORAGE_") + id + "1", 4);
        w.store->SetFloat(std::string("OFFLINE_ELEMENT_TIMER_") + id + "1", 30.0f);
        w.store->SetString(std::string("OFFLINE_TIME") + id + "1", '"' + eng::Clock::Now().ToIso8601() + '"');
    }
    w.Open();
    // Sampling needs the app, which Open creates. The connection is declared after the world and
    // so ends before the app does.
    eng::ScopedConnection sampling = eng::Input::SampleEveryFrame(*w.app);
    w.Frames(2);
    const auto tapAt = [&](const eng::vec3& world) {
        // The tap goes through the main camera from world to screen position, and the ten frames
        // after it leave time for the hit and for the crystals to be released.
        const eng::vec3 p = eng::Camera::main()->WorldToScreenPoint(world);
        input->Tap({p.x, p.y});
        w.Frames(10);
    };
    tapAt({0.0f, 0.5f, 0.0f});
    EXPECT_EQ(left->crystalsInStorage() + right->crystalsInStorage(), 8) << "the rock is no generator";
    tapAt({3.0f, 0.5f, 0.0f});
    EXPECT_EQ(right->crystalsInStorage(), 0);
    EXPECT_EQ(right->crystalsReleased(), 4);
    EXPECT_EQ(left->crystalsInStorage(), 4) << "the other generator keeps its crystals";
    // Releasing empties the storage in memory, but the saved count still includes crystals that
    // lie on the ground.
    EXPECT_EQ(w.store->GetInt("CRYSTALS_GENERATOR_STORAGE_Right1", -1), 4) << "on the ground, not picked up";
    tapAt({3.0f, 0.5f, 0.0f});
    EXPECT_EQ(right->crystalsReleased(), 4) << "an empty storage releases nothing";
    // The input source is global, so the scripted one must not stay in place for later tests.
    eng::Input::Reset();
}

TEST(OfflineTimeManager, CountsTheTimeSinceTheAppWasLastLeftAndKeepsOneInstance) {
    OfflineWorld w;
    OfflineTimeManager* first = nullptr;
    w.populate = [&](eng::Scene& s) {
        first = &s.CreateObject("OfflineTimeManager").AddComponent<OfflineTimeManager>();
        // A second manager in the same scene must not take over Instance from the first.
        s.CreateObject("Second").AddComponent<OfflineTimeManager>();
    };
    w.Open();
    w.Frames(1);
    EXPECT_EQ(OfflineTimeManager::Instance, first);
    EXPECT_EQ(first->timeElapsedOffline(), 0);
    w.CloseFor(3600.0);
    w.Frames(1);
    // Reopening built a new manager, so this goes through Instance. The frames played before
    // quitting do not count, since the time runs from the moment the app was left.
    EXPECT_EQ(OfflineTimeManager::Instance->timeElapsedOffline(), 3600);
    w.CloseFor(-7200.0);
    // A clock set back two hours gives no time away, not a negative amount.
    EXPECT_EQ(OfflineTimeManager::Instance->timeElapsedOffline(), 0);
}

}  // namespace
}  // namespace menagerie::test
