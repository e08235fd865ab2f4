// Eggs, nests and the incubator on the haven bag's grids: a hatch's draw, a nest regrowing over
// real time, and an egg incubating while the game is closed.
#include <set>

#include <gtest/gtest.h>

#include "game/core/resources_manager.h"
#include "game/egg/incubator.h"
#include "game/egg/incubator_ui.h"
#include "game/egg/monster_egg.h"
#include "game/egg/monster_egg_nest.h"
#include "game/grid/grid_manager.h"
#include "game/world/merge_grid_object_monster.h"
#include "grid/grid_fixture.h"
#include "physics/collider.h"
#include "realtime/offline_fixture.h"
#include "support/grid_test_access.h"
#include "ui/button.h"
#include "ui/slider.h"
#include "ui/text.h"

namespace menagerie::test {
namespace {

// The grid world with every family an egg hatches into (tiers 0 to 4), the egg itself, an egg
// rank table of C and A only, an egg template, and a haven bag of a 3 x 1 team (its first run
// seeds two monsters) and a 2 x 1 inventory, on a manual clock that the test moves while the game is closed.
struct EggWorld : GridWorld {
    MergeGrid* inventory = nullptr;
    MergeGrid* team = nullptr;
    // Open calls this last, once the grids and the grid manager exist, and again after CloseFor.
    // It may stay empty, as in the hatch test.
    std::function<void(eng::Scene&)> populate;

    EggWorld() {
        eng::Clock::SetManual(kMonday);
        for (MergeFamily f : MonsterEgg::possibleMonsterDrop) {
            const std::string family = ToString(f);
            // A family the grid world already provides is left alone here, since writing it again
            // would put a second entry for it in the list.
            if (datas->GetFamily(f, false)) continue;
            std::string tiers;
            for (int t = 0; t < 5; ++t) {
                const std::string name = family + "_" + std::to_string(t);
                files.Write("prefabs/t/" + name + ".prefab.json",
                            R"({"name": ")" + name + R"(", "components": [{"type": "MonsterBehaviour", "fields": {
                                "family": ")" +
                                family + R"(", "familyTier": )" + std::to_string(t) +
                                R"(, "_isWild": false, "canRoam": false, "maxHealth": 10}}]})");
                // The comma goes before each name except the first, which keeps the list valid
                // JSON once it is pasted into the family asset below.
                tiers += std::string(t ? ", " : "") + "\"prefabs/t/" + name + "\"";
            }
            files.Write("merge/families/" + family + ".asset.json",
                        R"({"type": "SO_MergeFamily_Monster", "fields": {"mergeFamilyType": ")" + family +
                            R"(", "_baseStat": "monster/stats/Stats", "_prefabBaseObject": "prefabs/t/MonsterObject",
                            "listSubFamilies": [{"index": 0, "startIndex": 0, "listPrefabTier": [)" +
                            tiers + "]}]}}");
            datas->listMergeFamillies.push_back(db->Load<SO_MergeFamily>("merge/families/" + family));
        }
        // Tiers 3 and 4 of the two grid-world families as well.
        for (const char* family : {"MonsterPompom", "MonsterFennominion"}) {
            const std::string name = std::string(family) + "_4";
            files.Write("prefabs/t/" + name + ".prefab.json",
                        R"({"name": ")" + name + R"(", "components": [{"type": "MonsterBehaviour", "fields": {
                            "family": ")" +
                            family + R"(", "familyTier": 4, "_isWild": false, "canRoam": false}}]})");
            SO_MergeFamily* fam = datas->GetFamily(*MergeFamilyFromName(family), true);
            // push_back appends, so this template lands at index 4 only if the list already holds
            // four entries, 0 to 3. The prefab's own familyTier has to agree with that position.
            fam->listSubFamilies[0].listPrefabTier.push_back(db->LoadTemplate<eng::GameObject>("prefabs/t/" + name));
        }
        files.Write("prefabs/t/Egg_0.prefab.json", R"({"name": "Egg_0"})");
        files.Write("merge/families/Egg.asset.json", R"({"type": "SO_MergeFamily", "fields": {
            "mergeFamilyType": "Egg", "_prefabBaseObject": "prefabs/t/Resource",
            "listSubFamilies": [{"index": 0, "startIndex": 0, "listPrefabTier": ["prefabs/t/Egg_0"]}]}})");
        datas->listMergeFamillies.push_back(db->Load<SO_MergeFamily>("merge/families/Egg"));
        // Link runs after the last family is added, so that it sees the egg family and the extra
        // tiers as well.
        datas->Link();
        // This is a different prefab from Egg_0. NestEgg carries the MonsterEgg component and is
        // handed to ResourcesManager, while Egg_0 is the tier 0 entry of the Egg family on the
        // grids.
        files.Write("prefabs/t/NestEgg.prefab.json", R"({"name": "NestEgg", "components": [{"type": "MonsterEgg"}]})");
        files.Write("ranks/Egg.asset.json", R"({"type": "SO_WeightedDropRank", "fields": {"dropTableMonsterRanks":
            {"weightedValueList": [{"weight": 1, "valueWeighted": "C"}, {"weight": 1, "valueWeighted": "A"}]}}})");
    }
    // The clock is global, so leaving it on manual would freeze time for whatever test runs next.
    ~EggWorld() { eng::Clock::UseSystemClock(); }

    void Open() {
        Restart();
        // The batch lives until Open returns, so the grids, the manager and populate's objects are
        // created and given their fields within one load.
        eng::Scene::LoadBatch batch(*scene);
        ManagerMonsterRank::Instance->tableRank_EggResult = db->Load<SO_WeightedDropRank>("ranks/Egg");
        auto& resources = scene->CreateObject("Resources").AddComponent<ResourcesManager>();
        resources.monsterEggPrefab = db->LoadTemplate<MonsterEgg>("prefabs/t/NestEgg");
        // Both grid pointers are set again on each opening, because CloseFor destroys the scene
        // they pointed into. A grid or object pointer that a test kept from before the close must
        // not be used afterwards.
        inventory = &MakeGrid({2, 1}, "Inventory");
        team = &MakeGrid({3, 1}, "Team");
        auto& manager = scene->CreateObject("GridManager").AddComponent<GridManager>();
        manager.gridInventoryInventory.Reset(inventory);
        GridTestAccess::gridMonsterTeam(manager).Reset(team);
        if (populate) populate(*scene);
    }
    void CloseFor(double seconds) {
        // Quit comes first, while the scene is still alive and the clock still shows the closing
        // time. If the clock moved before it, a time saved on quitting would already include the
        // absence, and the reopened game would find none.
        app->Quit();
        app.reset();
        scene.reset();
        eng::Clock::Advance(seconds);
        Open();
    }
    void Seconds(float s) {
        // Adding 0.5 before the cast rounds to the nearest frame: 599 s gives 35940.5, cut to
        // 35940 frames. The clock moves one frame's length after each frame, so real time keeps
        // pace with played time.
        for (int i = 0; i < static_cast<int>(s * 60.0f + 0.5f); ++i) {
            Frames(1);
            eng::Clock::Advance(1.0 / 60.0);
        }
    }
    int Count(MergeGrid& grid, MergeFamily family) const {
        int n = 0;
        // The comparison adds 1 or 0, so this counts objects of the family whatever their tier.
        for (MergeGridObject* o : grid.GetMergeGridObjects()) n += o->family() == family;
        return n;
    }
};

TEST(MonsterEgg, AHatchIsOneOfTheSevenFamiliesAtTierTwoToFourWithTheRankTablesStrength) {
    EggWorld w;
    w.Open();
    std::set<MergeFamily> families;
    std::set<int> tiers;
    // With 300 draws, missing one of a handful of families or tiers by chance is very unlikely, so
    // the set comparisons below can ask for exact equality.
    for (int i = 0; i < 300; ++i) {
        const EggMonsterResult r = MonsterEgg::GenerateRandomMonster();
        families.insert(r.familyMonster);
        tiers.insert(r.tierMonster);
        EXPECT_TRUE(r.rankMonster == EMonsterRank::C || r.rankMonster == EMonsterRank::A);
        EXPECT_GE(r.normalisedRankProgression, 0.0f);
        EXPECT_LE(r.normalisedRankProgression, 1.0f);
    }
    // Equality checks both directions: no family outside the drop list came up, and none on the
    // list was left out.
    EXPECT_EQ(families,
              std::set<MergeFamily>(MonsterEgg::possibleMonsterDrop.begin(), MonsterEgg::possibleMonsterDrop.end()));
    EXPECT_EQ(tiers, (std::set<int>{2, 3, 4}));

    // Rank A with progression 0.5 lies halfway through A's range of 2.2 to 2.6.
    MergeGridObjectMergeable_Monster* hatched =
        MonsterEgg::Hatch({MergeFamily::MonsterKitteno, 3, EMonsterRank::A, 0.5f});
    ASSERT_NE(hatched, nullptr);
    MonsterBehaviour* monster = MonsterOfGridObject(hatched);
    ASSERT_NE(monster, nullptr);
    EXPECT_EQ(monster->family, MergeFamily::MonsterKitteno);
    EXPECT_EQ(monster->familyTier, 3);
    EXPECT_NEAR(monster->StatHandler().baseStatMultiplier(), 2.4f, 1e-4f);
}

struct NestWorld : EggWorld {
    MonsterEggNest* nest = nullptr;
    eng::Collider* trigger = nullptr;
    NestWorld() {
        // Since this runs on each opening, nest and trigger point at the current scene's objects.
        // The ID stays "N", which ties the reopened nest to the state saved by the one before it.
        populate = [this](eng::Scene& s) {
            eng::GameObject& g = s.CreateObject("Nest");
            auto& sphere = g.AddComponent<eng::SphereCollider>();
            sphere.isTrigger = true;
            trigger = &sphere;
            nest = &g.AddComponent<MonsterEggNest>();
            nest->ID = "N";
            nest->respawnDelay = 600.0f;
            nest->myCollider.Reset(&sphere);
        };
    }
};

TEST(MonsterEggNest, AFreshNestHasItsEggAtOnceAndATakenOneRegrowsWhileTheGameIsClosed) {
    NestWorld w;
    w.Open();
    // The egg is looked for after one frame, not straight after Open.
    w.Frames(1);
    ASSERT_TRUE(w.nest->currentEgg) << "a first load ever counts no time, and the timer starts at 0";
    EXPECT_TRUE(w.trigger->enabled());
    ASSERT_TRUE(w.nest->CollectEgg());
    // The trigger follows the egg: it is off while the nest is empty and on again when there is
    // something to collect.
    EXPECT_FALSE(w.trigger->enabled());
    EXPECT_EQ(w.Count(*w.inventory, MergeFamily::Egg), 1);
    w.Frames(2);

    w.CloseFor(500.0);
    w.Frames(1);
    EXPECT_FALSE(w.nest->currentEgg);
    // The nest's timer counts down: 600 s less 500 s away leaves 100 s. The tolerance of 0.5 s
    // covers the few frames played around the close.
    EXPECT_NEAR(w.nest->elementTimer(), 100.0f, 0.5f);
    EXPECT_EQ(w.Count(*w.inventory, MergeFamily::Egg), 1) << "the egg taken is on the grid, once";

    w.CloseFor(200.0);
    w.Frames(1);
    EXPECT_TRUE(w.nest->currentEgg);
    // The 200 s away exceed the 100 s that were left, and the surplus is dropped: the timer reads
    // 0, not -100.
    EXPECT_FLOAT_EQ(w.nest->elementTimer(), 0.0f);
}

TEST(MonsterEggNest, AFullInventoryLeavesTheEggInTheNest) {
    NestWorld w;
    w.Open();
    // The inventory is 2 x 1, so two crystals take both cells and leave no room for the egg.
    w.inventory->Add(MergeFamily::Crystal, 0);
    w.inventory->Add(MergeFamily::Crystal, 0);
    w.Frames(1);
    // A refused collection must change nothing. If the nest gave up its egg before finding a free
    // cell, the player would lose it, so egg, trigger and grid are each checked below.
    EXPECT_FALSE(w.nest->CollectEgg());
    EXPECT_TRUE(w.nest->currentEgg);
    EXPECT_TRUE(w.trigger->enabled());
    EXPECT_EQ(w.Count(*w.inventory, MergeFamily::Egg), 0);
}

struct IncubatorWorld : EggWorld {
    Incubator* incubator = nullptr;
    IncubatorUI* ui = nullptr;
    IncubatorWorld() {
        populate = [this](eng::Scene& s) {
            eng::GameObject& g = s.CreateObject("Incubator");
            incubator = &g.AddComponent<Incubator>();
            incubator->ID = "I";
            incubator->maxTimeInSeconds = 3600.0f;
            // The panel is created as a child of the incubator, and no field of the incubator is
            // set to point at it.
            eng::GameObject& panel = s.CreateObject("Panel", &g.transform());
            ui = &panel.AddComponent<IncubatorUI>();
            ui->collectButton.Reset(&s.CreateObject("Collect", &panel.transform()).AddComponent<eng::Button>());
            ui->slider.Reset(&s.CreateObject("Slider", &panel.transform()).AddComponent<eng::Slider>());
            ui->sliderTimerText.Reset(&s.CreateObject("Time", &panel.transform()).AddComponent<eng::Text>());
            panel.SetActive(false);
        };
    }
    // activeSelf reads the button's own flag, so the answer does not depend on whether the panel
    // around it is open.
    bool CollectShown() const { return ui->collectButton->gameObject().activeSelf(); }
};

TEST(Incubator, TakesTheFirstEggFromTheGridsAndNothingWithoutOne) {
    IncubatorWorld w;
    w.Open();
    w.Frames(1);
    w.incubator->AddEggToIncubator();
    EXPECT_FALSE(w.incubator->haveEggInIncubation());
    w.inventory->Add(MergeFamily::Egg, 0);
    w.Frames(1);
    w.incubator->AddEggToIncubator();
    EXPECT_TRUE(w.incubator->haveEggInIncubation());
    // No incubation time has been counted yet, so the full 3600 s remain.
    EXPECT_FLOAT_EQ(w.incubator->GetTimeLeftBeforeHast(), 3600.0f);
    // The grid gets a frame to let go of the egg before it is counted.
    w.Frames(1);
    EXPECT_EQ(w.Count(*w.inventory, MergeFamily::Egg), 0);
    // The flag is in the store although the game has not quit, so a run that ends abruptly still
    // knows about the egg.
    EXPECT_EQ(w.store->GetInt("I_HAVE_EGG_IN_INCUBATION1", 0), 1);
}

TEST(Incubator, AnEggIncubatesWhileTheGameIsClosedAndHatchesOntoTheTeamOnceItsTimeIsComplete) {
    IncubatorWorld w;
    // 1000 s done, then closed for 2000 s.
    w.store->SetInt("I_HAVE_EGG_IN_INCUBATION1", 1);
    // Unlike the nest's timer, this one counts up: it holds the seconds already done, 1000 + 2000
    // = 3000 of 3600 after loading.
    w.store->SetFloat("OFFLINE_ELEMENT_TIMER_I1", 1000.0f);
    // The time is saved as a JSON string, hence the quotes added around it.
    w.store->SetString("OFFLINE_TIMEI1", '"' + eng::Clock::Now().AddSeconds(-2000.0).ToIso8601() + '"');
    w.Open();
    w.incubator->OpenIncubatorUI();
    EXPECT_FLOAT_EQ(w.incubator->GetTimeLeftBeforeHast(), 600.0f);
    EXPECT_EQ(w.ui->sliderTimerText->text(), "0h10m0s");
    EXPECT_FLOAT_EQ(w.ui->slider->value(), 3000.0f / 3600.0f);
    EXPECT_FALSE(w.CollectShown());
    EXPECT_FALSE(w.incubator->CollectMonster()) << "not before its time";

    // Playing 599 of the remaining 600 s and then 2 s more stays a second clear of the finish on
    // both sides, so small rounding errors in summed frame times cannot decide the result.
    w.Seconds(599.0f);
    EXPECT_FALSE(w.CollectShown()) << "never while time remains";
    w.Seconds(2.0f);
    EXPECT_TRUE(w.incubator->IsFinish());
    EXPECT_TRUE(w.CollectShown());
    // About 3601 s have been counted by now, and the extra second is cut off.
    EXPECT_FLOAT_EQ(w.incubator->elementTimer(), 3600.0f) << "kept at the incubation length";

    const size_t before = w.team->GetMergeGridObjects().size();
    ASSERT_TRUE(w.incubator->CollectMonster());
    w.Frames(1);
    EXPECT_EQ(w.team->GetMergeGridObjects().size(), before + 1);
    // The two seeded monsters take the first two cells of the 3 x 1 team, so the hatched one is
    // expected in the third, column 2.
    MonsterBehaviour* hatched = MonsterAt(*w.team, 2, 0);
    ASSERT_NE(hatched, nullptr);
    EXPECT_GE(hatched->familyTier, 2);
    EXPECT_FALSE(w.incubator->haveEggInIncubation());
    // Collecting clears the timer along with the egg flag. Otherwise the next egg would start out
    // already finished.
    EXPECT_FLOAT_EQ(w.incubator->elementTimer(), 0.0f);
}

TEST(Incubator, AReadyMonsterWaitsWhileBothGridsAreFull) {
    IncubatorWorld w;
    w.store->SetInt("I_HAVE_EGG_IN_INCUBATION1", 1);
    // A saved timer equal to the full length means the egg is ready on load, and saving the
    // current time adds no absence.
    w.store->SetFloat("OFFLINE_ELEMENT_TIMER_I1", 3600.0f);
    w.store->SetString("OFFLINE_TIMEI1", '"' + eng::Clock::Now().ToIso8601() + '"');
    w.Open();
    w.Frames(1);
    // One crystal fills the team's last cell next to the two seeded monsters, and two fill the
    // inventory, so the monster has nowhere to go.
    w.team->Add(MergeFamily::Crystal, 0);
    w.inventory->Add(MergeFamily::Crystal, 0);
    w.inventory->Add(MergeFamily::Crystal, 0);
    w.Frames(1);
    EXPECT_FALSE(w.incubator->CollectMonster());
    // The egg stays finished and in place after the refusal, so collecting can be tried again once
    // a cell is free.
    EXPECT_TRUE(w.incubator->haveEggInIncubation());
    EXPECT_TRUE(w.incubator->IsFinish());
}

TEST(IncubatorUI, TheTimeLeftReadsInHoursMinutesAndSecondsAndZeroKeepsTheLastText) {
    IncubatorWorld w;
    w.Open();
    const std::pair<float, const char*> cases[] = {
        {3725.0f, "1h2m5s"}, {600.0f, "0h10m0s"}, {59.9f, "0h0m59s"}, {0.0f, "0h0m59s"}, {-3.0f, "0h0m59s"}};
    // The order of the cases matters. 3725 s is 3600 + 2 x 60 + 5, and 59.9 s is cut to 59, not
    // rounded to 60. The cases of 0 and -3 s then expect the text that 59.9 left behind.
    for (const auto& [seconds, text] : cases) {
        w.ui->SetSliderTimerText(seconds);
        EXPECT_EQ(w.ui->sliderTimerText->text(), text) << seconds;
    }
}

}  // namespace
}  // namespace menagerie::test
