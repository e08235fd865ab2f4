// Grids with monsters on them: a throwaway assets folder with two monster families (their tier
// visuals carry a MonsterBehaviour), a crystal resource, a rank manager whose ranks run from
// F [0.8, 1.0] to SSS [3.5, 4.0], and a store that survives restarts.
#pragma once
#include <memory>
#include <string>

#include "app/app.h"
#include "app/assets_tool.h"
#include "assets/resources.h"
#include "assets/type_registry.h"
#include "core/log.h"
#include "core/random.h"
#include "core/time.h"
#include "game/core/data_manager.h"
#include "game/merge/merge_family.h"
#include "game/merge/merge_grid.h"
#include "game/merge/merge_grid_object.h"
#include "game/merge/merge_grid_slot.h"
#include "game/monster/monster_rank.h"
#include "game/world/monster_behaviour.h"
#include "prefs/pref_store.h"
#include "scene/scene.h"
#include "support/merge_test_access.h"
#include "support/temp_folder.h"

namespace menagerie::test {

// Gives null when the grid has no slot at x, y, so tests can assert on the result before using it.
inline MonsterBehaviour* MonsterAt(MergeGrid& grid, int x, int y) {
    MergeGridSlot* slot = grid.GetSlot(x, y, false);
    return slot ? MonsterOfGridObject(slot->gridObject()) : nullptr;
}

// The constructor writes the asset files, loads the families from them, installs datas as the
// shared instance and then starts the scene. What is declared above scene is kept by Restart, so a
// test can save in one run and load in the next. Grids and monsters belong to the scene and have
// to be made again after a Restart.
struct GridWorld {
    TempAssets files{"grids"};
    eng::TypeRegistry types;
    std::unique_ptr<eng::AssetDatabase> db;
    std::unique_ptr<eng::PrefStore> store = eng::PrefStore::OpenInMemory();
    eng::Prefs::Scope prefsScope{*store};
    std::shared_ptr<SO_MergeDatas> datas = std::make_shared<SO_MergeDatas>();
    std::unique_ptr<eng::Scene> scene;
    std::unique_ptr<eng::App> app;

    GridWorld() {
        // Types are registered before the first load, since the asset files name their components
        // and objects by type.
        RegisterAppTypes(types);
        files.Write("monster/stats/Stats.asset.json", R"({"type": "SO_BaseStatsMonster", "fields": {
            "listMultiplierPerTierPerSubFamilly": [1, 2], "baseAttackMultiplier": 1, "baseDamageOnContact": 2}})");
        files.Write("prefabs/t/GridObject.prefab.json", GridObject(GridObjectType()));
        files.Write("prefabs/t/MonsterObject.prefab.json", GridObject("MergeGridObjectMergeable_Monster"));
        files.Write("prefabs/t/Resource.prefab.json", GridObject("MergeGridObjectMergeable_Resource"));
        // Writes four tier visuals, 0 to 3, and one family asset for each monster family.
        for (const char* family : {"MonsterPompom", "MonsterFennominion"}) {
            std::string tiers;
            for (int t = 0; t < 4; ++t) {
                const std::string name = std::string(family) + "_" + std::to_string(t);
                // The component's family and familyTier repeat what the file name says. For
                // MonsterPompom at t = 2 the file is MonsterPompom_2 with familyTier 2.
                files.Write("prefabs/t/" + name + ".prefab.json",
                            R"({"name": ")" + name + R"(", "components": [{"type": "MonsterBehaviour", "fields": {
                                "family": ")" +
                                family + R"(", "familyTier": )" + std::to_string(t) +
                                R"(, "_isWild": false, "canRoam": false, "maxHealth": 10}}]})");
                // Collects the quoted paths for the JSON list below. The comma goes in front of an
                // entry from t = 1 on, so the list has no leading or trailing comma.
                tiers += std::string(t ? ", " : "") + "\"prefabs/t/" + name + "\"";
            }
            // Tier 1 of a form takes a crystal of tier 0 as partner too.
            files.Write(std::string("merge/families/") + family + ".asset.json",
                        R"({"type": "SO_MergeFamily_Monster", "fields": {"mergeFamilyType": ")" + std::string(family) +
                            R"(", "_baseStat": "monster/stats/Stats", "_prefabBaseObject": "prefabs/t/MonsterObject",
                            "listAdditionalFamiliesYouCanMergeWith": [{"family": "Crystal"}],
                            "listSubFamilies": [{"index": 0, "startIndex": 0, "listPrefabTier": [)" +
                            tiers + "]}]}}");
        }
        files.Write("prefabs/t/Crystal_0.prefab.json", R"({"name": "Crystal_0"})");
        files.Write("prefabs/t/Crystal_1.prefab.json", R"({"name": "Crystal_1"})");
        // Crystal has two tiers and is a plain SO_MergeFamily without stats, and its visuals have
        // no components.
        files.Write("merge/families/Crystal.asset.json", R"({"type": "SO_MergeFamily", "fields": {
            "mergeFamilyType": "Crystal", "_prefabBaseObject": "prefabs/t/Resource",
            "listSubFamilies": [{"index": 0, "startIndex": 0, "listPrefabTier": ["prefabs/t/Crystal_0", "prefabs/t/Crystal_1"]}]}})");
        db = std::make_unique<eng::AssetDatabase>(types, files.root);
        for (const char* family : {"MonsterPompom", "MonsterFennominion", "Crystal"})
            datas->listMergeFamillies.push_back(db->Load<SO_MergeFamily>(std::string("merge/families/") + family));
        datas->prefabBaseGridObject = db->LoadTemplate<MergeGridObject>("prefabs/t/GridObject");
        // Runs after the families and the base prefab are in place. The instance is set before
        // StartScene, so it is already there when the first component is created.
        datas->Link();
        SO_MergeDatas::SetInstance(datas);
        StartScene();
    }
    ~GridWorld() {
        // The scene goes before the shared instance is cleared, so components can still reach the
        // merge data while they are destroyed.
        app.reset();
        scene.reset();
        SO_MergeDatas::SetInstance(nullptr);
    }
    static const char* GridObjectType() { return "MergeGridObjectMergeable"; }
    // Builds the template shared by the grid object kinds: the root carries the given component,
    // and _visualTransform names the child "Visual", so the two strings must stay the same.
    static std::string GridObject(const std::string& component) {
        return R"({"name": "GridObject", "components": [{"type": ")" + component +
               R"(", "fields": {"_visualTransform": "Visual"}}], "children": [{"name": "Visual"}]})";
    }

    void StartScene() {
        eng::Time::Reset();
        // A fixed seed gives each start the same random sequence, also after a Restart, which
        // keeps anything drawn at random repeatable.
        eng::Random::InitState(5);
        scene = std::make_unique<eng::Scene>("Grids");
        app = std::make_unique<eng::App>(*scene);
        eng::Scene::LoadBatch batch(*scene);
        scene->CreateObject("Managers").AddComponent<DataManager>();
        auto& ranks = scene->CreateObject("ManagerMonsterRank").AddComponent<ManagerMonsterRank>();
        // The ranges touch without gaps: the upper bound of one rank is the lower bound of the
        // next. A multiplier of 1.7 lies in C, between 1.4 and 1.8, while 1.0 is a bound of both F
        // and E.
        ranks.listMonsterRankInfos = {
            {EMonsterRank::F, 0.8f, 1.0f}, {EMonsterRank::E, 1.0f, 1.2f},  {EMonsterRank::D, 1.2f, 1.4f},
            {EMonsterRank::C, 1.4f, 1.8f}, {EMonsterRank::B, 1.8f, 2.2f},  {EMonsterRank::A, 2.2f, 2.6f},
            {EMonsterRank::S, 2.6f, 3.0f}, {EMonsterRank::SS, 3.0f, 3.5f}, {EMonsterRank::SSS, 3.5f, 4.0f}};
    }
    void Restart() {
        // App first, as it was built on *scene. The store, the files, the database and datas stay,
        // and Quit is not called.
        app.reset();
        scene.reset();
        StartScene();
    }
    MergeGrid& MakeGrid(eng::ivec2 size, const std::string& key = "TeamGrid") {
        // Open until the function returns, so size and keys are set before the batch closes. A
        // size or key set later could come too late for the grid's start-up.
        eng::Scene::LoadBatch batch(*scene);
        eng::GameObject& g = scene->CreateObject("Grid " + key);
        MergeGrid& grid = g.AddComponent<MergeGrid>();
        MergeTestAccess::gridSize(grid) = size;
        grid.saveKey = key;
        // The key is written both to the public member and through the test access, and the two
        // must agree.
        MergeTestAccess::saveKey(grid) = key;
        return grid;
    }
    // A monster made in the cell with the given multiplier (unset when negative).
    MonsterBehaviour& Put(MergeGrid& grid, MergeFamily family, int tier, int x, int y, float mult = -1.0f) {
        MergeGridObject* o = grid.Add(family, tier, x, y);
        MonsterBehaviour* m = MonsterOfGridObject(o);
        // Put returns a reference, so it has to stop here when there is no monster to refer to.
        if (!m) throw std::runtime_error("no monster made");
        // Zero is a real multiplier and is set; only negative values, such as the default -1,
        // leave the monster's own state alone.
        if (mult >= 0.0f) m->StatHandler().Set_BaseStatMult(mult);
        return *m;
    }
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) app->Frame(1.0f / 60.0f);
    }
    // Stored keys end in "1", so Stored("Inventory") reads "Inventory1".
    std::string Stored(const std::string& key) const { return store->GetString(key + "1"); }
};

}  // namespace menagerie::test
