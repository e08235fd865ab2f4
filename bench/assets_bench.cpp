/*
 * Times two uses of the asset database: instantiating a template of twenty objects, and asking
 * again for a template that is already loaded. Both benchmarks write the same generated JSON to a
 * temporary folder, register the component types it names, and only then open a database on that
 * folder.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "assets/resources.h"
#include "assets/type_registry.h"
#include "core/log.h"
#include "scene/scene.h"
#include "support/temp_folder.h"

namespace {

enum class Element { Fire, Water, Leaf };

// A spawned monster's shape: one body with a dozen fields, nineteen parts with a few each.
struct Body : eng::Component {
    float maxHealth = 10.0f;
    float speed = 1.0f;
    int tier = 0;
    int rank = 0;
    bool isWild = true;
    std::string displayName;
    Element element = Element::Fire;
    eng::vec3 offset{0.0f};
    eng::color tint;
    std::vector<int> drops;
    eng::Ref<eng::GameObject> head;
    std::vector<eng::Ref<eng::Component>> parts;
};

struct Part : eng::Component {
    float weight = 1.0f;
    eng::Ref<eng::GameObject> anchor;
};

// The names given here are the keys and enum words that MonsterTemplate writes, so a rename has to
// be made in both places.
void RegisterBenchTypes(eng::TypeRegistry& reg) {
    reg.Enum<Element>("Element", {{"Fire", Element::Fire}, {"Water", Element::Water}, {"Leaf", Element::Leaf}});
    reg.Component<Body>("Body")
        .Field("maxHealth", &Body::maxHealth)
        .Field("speed", &Body::speed)
        .Field("tier", &Body::tier)
        .Field("rank", &Body::rank)
        .Field("isWild", &Body::isWild)
        .Field("displayName", &Body::displayName)
        .Field("element", &Body::element)
        .Field("offset", &Body::offset)
        .Field("tint", &Body::tint)
        .Field("drops", &Body::drops)
        .Field("head", &Body::head)
        .Field("parts", &Body::parts);
    reg.Component<Part>("Part").Field("weight", &Part::weight).Field("anchor", &Part::anchor);
}

// 20 objects, 12 + 19 * 2 = 50 field writes, 1 + 4 + 19 references.
std::string MonsterTemplate() {
    std::string parts;
    for (int i = 0; i < 19; ++i) {
        // A comma goes before every part but the first, since JSON allows no trailing comma.
        parts += i ? "," : "";
        parts += "{\"name\": \"Part" + std::to_string(i) + "\", \"position\": [" + std::to_string(i) +
                 ", 0, 0], \"components\": [{\"type\": \"Part\", \"fields\": {\"weight\": 0.5, \"anchor\": \".\"}}]}";
    }
    // The head and parts entries name children, so they depend on the Part0 to Part4 names
    // generated above.
    return R"({"name": "Monster", "components": [{"type": "Body", "fields": {
        "maxHealth": 120, "speed": 3.5, "tier": 2, "rank": 4, "isWild": false, "displayName": "Pompom",
        "element": "Leaf", "offset": [0, 1, 0], "tint": "#80FF80", "drops": [1, 2, 3],
        "head": "Part0", "parts": ["Part1", "Part2", "Part3", "Part4"]}}],
        "children": [)" +
           parts + "]}";
}

}  // namespace

static void BM_TemplateInstantiate(benchmark::State& state) {
    const TempAssets assets("bench-assets");
    const std::filesystem::path& dir = assets.root;
    std::filesystem::create_directories(dir / "prefabs");
    std::ofstream(dir / "prefabs" / "Monster.prefab.json") << MonsterTemplate();
    eng::TypeRegistry types;
    RegisterBenchTypes(types);
    {
        eng::AssetDatabase db(types, dir);
        eng::Scene scene("Bench");
        eng::TemplateRef<Body> monster = db.LoadTemplate<Body>("prefabs/Monster");
        // Recorded errors also stop the run, because a template with fields that failed to load
        // would do less work per copy and give a misleading time.
        if (!monster || !db.errors().empty()) {
            state.SkipWithError("the template did not load cleanly");
        } else {
            std::vector<eng::GameObject*> spawned;
            for (auto _ : state) {
                Body* b = monster.Instantiate(scene);
                benchmark::DoNotOptimize(b);
                spawned.push_back(&b->gameObject());
                // Copies are torn down in groups of 256 with the clock stopped. This bounds the
                // size of the scene, keeps destruction out of the result and spreads the cost of
                // pausing over many rounds. The list must be emptied too, as its pointers are dead
                // after the end of the frame.
                if (spawned.size() == 256) {
                    state.PauseTiming();
                    for (eng::GameObject* g : spawned) scene.Destroy(*g);
                    scene.RunEndOfFrame();
                    spawned.clear();
                    state.ResumeTiming();
                }
            }
        }
    }
}
BENCHMARK(BM_TemplateInstantiate);

// A template asked for again by path, as every spawn and every reference to it does: the path is
// answered from memory, not looked up on disk again.
static void BM_AssetLookupAgain(benchmark::State& state) {
    // The process id keeps two runs at the same time from sharing a folder. The cleanup removes
    // the parent, because the path ends in an inner assets folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("menagerie-bench-lookup-" + std::to_string(::getpid())) / "assets";
    std::filesystem::create_directories(dir / "prefabs" / "monsters" / "zone0");
    std::ofstream(dir / "prefabs" / "monsters" / "zone0" / "Monster.prefab.json") << MonsterTemplate();
    eng::TypeRegistry types;
    RegisterBenchTypes(types);
    {
        // The enclosing block closes the database before its folder is deleted below.
        eng::AssetDatabase db(types, dir);
        // This first load happens before timing, so each timed request is a repeat. If it fails,
        // SkipWithError makes the loop run no rounds.
        if (!db.LoadTemplate<Body>("prefabs/monsters/zone0/Monster")) state.SkipWithError("the template did not load");
        for (auto _ : state) benchmark::DoNotOptimize(db.LoadTemplate<Body>("prefabs/monsters/zone0/Monster"));
    }
    std::filesystem::remove_all(dir.parent_path());
}
BENCHMARK(BM_AssetLookupAgain);
