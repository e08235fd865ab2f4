// What a benchmark over the game's own templates stands on: quiet logs, the reflection table and
// the real assets, the physics layers, a fresh merge catalogue, an in-memory save, and clocks and
// random draws reset to a seed.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/assets_tool.h"
#include "assets/resources.h"
#include "assets/type_registry.h"
#include "core/log.h"
#include "core/random.h"
#include "core/time.h"
#include "game/merge/merge_family.h"
#include "physics/layers.h"
#include "prefs/pref_store.h"

namespace bench {

struct GameAssets {
    eng::TypeRegistry types;
    eng::AssetDatabase db;
    std::unique_ptr<eng::PrefStore> store = eng::PrefStore::OpenInMemory();
    eng::Prefs::Scope prefs{*store};

    explicit GameAssets(uint64_t seed) : db(Registered(types), MENAGERIE_ASSETS_DIR) {
        eng::PhysicsLayers::LoadFromFile(std::string(MENAGERIE_ASSETS_DIR) + "/physics/layers.json");
        menagerie::SO_MergeDatas::SetInstance(nullptr);
        eng::Time::Reset();
        eng::Random::InitState(seed);
    }

private:
    static eng::TypeRegistry& Registered(eng::TypeRegistry& t) {
        eng::Log::SetMinimumLevel(eng::LogLevel::Error);
        eng::Log::SetSink([](eng::LogLevel, std::string_view) {});
        RegisterAppTypes(t);
        return t;
    }
};

}  // namespace bench
