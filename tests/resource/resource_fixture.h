// A small world for resource nodes and drops: the grid world's catalogue (a Crystal resource),
// the game object, flat ground, the avatar, a grid manager with an inventory of a given size,
// and drop templates written as designers write them.
#pragma once
#include <memory>
#include <string>

#include "../grid/grid_fixture.h"
#include "game/core/game.h"
#include "game/grid/full_grid_indicator.h"
#include "game/grid/grid_manager.h"
#include "game/resource/drop_base.h"
#include "game/resource/resource_zone.h"
#include "game/world/player.h"
#include "physics/collider.h"
#include "physics/layers.h"
#include "physics/rigidbody.h"
#include "scene/transform.h"

namespace menagerie::test {

struct ResourceWorld : GridWorld {
    static constexpr float kDt = 1.0f / 60.0f;
    Game* game = nullptr;
    Player* player = nullptr;
    MergeGrid* inventory = nullptr;
    eng::GameObject* fullIndicator = nullptr;

    explicit ResourceWorld(eng::ivec2 inventorySize = {2, 1}) {
        eng::PhysicsLayers::ResetToDefaults();
        files.Write("prefabs/Puff.prefab.json", R"({"name": "Puff"})");
        files.Write("prefabs/CrystalDrop.prefab.json", Drop("ResourceDrop", R"("mergeFamily": "Crystal", "tier": 0)"));
        files.Write("prefabs/HealDrop.prefab.json", Drop("HealingDrop", R"("healingPower": 15)"));
        eng::Scene::LoadBatch batch(*scene);
        game = &scene->CreateObject("Game").AddComponent<Game>();
        eng::GameObject& ground = scene->CreateObject("Ground");
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<eng::BoxCollider>().size = {100, 1, 100};
        eng::GameObject& a = scene->CreateObject("Player");
        a.tag = "Player";
        a.layer = eng::PhysicsLayers::NameToLayer("Player");
        a.transform().SetPosition({20, 0, 20});
        auto& body = a.AddComponent<eng::Rigidbody>();
        body.constraints = eng::RigidbodyConstraints::FreezeRotationX | eng::RigidbodyConstraints::FreezeRotationZ;
        auto& capsule = a.AddComponent<eng::CapsuleCollider>();
        capsule.radius = 0.35f;
        capsule.height = 1.6f;
        capsule.center = {0, 0.8f, 0};
        player = &a.AddComponent<Player>();
        player->maxHealth = 100.0f;
        inventory = &MakeGrid(inventorySize, "Inventory");
        eng::GameObject& m = scene->CreateObject("GridManager");
        m.AddComponent<GridManager>().gridInventoryInventory.Reset(inventory);
        fullIndicator = &scene->CreateObject("FullGridIndicator");
        fullIndicator->AddComponent<FullGridIndicator>();
    }
    static std::string Drop(const std::string& type, const std::string& fields) {
        return R"({"name": "Drop", "layer": "PlayerDetector", "components": [
            {"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 0.6}},
            {"type": ")" +
               type + R"(", "fields": {"pickVFXPrefab": "prefabs/Puff", )" + fields + "}}]}";
    }
    eng::TemplateRef<DropBase> Template(const std::string& name) {
        return db->LoadTemplate<DropBase>("prefabs/" + name);
    }
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s / kDt))); }
    void Stand(const eng::vec3& at) {
        player->FinishStartNow();
        player->SetPosition(at);
    }
    int Count(const char* name) const {
        int n = 0;
        for (eng::Transform* c : game->transform().children()) n += c->gameObject().name() == name;
        return n;
    }
    int Filled() const { return static_cast<int>(inventory->GetMergeGridObjects().size()); }
};

}  // namespace menagerie::test
