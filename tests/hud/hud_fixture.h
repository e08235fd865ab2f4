// The small world of the world tests with the game's assets loaded: monsters made in code carry
// the real interface template (ring, rank badge, stars, minimap icon) as the game's do.
#pragma once
#include <memory>
#include <string>

#include "app/assets_tool.h"
#include "assets/resources.h"
#include "assets/type_registry.h"
#include "game/merge/merge_family.h"
#include "game/monster/monster_rank.h"
#include "physics/layers.h"
#include "player_fixture.h"
#include "scene/game_object.h"

namespace menagerie::test {

struct GameAssets {
    eng::TypeRegistry types;
    std::unique_ptr<eng::AssetDatabase> db;
    GameAssets() {
        RegisterAppTypes(types);
        db = std::make_unique<eng::AssetDatabase>(types);
        eng::PhysicsLayers::LoadFromFile((db->root() / "physics/layers.json").string());
        SO_MergeDatas::SetInstance(nullptr);
    }
    ~GameAssets() { SO_MergeDatas::SetInstance(nullptr); }
};

struct HudWorld {
    GameAssets assets;
    World w;

    HudWorld() {
        eng::Scene::LoadBatch batch(w.scene);
        Instantiate("prefabs/monster/ManagerMonsterRank", nullptr);
    }
    eng::GameObject& Instantiate(const std::string& path, eng::Transform* parent) {
        eng::GameObject* g = assets.db->LoadTemplate<eng::GameObject>(path)->Instantiate(w.scene, parent);
        EXPECT_NE(g, nullptr) << path;
        return *g;
    }
    // A monster of `Monster` with the interface under it; its multiplier set before it wakes.
    MonsterBehaviour& Monster(const char* name, bool wild, float statMult = 1.1f, int tier = 0) {
        MonsterBehaviour& m = w.Monster(name, {0, 0, 0}, wild);
        m.family = MergeFamily::MonsterPompom;
        m.familyTier = tier;
        m.StatHandler().Set_BaseStatMult(statMult);
        eng::Scene::LoadBatch batch(w.scene);
        Instantiate("prefabs/hud/MonsterHud", &m.transform());
        return m;
    }
    static eng::GameObject* Child(MonsterBehaviour& m, std::string_view path) {
        eng::Transform* t = m.transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    static bool Shown(MonsterBehaviour& m, std::string_view path) {
        eng::GameObject* g = Child(m, path);
        return g && g->activeInHierarchy();
    }
};

}  // namespace menagerie::test
