/*
 * Checks how ResourcesManager picks a map and loads JSON, against a small assets folder written to
 * disk for each test. The folder is declared before the game fixture in both tests, so the
 * database outlives the scene that uses it. A map choice is held in mapLast until a win or a reset
 * clears it, and a failed JSON load gives back a default-made value plus a log line.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "assets/resources.h"
#include "assets/type_registry.h"
#include "core/log.h"
#include "core/random.h"
#include "game/core/core_types.h"
#include "game/services/services_types.h"
#include "game_fixture.h"
#include "support/temp_folder.h"

using namespace menagerie;
namespace fs = std::filesystem;

namespace {
struct Settings {
    // The defaults matter: a load that fails is recognised by interval still being 0.
    int interval = 0;
    std::string name;
    template <class V>
    void Reflect(V& v) {
        v("interval", interval);
        v("name", name);
    }
};

// Map templates 0..2 and a text asset in a folder of their own.
struct AssetsFolder {
    TempFolder folder{"res"};
    fs::path root = folder.path();
    eng::TypeRegistry types;
    std::unique_ptr<eng::AssetDatabase> db;
    AssetsFolder() {
        fs::create_directories(root / "Maps");
        for (int i = 0; i < 3; ++i)
            std::ofstream(root / "Maps" / ("Map" + std::to_string(i) + ".prefab.json"))
                << R"({"name":"Map)" << i << R"(","components":[{"type":"Map"}]})";
        // The member "extra" has no counterpart in Settings, so this load also shows that unknown
        // members do no harm.
        std::ofstream(root / "settings.json") << R"({"interval":30,"name":"x","extra":1})";
        // Valid JSON, but with text where Reflect expects an int.
        std::ofstream(root / "broken.json") << R"({"interval":"thirty"})";
        RegisterCoreTypes(types);
        RegisterServicesTypes(types);
        db = std::make_unique<eng::AssetDatabase>(types, root);
    }
    ~AssetsFolder() { db.reset(); }
};
}  // namespace

TEST(ResourcesManager, MapByLevelThenRandomPastTheLastAndKeptUntilAWin) {
    AssetsFolder assets;
    GameFixture f;
    f.Frames(1);
    ResourcesManager& rm = *OVBehaviour::RESOURCESMANAGER;
    rm.numberMaps = 3;
    // Leaves index 0 out of the random draw, so with three maps only Map1 and Map2 can come up.
    rm.ignoreFirstMapRandom = 1;
    ASSERT_TRUE(rm.GetMap());
    EXPECT_EQ(rm.GetMap()->path(), "Maps/Map0");

    OVBehaviour::DATAMANAGER->SetInt("LEVEL", 5);
    EXPECT_EQ(rm.GetMap()->path(), "Maps/Map0");  // kept until a win clears it
    std::set<std::string> seen;
    // Level 5 lies past the three maps, so the pick is random. Clearing mapLast forces a new draw
    // for each of the 40 seeds, and the repeated GetMap must return the one just drawn.
    for (int i = 0; i < 40; ++i) {
        eng::Random::InitState(i);
        rm.mapLast.Reset();
        const std::string p = rm.GetMap()->path();
        seen.insert(p);
        EXPECT_EQ(rm.GetMap()->path(), p);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Maps/Map1", "Maps/Map2"}));

    f.game->Win();
    EXPECT_FALSE(rm.mapLast);
    rm.numberMaps = 0;
    eng::LogCapture log;
    EXPECT_FALSE(rm.GetMap());
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "numberMaps"));
}

TEST(ResourcesManager, LoadsNumberedAndJsonAssetsWithItsLogLines) {
    AssetsFolder assets;
    GameFixture f;
    ResourcesManager& rm = *OVBehaviour::RESOURCESMANAGER;
    // The log categories are a static mask, and the "not found" line appears only while this one
    // is on.
    OVManager::activeLogs = OVManager::GUResourceLoad;
    eng::LogCapture log;
    const Settings s = rm.LoadJson<Settings>("settings.json");
    EXPECT_EQ(s.interval, 30);
    EXPECT_EQ(rm.LoadJson<Settings>("nope.json").interval, 0);
    EXPECT_TRUE(log.Contains("[Tessera - Ressource Loader] [JSON]: nope.json not found !"));
    EXPECT_EQ(rm.LoadJson<Settings>("broken.json").interval, 0);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "broken.json"));

    OVManager::activeLogs = 0;
    // Without this the line from the earlier load would still be in the capture and fail the last
    // check.
    log.Clear();
    rm.LoadJson<Settings>("nope.json");
    EXPECT_FALSE(log.Contains("not found"));  // the category is off
}
