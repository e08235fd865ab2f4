// A small merge world built in code: a scene with a store and a DataManager, and a catalogue
// whose templates are plain objects, so each test says exactly which families exist.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/time.h"
#include "game/core/data_manager.h"
#include "input/input.h"
#include "merge/merge_family.h"
#include "merge/merge_grid.h"
#include "merge/merge_grid_object.h"
#include "merge/merge_grid_slot.h"
#include "prefs/pref_store.h"
#include "scene/scene.h"

namespace menagerie::test {

// A template that runs a function.
struct FnTemplate final : eng::ObjectTemplate {
    std::function<eng::GameObject*(eng::Scene&, eng::Transform*)> build;
    eng::GameObject* Instantiate(eng::Scene& scene, eng::Transform* parent) const override {
        return build(scene, parent);
    }
};

inline PrefabRef MakeTemplate(std::function<eng::GameObject*(eng::Scene&, eng::Transform*)> build) {
    auto t = std::make_shared<FnTemplate>();
    t->build = std::move(build);
    return t;
}

// A tier visual: an empty object named after its family and tier.
inline PrefabRef VisualTemplate(std::string name) {
    return MakeTemplate([name](eng::Scene& s, eng::Transform* parent) { return &s.CreateObject(name, parent); });
}

// A grid object with a "Visual" child as its visual parent.
template <class T = MergeGridObjectMergeable>
PrefabRef GridObjectTemplate() {
    return MakeTemplate([](eng::Scene& s, eng::Transform* parent) {
        eng::Scene::LoadBatch batch(s);
        eng::GameObject& g = s.CreateObject("GridObject", parent);
        eng::GameObject& visual = s.CreateObject("Visual", &g.transform());
        g.AddComponent<T>()._visualTransform.Reset(&visual);
        return &g;
    });
}

// A family whose sub-families have the given sizes, startIndex and index filled in.
inline std::shared_ptr<SO_MergeFamily> MakeFamily(MergeFamily type, std::vector<int> subFamilySizes) {
    auto f = std::make_shared<SO_MergeFamily>();
    f->mergeFamilyType = type;
    f->name = "Family_" + ToString(type);
    int start = 0;
    for (size_t i = 0; i < subFamilySizes.size(); ++i) {
        SubMergeFamily sub;
        sub.index = static_cast<int>(i);
        sub.startIndex = start;
        for (int t = 0; t < subFamilySizes[i]; ++t)
            sub.listPrefabTier.push_back(VisualTemplate(ToString(type) + "_" + std::to_string(start + t)));
        start += subFamilySizes[i];
        f->listSubFamilies.push_back(std::move(sub));
    }
    return f;
}

// A finger the test moves by hand; each frame samples where it is.
struct HandInput final : eng::InputSource {
    eng::vec2 position{0.0f};
    bool down = false;
    void Sample(float, eng::InputFrame& frame) override {
        frame.pointerPosition = position;
        frame.pointerDown = down;
    }
};

struct MergeFixture {
    std::unique_ptr<eng::PrefStore> store = eng::PrefStore::OpenInMemory();
    std::shared_ptr<HandInput> hand = std::make_shared<HandInput>();
    eng::ScopedConnection sampling;
    eng::Prefs::Scope prefsScope{*store};
    std::shared_ptr<SO_MergeDatas> datas = std::make_shared<SO_MergeDatas>();
    std::unique_ptr<eng::Scene> scene;
    std::unique_ptr<eng::App> app;

    MergeFixture() {
        datas->prefabBaseGridObject = GridObjectTemplate<>();
        StartScene();
    }
    ~MergeFixture() {
        sampling.Disconnect();
        app.reset();
        scene.reset();
        SO_MergeDatas::SetInstance(nullptr);
        eng::Input::Reset();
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
        datas->listMergeFamillies.push_back(family);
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
        grid._gridSize = size;
        grid.saveKey = key;
        grid._saveKey = key;
        if (configure) configure(grid);
        return grid;
    }

    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) app->Frame(1.0f / 60.0f);
    }
    std::string Stored(const std::string& key) const { return store->GetString(key + "1"); }
};

}  // namespace menagerie::test
