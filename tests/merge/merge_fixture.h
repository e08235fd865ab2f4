// A small merge world: a throwaway assets folder with the templates a test needs, a scene with a
// store and a DataManager, and a catalogue whose families each test builds in code, so a test
// says exactly which families exist.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "assets/resources.h"
#include "assets/type_registry.h"
#include "camera/camera_types.h"
#include "core/time.h"
#include "game/core/core_types.h"
#include "game/core/data_manager.h"
#include "game/merge/merge_family.h"
#include "game/merge/merge_grid.h"
#include "game/merge/merge_grid_object.h"
#include "game/merge/merge_grid_slot.h"
#include "game/merge/merge_types.h"
#include "game/monster/monster_types.h"
#include "input/input.h"
#include "physics/collider.h"
#include "physics/physics_types.h"
#include "prefs/pref_store.h"
#include "renderdata/renderdata_types.h"
#include "scene/scene.h"
#include "support/merge_test_access.h"
#include "support/temp_folder.h"

namespace menagerie::test {

// A finger the test moves by hand; each frame samples where it is.
struct HandInput final : eng::InputSource {
    eng::vec2 position{0.0f};
    bool down = false;
    bool canceled = false;  // the next frames' release is the system's
    void Sample(float, eng::InputFrame& frame) override {
        frame.pointerPosition = position;
        frame.pointerDown = down;
        frame.pointerCanceled = canceled;
    }
};

inline void RegisterTestTypes(eng::TypeRegistry& types) {
    eng::RegisterCameraTypes(types);
    eng::RegisterPhysicsTypes(types);
    eng::RegisterRenderDataTypes(types);
    RegisterCoreTypes(types);
    RegisterMergeTypes(types);
    RegisterMonsterTypes(types);  // the monster families' base stats
}

struct MergeFixture {
    TempAssets files{"merge"};
    eng::TypeRegistry types;
    std::unique_ptr<eng::AssetDatabase> db;
    std::unique_ptr<eng::PrefStore> store = eng::PrefStore::OpenInMemory();
    eng::Prefs::Scope prefsScope{*store};
    std::shared_ptr<HandInput> hand = std::make_shared<HandInput>();
    eng::ScopedConnection sampling;
    std::shared_ptr<SO_MergeDatas> datas = std::make_shared<SO_MergeDatas>();
    std::unique_ptr<eng::Scene> scene;
    std::unique_ptr<eng::App> app;

    MergeFixture() {
        RegisterTestTypes(types);
        WriteTemplate("GridObject", GridObjectJson("MergeGridObjectMergeable"));
        WriteTemplate("Resource", GridObjectJson("MergeGridObjectMergeable_Resource"));
        WriteTemplate("Cell", R"({"name": "Cell", "layer": 7, "components": [
            {"type": "BoxCollider", "fields": {"size": [1, 0.1, 1]}},
            {"type": "MergeGridSlot_Collisionable", "fields": {}}]})");
        WriteTemplate("Broken", R"({"name": "Broken"})");
        db = std::make_unique<eng::AssetDatabase>(types, files.root);
        datas->prefabBaseGridObject = Template<MergeGridObject>("GridObject");
        StartScene();
    }
    ~MergeFixture() {
        sampling.Disconnect();
        app.reset();
        scene.reset();
        SO_MergeDatas::SetInstance(nullptr);
        eng::Input::Reset();
    }

    static std::string GridObjectJson(const char* component) {
        return std::string(R"({"name": "GridObject", "components": [{"type": ")") + component +
               R"(", "fields": {"_visualTransform": "Visual"}}], "children": [{"name": "Visual"}]})";
    }
    void WriteTemplate(const std::string& name, const std::string& json) {
        files.Write("prefabs/test/" + name + ".prefab.json", json);
    }
    template <class T = eng::GameObject>
    eng::TemplateRef<T> Template(const std::string& name) {
        return db->LoadTemplate<T>("prefabs/test/" + name);
    }
    // A tier visual: an empty object of that name.
    PrefabRef Visual(const std::string& name) {
        if (_visuals.insert(name).second) WriteTemplate("v/" + name, R"({"name": ")" + name + R"("})");
        return Template("v/" + name);
    }
    // A family whose sub-families have the given sizes, index and startIndex filled in, each tier
    // shown by an object named after the family and the tier ("Crystal_2").
    std::shared_ptr<SO_MergeFamily> MakeFamily(MergeFamily type, std::vector<int> subFamilySizes) {
        auto f = std::make_shared<SO_MergeFamily>();
        f->mergeFamilyType = type;
        f->displayName = "Family_" + ToString(type);
        int start = 0;
        for (size_t i = 0; i < subFamilySizes.size(); ++i) {
            SubMergeFamily sub;
            sub.index = static_cast<int>(i);
            sub.startIndex = start;
            for (int t = 0; t < subFamilySizes[i]; ++t)
                sub.listPrefabTier.push_back(Visual(ToString(type) + "_" + std::to_string(start + t)));
            start += subFamilySizes[i];
            f->listSubFamilies.push_back(std::move(sub));
        }
        return f;
    }

    void StartScene() {
        eng::Time::Reset();
        eng::Input::Reset();
        eng::Input::SetSource(hand);
        scene = std::make_unique<eng::Scene>("Merge");
        app = std::make_unique<eng::App>(*scene);
        sampling = eng::Input::SampleEveryFrame(*app);
        scene->CreateObject("Managers").AddComponent<DataManager>();
    }
    // A new app start on the same store and catalogue.
    void Restart() {
        sampling.Disconnect();
        app.reset();
        scene.reset();
        StartScene();
    }

    SO_MergeFamily& Add(std::shared_ptr<SO_MergeFamily> family) {
        datas->listMergeFamillies.emplace_back(family);
        SO_MergeDatas::SetInstance(datas);
        return *family;
    }

    // A grid of `size` under a new object; configure runs before its creation hook.
    MergeGrid& MakeGrid(eng::ivec2 size, std::string key = "TestGrid",
                        const std::function<void(MergeGrid&)>& configure = {}) {
        SO_MergeDatas::SetInstance(datas);
        eng::Scene::LoadBatch batch(*scene);
        eng::GameObject& g = scene->CreateObject("Grid");
        MergeGrid& grid = g.AddComponent<MergeGrid>();
        MergeTestAccess::gridSize(grid) = size;
        grid.saveKey = key;
        MergeTestAccess::saveKey(grid) = key;
        if (configure) configure(grid);
        return grid;
    }

    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) app->Frame(1.0f / 60.0f);
    }
    std::string Stored(const std::string& key) const { return store->GetString(key + "1"); }

private:
    std::set<std::string> _visuals;
};

}  // namespace menagerie::test
