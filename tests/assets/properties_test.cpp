// Values behind getters and setters, read from templates, scenes and data assets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "assets/check.h"
#include "assets/resources.h"
#include "assets/type_registry.h"
#include "scene/scene.h"
#include "support/temp_folder.h"
#include "test_types.h"

using namespace eng;
using namespace fixture;
using ::testing::ElementsAre;

namespace {

// Clamps like an interface control, and notes what each setter saw when it ran.
class Gauge : public Component {
public:
    // segments and marker are plain fields that SetLevel writes into its log entry, which shows
    // whether they were already filled in when the setter ran.
    int segments = 4;
    Ref<GameObject> marker;
    std::vector<std::string> calls;
    // SetLevel cannot store a negative level, so -1 here means that Awake has not run.
    float levelInAwake = -1.0f;

    float max() const { return _max; }
    // A negative maximum becomes 0, which keeps the bounds in SetLevel in order, as std::clamp
    // requires. The stored level is not clamped again, so the maximum has to arrive before the
    // level.
    void SetMax(float v) {
        _max = std::max(v, 0.0f);
        calls.push_back("max");
    }
    float level() const { return _level; }
    void SetLevel(float v) {
        // Uses the maximum of this moment: 7 becomes 5 when max is 5, but would become 1 under the
        // default maximum.
        _level = std::clamp(v, 0.0f, _max);
        calls.push_back(fmt::format("level segments={} marker={}", segments, marker ? marker->name() : "-"));
    }
    const std::string& caption() const { return _caption; }
    void SetCaption(std::string c) { _caption = std::move(c); }  // by value
    const Infos& infos() const { return _infos; }
    void SetInfos(const Infos& i) { _infos = i; }
    Ref<GameObject> target() const { return _target; }  // a reference returned by value
    void SetTarget(const Ref<GameObject>& t) { _target = t; }

    void Awake() override { levelInAwake = _level; }

private:
    float _max = 1.0f;
    float _level = 0.0f;
    std::string _caption = "none";
    // Differs from the defaults of Infos itself (None and -1), so a test can tell a record
    // completed from the getter from one that was built afresh.
    Infos _infos{Family::Egg, 1};
    Ref<GameObject> _target;
};

// A data asset whose values sit behind setters, with a link to another of its own type so that
// assets can form a loop.
class Tuning : public DataAsset {
public:
    float gain() const { return _gain; }
    void SetGain(float g) { _gain = std::clamp(g, 0.0f, 1.0f); }
    const AssetRef<Tuning>& next() const { return _next; }
    void SetNext(const AssetRef<Tuning>& n) { _next = n; }

private:
    float _gain = 0.5f;
    AssetRef<Tuning> _next;
};

// Brings in the shared test types first, since the infos property uses the Infos record registered
// there. The order of the Gauge entries below matters: it is the order in which the setters are
// expected to run.
void RegisterGauge(TypeRegistry& reg) {
    RegisterTestTypes(reg);
    // Registered against alphabetical order, which is how the JSON object reads its keys.
    reg.Component<Gauge>("Gauge")
        .Field("segments", &Gauge::segments)
        .Field("marker", &Gauge::marker)
        .Property("max", &Gauge::max, &Gauge::SetMax)
        .Property("level", &Gauge::level, &Gauge::SetLevel)
        .Property("caption", &Gauge::caption, &Gauge::SetCaption)
        .Property("infos", &Gauge::infos, &Gauge::SetInfos)
        .Property("target", &Gauge::target, &Gauge::SetTarget);
    reg.Asset<Tuning>("Tuning")
        .Property("gain", &Tuning::gain, &Tuning::SetGain)
        .Property("next", &Tuning::next, &Tuning::SetNext);
}

// Splices the text in unescaped, so it must be a complete JSON object. The children Mark and Aim
// are there for the marker and target references to find by name.
std::string GaugeWith(const std::string& fields) {
    return R"({"name": "G", "components": [{"type": "Gauge", "fields": )" + fields +
           R"(}], "children": [{"name": "Mark"}, {"name": "Aim"}]})";
}

struct Properties : ::testing::Test {
    TypeRegistry types;
    TempAssets folder;
    Properties() { RegisterGauge(types); }
};

TEST_F(Properties, SettersRunInRegistrationOrderAfterFieldsAndReferencesBeforeHooks) {
    EXPECT_THAT(types.Problems(), ::testing::IsEmpty());
    // The text puts level before max, yet max is registered first. Setting max to 5 and then level
    // to 7 gives 5; in the written order the level would have stopped at 1.
    folder.Write("prefabs/G.prefab.json", GaugeWith(R"({"level": 7, "max": 5, "segments": 3, "marker": "Mark",
        "caption": "full", "infos": {"tier": 4}, "target": "Aim"})"));
    AssetDatabase db(types, folder.root);
    Scene scene("Test");
    TemplateRef<Gauge> t = db.LoadTemplate<Gauge>("prefabs/G");
    ASSERT_TRUE(t);
    EXPECT_THAT(db.errors(), ::testing::IsEmpty());
    Gauge* a = t.Instantiate(scene);
    Gauge* b = t.Instantiate(scene);
    ASSERT_TRUE(a && b);
    // Both copies are checked, so values and references must be applied on every Instantiate, and
    // each setter runs exactly once per copy.
    for (Gauge* g : {a, b}) {
        EXPECT_THAT(g->calls, ElementsAre("max", "level segments=3 marker=Mark"));
        EXPECT_EQ(g->level(), 5.0f);  // clamped by the max set before it
        EXPECT_EQ(g->levelInAwake, 5.0f);
        EXPECT_EQ(g->caption(), "full");
        EXPECT_EQ(g->infos().family, Family::Egg);  // a record written in part keeps the getter's rest
        EXPECT_EQ(g->infos().tier, 4);
        Transform* aim = g->transform().Find("Aim");
        ASSERT_NE(aim, nullptr);
        EXPECT_EQ(g->target().get(), &aim->gameObject());
    }
    EXPECT_NE(a->target().get(), b->target().get());  // each copy's own object
}

TEST_F(Properties, OverridesChangeOneAndKeepTheTemplatesOthers) {
    folder.Write("prefabs/G.prefab.json",
                 GaugeWith(R"({"max": 5, "level": 2, "caption": "t", "infos": {"family": "Crystal"}})"));
    // Overrides merge value by value, also inside a record: A keeps the family Crystal from the
    // template and takes tier 3 from the scene. Its target /B stands later in the list, so it can
    // only be resolved once B exists.
    folder.Write("scenes/S.scene.json", R"({"objects": [
        {"template": "prefabs/G", "name": "A", "overrides": {".": {"Gauge": {"level": 9, "infos": {"tier": 3}, "target": "/B"}}}},
        {"name": "B", "components": [{"type": "Gauge", "fields": {"level": 0.25}}]}]})");
    AssetDatabase db(types, folder.root);
    Scene scene("Test");
    ASSERT_TRUE(db.LoadScene("S", scene).ok) << ::testing::PrintToString(db.errors());
    const Gauge* a = scene.Find("/A")->GetComponent<Gauge>();
    // One level entry, not two: the override replaces the template's 2 before any setter is
    // called, instead of being set on top of it.
    EXPECT_THAT(a->calls, ElementsAre("max", ::testing::StartsWith("level")));
    EXPECT_EQ(a->level(), 5.0f);  // the override, clamped by the template's max
    EXPECT_EQ(a->caption(), "t");
    EXPECT_EQ(a->infos().family, Family::Crystal);
    EXPECT_EQ(a->infos().tier, 3);
    EXPECT_EQ(a->target().get(), scene.Find("/B"));
    const Gauge* b = scene.Find("/B")->GetComponent<Gauge>();
    // B has no template and writes no max, so 0.25 passes under the default maximum of 1.
    EXPECT_EQ(b->level(), 0.25f);
    EXPECT_EQ(b->max(), 1.0f);
    EXPECT_THAT(b->calls, ElementsAre(::testing::StartsWith("level")));  // unwritten setters are not called
}

TEST_F(Properties, BadValuesAreReportedLikeFieldsAndTheRestLoads) {
    folder.Write("prefabs/G.prefab.json",
                 GaugeWith(R"({"max": "big", "level": 0.5, "infos": {"tier": "x"}, "levle": 1})"));
    folder.Write(
        "scenes/S.scene.json",
        R"({"objects": [{"template": "prefabs/G", "name": "A", "overrides": {".": {"Gauge": {"caption": 3, "target": "/Nope"}}}}]})");
    folder.Write("data/T.asset.json", R"({"type": "Tuning", "fields": {"gain": true}})");
    // Three problems come from the template, two from the scene's overrides and one from the data
    // asset. The scene uses the faulty template but does not report its problems a second time.
    const AssetCheckReport report = CheckAssets(types, folder.root);
    EXPECT_THAT(report.problems,
                ::testing::UnorderedElementsAre(
                    R"(assets/prefabs/G.prefab.json: /G Gauge.max: expected a number, got "big")",
                    R"(assets/prefabs/G.prefab.json: /G Gauge.infos.tier: expected an integer, got "x")",
                    R"(assets/prefabs/G.prefab.json: /G Gauge.levle: unknown field (did you mean "level"?))",
                    R"(assets/scenes/S.scene.json: /A Gauge.caption: expected a string, got 3)",
                    R"(assets/scenes/S.scene.json: /A Gauge.target: no object "/Nope")",
                    R"(assets/data/T.asset.json: Tuning.gain: expected a number, got true)"));

    AssetDatabase db(types, folder.root);
    // The same errors are expected again in this load, so they are kept out of the log.
    db.SetLogErrors(false);
    Scene scene("Test");
    Gauge* g = db.LoadTemplate<Gauge>("prefabs/G").Instantiate(scene);
    ASSERT_NE(g, nullptr);
    // A value that could not be read leaves its default in place: max stays 1, tier stays 1 and
    // gain stays 0.5. The valid level of 0.5 next to them is still applied.
    EXPECT_EQ(g->max(), 1.0f);
    EXPECT_EQ(g->level(), 0.5f);
    EXPECT_EQ(g->infos().tier, 1);
    EXPECT_EQ(db.Load<Tuning>("data/T")->gain(), 0.5f);
}

TEST_F(Properties, DataAssetsSetThemAndLoopsThroughThemAreReleased) {
    // The asset names itself as next, the smallest possible loop, and its gain of 4 is clamped to
    // 1.
    folder.Write("data/T.asset.json", R"({"type": "Tuning", "fields": {"gain": 4, "next": "data/T"}})");
    // Declared outside the block so that it outlives the database and the reference without
    // keeping the asset alive itself.
    std::weak_ptr<Tuning> watch;
    {
        AssetDatabase db(types, folder.root);
        AssetRef<Tuning> t = db.Load<Tuning>("data/T");
        ASSERT_TRUE(t);
        EXPECT_THAT(db.errors(), ::testing::IsEmpty());
        EXPECT_EQ(t->gain(), 1.0f);
        EXPECT_EQ(t->next().get(), t.get());
        watch = t.shared();
    }
    // By now both t and the database are gone. If the asset's link to itself still owned it, the
    // pointer would not have expired.
    EXPECT_TRUE(watch.expired());
}

}  // namespace
