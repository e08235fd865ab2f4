/*
 * Tests the asset database on a fixture folder and on small asset trees written on the fly:
 * reading fields, caching, resolving references, scene overrides, error lines, refused paths and
 * unloading. Most tests share the Assets fixture, which registers the test types; each then opens
 * its own AssetDatabase, loads through it and compares the objects made as well as db.errors() or
 * the captured log. LoadErrors runs a single body over the kErrorCases table. The last test needs
 * no files and works on a bare TypeRegistry.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "assets/resources.h"
#include "assets/type_registry.h"
#include "core/log.h"
#include "scene/scene.h"
#include "support/temp_folder.h"
#include "test_types.h"

using namespace eng;
using namespace fixture;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

namespace {

// ASSETS_FIXTURES must be defined by the build as a string. The name of the folder opened, such as
// "good", is what the error lines begin with.
fs::path Fixture(const char* name) { return fs::path(ASSETS_FIXTURES) / name; }

// A null object and a path that is not found both give null, so a lookup can feed the next one and
// be asserted once at the end.
GameObject* Child(GameObject* g, std::string_view path) {
    Transform* t = g ? g->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

// The registry is a member so that it outlives the databases, which the tests make as locals.
// Woken() keeps its entries from one test to the next, so it is emptied before each; otherwise the
// exact lists of woken components would hold leftovers.
struct Assets : ::testing::Test {
    TypeRegistry types;
    Assets() {
        RegisterTestTypes(types);
        Woken().clear();
    }
};

// Guards the other tests: a gap in the registration shows here by name instead of as an odd
// failure further down.
TEST_F(Assets, RegistrationOfTheTestTypesIsComplete) { EXPECT_THAT(types.Problems(), ::testing::IsEmpty()); }

TEST_F(Assets, EveryFieldKindReadsFromATemplate) {
    AssetDatabase db(types, Fixture("good"));
    Scene scene("Test");
    // The values expected below are written in this template's file in the good fixture, so a
    // change there has to be matched here.
    TemplateRef<Kinds> t = db.LoadTemplate<Kinds>("prefabs/Kinds");
    ASSERT_TRUE(t);
    EXPECT_THAT(db.errors(), ::testing::IsEmpty());
    Kinds* k = t.Instantiate(scene);
    ASSERT_NE(k, nullptr);

    EXPECT_EQ(k->saveKey, "K1");  // inherited from Base
    EXPECT_EQ(k->baseValue, 5);
    EXPECT_TRUE(k->flag);
    EXPECT_EQ(k->count, -3);
    // Larger than 2^32 (4294967296), so a value squeezed through 32 bits on its way would show.
    EXPECT_EQ(k->big, 9000000000);
    // The top of the range [0, 255]; the IntegerOutOfRange case covers the other side with 300.
    EXPECT_EQ(k->small, 255);
    EXPECT_FLOAT_EQ(k->speed, 0.25f);
    EXPECT_DOUBLE_EQ(k->precise, 0.125);
    EXPECT_EQ(k->label, "hello");
    EXPECT_EQ(k->family, Family::Crystal);
    // 5 is 101 in binary, two bits set together, hence the cast instead of a single member's name.
    EXPECT_EQ(k->mask, static_cast<Bits>(5));
    EXPECT_EQ(k->v2, vec2(1, 2));
    EXPECT_EQ(k->v3, vec3(1, 2, 3));
    EXPECT_EQ(k->v4, vec4(1, 2, 3, 4));
    EXPECT_EQ(k->size, ivec2(3, 2));
    // Compared as an angle with a tolerance, because the way through a rotation and back rounds.
    EXPECT_NEAR(ToEulerDegrees(k->turn).z, 90.0f, 1e-3f);
    EXPECT_NEAR(k->tint.r, 1.0f, 1e-6f);
    // A colour byte is divided by 255, so 128 becomes about 0.502, not exactly one half.
    EXPECT_NEAR(k->tint.g, 128 / 255.0f, 1e-6f);
    EXPECT_NEAR(k->tint.b, 0.0f, 1e-6f);
    EXPECT_NEAR(k->tint.a, 128 / 255.0f, 1e-6f);
    EXPECT_THAT(k->ints, ElementsAre(1, 2, 3));  // replaces the default {9, 9}
    EXPECT_THAT(k->bools, ElementsAre(true, false, true));
    EXPECT_THAT(k->names, ElementsAre("a", "b"));
    // A struct written in part keeps the rest of the component's own default.
    EXPECT_EQ(k->infos.family, Family::Egg);
    EXPECT_EQ(k->infos.tier, 5);
    ASSERT_EQ(k->list.size(), 2u);
    EXPECT_EQ(k->list[0].family, Family::Egg);  // an integer is accepted for an enum
    EXPECT_EQ(k->list[1].family, Family::Crystal);
    EXPECT_EQ(k->list[1].tier, 2);
    EXPECT_EQ(k->ease, Ease::OutBack);
    EXPECT_EQ(k->sprite, "star");
    EXPECT_THAT(k->sprites, ElementsAre("heart", "star"));
    EXPECT_EQ(k->secret(), 42);

    GameObject& root = k->gameObject();
    EXPECT_EQ(root.name(), "KindsRoot");
    EXPECT_EQ(root.tag, "Player");
    EXPECT_EQ(root.layer, 8);  // by its registered name
    EXPECT_EQ(root.transform().localPosition(), vec3(1, 2, 3));
    EXPECT_NEAR(root.transform().localEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(root.transform().localScale(), vec3(2.0f));
    Recorder* rec = root.GetComponent<Recorder>();
    ASSERT_NE(rec, nullptr);
    EXPECT_FALSE(rec->enabled());
    EXPECT_THAT(Woken(), ElementsAre("Recorder:kinds"));  // a disabled component still wakes
}

TEST_F(Assets, DataAssetsInheritFieldsAreCachedAndTyped) {
    AssetDatabase db(types, Fixture("good"));
    // Open from before the first load, so the two checks for an empty log cover the successful
    // loads as well as the probe for a missing asset.
    LogCapture log;
    AssetRef<FamilyAsset> pompom = db.Load<FamilyAsset>("data/monsters/Pompom");
    ASSERT_TRUE(pompom);
    // Asked for as a FamilyAsset, the object still has the class its file names; the cast proves
    // that no plain base object was made.
    auto* monster = dynamic_cast<MonsterFamilyAsset*>(pompom.get());
    ASSERT_NE(monster, nullptr);
    EXPECT_EQ(monster->type, Family::Egg);
    EXPECT_EQ(monster->infos.family, Family::Crystal);
    EXPECT_EQ(monster->infos.tier, 4);
    ASSERT_TRUE(monster->baseStat);
    EXPECT_FLOAT_EQ(monster->baseStat->health, 42.5f);
    EXPECT_EQ(monster->name(), "Pompom");
    EXPECT_EQ(monster->path(), "data/monsters/Pompom");
    EXPECT_EQ(monster->loadedCalls, 1);

    // The same object comes back whether it is asked for by base type, by derived type or with the
    // file extension, so neither the type nor the spelling makes a second copy.
    EXPECT_EQ(db.Load<FamilyAsset>("data/monsters/Pompom").get(), pompom.get());
    EXPECT_EQ(db.Load<MonsterFamilyAsset>("data/monsters/Pompom.asset.json").get(), pompom.get());
    // A field's reference and a direct load share one object too.
    EXPECT_EQ(db.Load<Stats>("data/monsters/PompomStats").get(), monster->baseStat.get());

    AssetRef<FamilyAsset> crystal = db.Load<FamilyAsset>("data/Crystal");
    ASSERT_TRUE(crystal);
    ASSERT_EQ(crystal->subFamilies.size(), 2u);
    EXPECT_EQ(crystal->subFamilies[0].owner.get(), crystal.get());  // a reference back to itself
    EXPECT_EQ(crystal->subFamilies[0].tiers.size(), 2u);
    EXPECT_EQ(crystal->subFamilies[0].tiers[0], crystal->subFamilies[1].tiers[0]);  // one template, shared
    EXPECT_EQ(crystal->subFamilies[1].startIndex, 2);
    EXPECT_EQ(crystal->nextFamily, Family::Egg);
    EXPECT_THAT(log.Lines(), ::testing::IsEmpty());

    // Every asset of the type under a folder, subfolders included, ordered by path.
    std::vector<std::string> names;
    for (auto& f : db.LoadAll<FamilyAsset>("data")) names.push_back(f->name());
    EXPECT_THAT(names, ElementsAre("Crystal", "Pompom"));
    // The type asked for takes in derived ones but not the reverse: Pompom counts in both lists,
    // Crystal only as a FamilyAsset.
    EXPECT_EQ(db.LoadAll<MonsterFamilyAsset>("data").size(), 1u);
    EXPECT_EQ(db.LoadAll<Stats>("").size(), 1u);

    // Missing is silent (callers probe numbered names); another type is not.
    EXPECT_FALSE(db.Load<Stats>("data/Nope"));
    EXPECT_THAT(log.Lines(), ::testing::IsEmpty());
    // Crystal is in the cache by now, and the type is still checked when it is taken from there.
    EXPECT_FALSE(db.Load<MonsterFamilyAsset>("data/Crystal"));
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "good/data/Crystal.asset.json: is a FamilyAsset, not a MonsterFamilyAsset"));
}

TEST_F(Assets, ResourcesReachesTheOpenDatabase) {
    {
        // No database exists yet in this test, so the load gives null and logs why. The inner
        // scope ends this capture before one is opened.
        LogCapture log;
        EXPECT_FALSE(Resources::Load<Stats>("data/monsters/PompomStats"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Resources: no asset database is open"));
    }
    // Constructing a database is enough to make it the one Resources uses; nothing is handed over.
    AssetDatabase db(types, Fixture("good"));
    EXPECT_EQ(Resources::Load<Stats>("data/monsters/PompomStats").get(),
              db.Load<Stats>("data/monsters/PompomStats").get());
    // The text is found with its extension and without it.
    EXPECT_EQ(Resources::LoadText("texts/hello.txt"), "Hello, tamer.\n");
    EXPECT_EQ(Resources::LoadText("texts/hello"), "Hello, tamer.\n");
    EXPECT_FALSE(Resources::LoadText("texts/absent"));
}

TEST_F(Assets, TemplateReferencesResolveWithinEachInstance) {
    AssetDatabase db(types, Fixture("good"));
    Scene scene("Test");
    GameObject& holder = scene.CreateObject("Holder");
    TemplateRef<Grid> t = db.LoadTemplate<Grid>("prefabs/Grid");
    ASSERT_TRUE(t);
    EXPECT_THAT(db.errors(), ::testing::IsEmpty());
    // Two instances of one template under the same parent, so that a reference shared between
    // them, or pointing back into the template, can be told from one into its own copy.
    Grid* a = t.Instantiate(holder.transform());
    Grid* b = t.Instantiate(holder.transform());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->transform().parent(), &holder.transform());

    // Every expected address is looked up from this instance's own root. A reference into the
    // other instance would differ in address, even though names and paths are the same in both.
    for (Grid* g : {a, b}) {
        GameObject* root = &g->gameObject();
        GameObject* slot0 = Child(root, "Slots/Slot_0");
        GameObject* slot1 = Child(root, "Slots/Slot_1");
        ASSERT_TRUE(slot0 && slot1);
        EXPECT_EQ(g->first.get(), slot0->GetComponent<Slot>());
        ASSERT_EQ(g->slots.size(), 2u);
        EXPECT_EQ(g->slots[0].get(), slot0->GetComponent<Slot>());
        EXPECT_EQ(g->slots[1].get(), slot1->GetComponent<LockedSlot>());  // the type named in the reference
        EXPECT_EQ(g->holder.get(), root);
        ASSERT_EQ(g->badges.size(), 1u);
        EXPECT_EQ(g->badges[0].label, "one");
        EXPECT_EQ(g->badges[0].target.get(), Child(root, "Slots/Slot_1/Visual"));
        // The nested template's own reference points into its own copy.
        EXPECT_EQ(slot0->GetComponent<Slot>()->visual.get(), Child(slot0, "Visual"));
        EXPECT_EQ(slot1->GetComponent<LockedSlot>()->visual.get(), Child(slot1, "Visual"));
        EXPECT_EQ(slot1->GetComponent<LockedSlot>()->price, 3);
        // Overrides of the nested instance.
        EXPECT_FALSE(slot0->GetComponent<Slot>()->locked);
        EXPECT_TRUE(slot1->GetComponent<Slot>()->locked);
        EXPECT_FALSE(Child(slot1, "Visual")->activeSelf());
        EXPECT_EQ(slot1->transform().localPosition(), vec3(1, 0, 0));
    }
    EXPECT_NE(a->first.get(), b->first.get());
    // Changes to a must reach neither b, made earlier, nor c, made afterwards: an instance owns
    // its values, including the structs inside its lists.
    a->columns = 9;
    a->badges[0].label = "changed";
    Grid* c = t.Instantiate(scene);
    EXPECT_EQ(b->columns, 2);
    EXPECT_EQ(c->columns, 2);
    EXPECT_EQ(c->badges[0].label, "one");

    // Template and asset handles in fields.
    EXPECT_EQ(a->familyAsset.get(), db.Load<FamilyAsset>("data/Crystal").get());
    // A handle held in a field instantiates like one from LoadTemplate, here with a given place
    // and rotation, and the new copy's references are resolved as well.
    Slot* made = a->slotTemplate.Instantiate(scene, vec3(4, 5, 6), kIdentity);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->transform().position(), vec3(4, 5, 6));
    EXPECT_EQ(made->visual.get(), Child(&made->gameObject(), "Visual"));

    // Tools show every kind of reference by where it points.
    EXPECT_EQ(TypeOf<Ref<GameObject>>().describe(&a->holder), a->gameObject().Path());
    EXPECT_EQ(TypeOf<Ref<Slot>>().describe(&a->first), a->first->gameObject().Path());
    EXPECT_EQ(TypeOf<TemplateRef<Slot>>().describe(&a->slotTemplate), a->slotTemplate->path());
    EXPECT_EQ(TypeOf<AssetRef<FamilyAsset>>().describe(&a->familyAsset), "data/Crystal");
    const Ref<GameObject> nothing;
    EXPECT_EQ(TypeOf<Ref<GameObject>>().describe(&nothing), "");

    // Opened this late so that the log can be compared whole: the missing template must add
    // nothing and the wrong root type exactly one line.
    LogCapture log;
    EXPECT_FALSE(db.LoadTemplate("prefabs/Nope"));  // missing is silent, as for data assets
    EXPECT_FALSE(db.LoadTemplate<Grid>("prefabs/Slot"));
    EXPECT_THAT(log.Lines(),
                ElementsAre(::testing::Field(&LogLine::text, "good/prefabs/Slot.prefab.json: the root has no Grid")));
}

TEST_F(Assets, SceneLoadsWithOverridesAndCreationHooksSeeEveryField) {
    AssetDatabase db(types, Fixture("good"));
    Scene scene("Test");
    SceneLoadResult result = db.LoadScene("Main", scene);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.errors, 0u);
    EXPECT_THAT(db.errors(), ::testing::IsEmpty());
    // Three roots, yet five entries in the woken list below: objects deeper in the tree and
    // several components on one object wake as well.
    ASSERT_EQ(result.roots.size(), 3u);
    EXPECT_EQ(result.roots[1]->name(), "Inventory");

    // Hooks ran after the whole scene was built, in file order.
    EXPECT_THAT(Woken(), ElementsAre("Recorder:world", "Grid:Inventory", "Recorder:extra", "Recorder:ui", "Grid:Ui"));

    GameObject* inventory = scene.Find("/Inventory");
    ASSERT_NE(inventory, nullptr);
    Grid* grid = inventory->GetComponent<Grid>();
    EXPECT_EQ(grid->awakeColumns, 3);  // the scene's override, seen in Awake
    // The awake members keep what Awake saw. References set only after the hooks would leave this
    // false, although first is set by the time the test looks.
    EXPECT_TRUE(grid->awakeFirstSet);
    EXPECT_EQ(grid->awakeSlots, 2u);
    EXPECT_EQ(grid->holder.get(), scene.Find("/Ui"));  // an override referring to the scene
    EXPECT_EQ(inventory->transform().localPosition(), vec3(0, 0, 5));
    EXPECT_EQ(grid->familyAsset.get(), db.Load<FamilyAsset>("data/Crystal").get());

    GameObject* slot0 = scene.Find("/Inventory/Slots/Slot_0");
    ASSERT_NE(slot0, nullptr);
    EXPECT_FALSE(slot0->activeSelf());
    EXPECT_TRUE(slot0->GetComponent<Slot>()->locked);
    EXPECT_TRUE(scene.Find("/Inventory/Slots/Slot_1")->GetComponent<Slot>()->locked);  // from the template
    EXPECT_NE(scene.Find("/Inventory/Extra"), nullptr);

    Grid* ui = scene.Find("/Ui")->GetComponent<Grid>();
    // References in the scene lead into objects that a template instance brought in, so they can
    // be resolved only once the instances are built.
    EXPECT_EQ(ui->first.get(), scene.Find("/Inventory/Slots/Slot_1")->GetComponent<Slot>());
    EXPECT_EQ(ui->holder.get(), scene.Find("/World"));
    ASSERT_EQ(ui->slots.size(), 2u);
    EXPECT_EQ(ui->slots[0].get(), slot0->GetComponent<Slot>());
    EXPECT_TRUE(ui->awakeFirstSet);
}

// Each case writes a few files, loads one, and expects one exact line naming file, object and field.
struct ErrorCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    // Each pair is a path inside the temporary assets folder and the file's full text.
    std::vector<std::pair<std::string, std::string>> files;
    std::string load;  // "template:PATH", "asset:PATH" or "scene:NAME"
    // Compared whole, so any change to the wording of a message has to be made here too.
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// Cases about Kinds write their template to this path as well. The file's name need not match the
// root's, which is why their lines read "Grid.prefab.json: /K".
const std::string kGrid = "prefabs/Grid.prefab.json";
const std::string kAsset = "data/F.asset.json";

// Puts the fields on a root Grid with one Slot at Slots/Slot_0, so that path resolves while
// Slots/Slot_9 does not. The argument is a complete JSON object, braces included, and goes in
// unchecked, so a case may pass faulty fields.
std::string GridWith(const std::string& fields) {
    return R"({"name": "Grid", "components": [{"type": "Grid", "fields": )" + fields +
           R"(}], "children": [{"name": "Slots", "children": [{"name": "Slot_0", "components": [{"type": "Slot"}]}]}]})";
}
// The same for a single Kinds component on a root named K with no children, so the lines place it
// at /K.
std::string KindsWith(const std::string& fields) {
    return R"({"name": "K", "components": [{"type": "Kinds", "fields": )" + fields + "}]}";
}

// A misspelt name is answered with the nearest known one ("colums" gives "columns"), a value of
// the wrong kind with the value itself. List places count from 0, so the second badge is
// badges[1]. In the ParseError text, column 18 is the closing brace after the stray comma. kGrid
// and kAsset stand above this table because objects in one source file are initialised in order,
// and the table copies their text.
const std::vector<ErrorCase> kErrorCases = {
    {"BadBool",
     {{kGrid,
       R"({"name": "Grid", "children": [{"name": "Slot_0", "components": [{"type": "Slot", "fields": {"locked": "yes"}}]}]})"}},
     "template:prefabs/Grid",
     R"(assets/prefabs/Grid.prefab.json: /Grid/Slot_0 Slot.locked: expected a bool, got "yes")"},
    {"UnknownField",
     {{kGrid, GridWith(R"({"colums": 2})")}},
     "template:prefabs/Grid",
     R"(assets/prefabs/Grid.prefab.json: /Grid Grid.colums: unknown field (did you mean "columns"?))"},
    {"UnknownComponent",
     {{kGrid, R"({"name": "Grid", "components": [{"type": "Gird"}]})"}},
     "template:prefabs/Grid",
     R"(assets/prefabs/Grid.prefab.json: /Grid: unknown component type "Gird" (did you mean "Grid"?))"},
    {"UnknownObjectKey",
     {{kGrid, R"({"name": "Grid", "childs": []})"}},
     "template:prefabs/Grid",
     R"(assets/prefabs/Grid.prefab.json: /Grid: unknown key "childs" (did you mean "children"?))"},
    {"BadEnumName",
     {{kAsset, R"({"type": "FamilyAsset", "fields": {"type": "Crystl"}})"}},
     "asset:data/F",
     R"(assets/data/F.asset.json: FamilyAsset.type: Family has no member "Crystl" (did you mean "Crystal"?))"},
    {"EnumValueNotAMember",
     {{kAsset, R"({"type": "FamilyAsset", "fields": {"type": 3}})"}},
     "asset:data/F",
     R"(assets/data/F.asset.json: FamilyAsset.type: Family has no member with value 3)"},
    {"NestedListElement",
     {{kAsset, R"({"type": "FamilyAsset", "fields": {"subFamilies": [{}, {"startIndex": "two"}]}})"}},
     "asset:data/F",
     R"(assets/data/F.asset.json: FamilyAsset.subFamilies[1].startIndex: expected an integer, got "two")"},
    {"UnknownAssetType",
     {{kAsset, R"({"type": "FamilyAset"})"}},
     "asset:data/F",
     R"(assets/data/F.asset.json: unknown data asset type "FamilyAset" (did you mean "FamilyAsset"?))"},
    {"ParseError",
     {{kAsset, "{\"type\": \"Stats\",}"}},
     "asset:data/F",
     "assets/data/F.asset.json: parse error at line 1, column 18: syntax error while parsing object key - unexpected "
     "'}'; expected string literal"},
    {"ObjectPathNotFound",
     {{kGrid, GridWith(R"({"first": "Slots/Slot_9"})")}},
     "template:prefabs/Grid",
     R"(assets/prefabs/Grid.prefab.json: /Grid Grid.first: no object "Slots/Slot_9")"},
    {"ObjectLacksComponent",
     {{kGrid, GridWith(R"({"first": "."})")}},
     "template:prefabs/Grid",
     R"(assets/prefabs/Grid.prefab.json: /Grid Grid.first: "." has no Slot)"},
    {"NamedComponentMissing",
     {{kGrid, GridWith(R"({"first": {"path": "Slots/Slot_0", "component": "LockedSlot"}})")}},
     "template:prefabs/Grid",
     R"(assets/prefabs/Grid.prefab.json: /Grid Grid.first: "Slots/Slot_0" has no LockedSlot)"},
    {"ReferenceInListOfStructs",
     {{kGrid, GridWith(R"({"badges": [{"target": "."}, {"target": "Nope"}]})")}},
     "template:prefabs/Grid",
     R"(assets/prefabs/Grid.prefab.json: /Grid Grid.badges[1].target: no object "Nope")"},
    {"TemplateInstanceMissing",
     {{kGrid, R"({"name": "Grid", "children": [{"template": "prefabs/Nope"}]})"}},
     "template:prefabs/Grid",
     R"(assets/prefabs/Grid.prefab.json: /Grid/Nope: no template "prefabs/Nope")"},
    {"TemplateFieldMissing",
     {{kGrid, GridWith(R"({"slotTemplate": "prefabs/Nope"})")}},
     "template:prefabs/Grid",
     R"(assets/prefabs/Grid.prefab.json: /Grid Grid.slotTemplate: no template "prefabs/Nope")"},
    {"TemplateRootLacksType",
     {{kGrid, GridWith(R"({"slotTemplate": "prefabs/Plain"})")}, {"prefabs/Plain.prefab.json", R"({"name": "Plain"})"}},
     "template:prefabs/Grid",
     R"(assets/prefabs/Grid.prefab.json: /Grid Grid.slotTemplate: the root of "prefabs/Plain" has no Slot)"},
    {"TemplateContainsItself",
     {{"prefabs/Loop.prefab.json", R"({"children": [{"template": "prefabs/Loop"}]})"}},
     "template:prefabs/Loop",
     R"(assets/prefabs/Loop.prefab.json: /Loop/Loop: template "prefabs/Loop" contains itself)"},
    {"AssetOfAnotherType",
     {{kGrid, GridWith(R"({"familyAsset": "data/S"})")}, {"data/S.asset.json", R"({"type": "Stats"})"}},
     "template:prefabs/Grid",
     R"(assets/prefabs/Grid.prefab.json: /Grid Grid.familyAsset: "data/S" is a Stats, not a FamilyAsset)"},
    {"AssetMissing",
     {{kGrid, GridWith(R"({"familyAsset": "data/Nope"})")}},
     "template:prefabs/Grid",
     R"(assets/prefabs/Grid.prefab.json: /Grid Grid.familyAsset: no data asset "data/Nope")"},
    {"CustomKindName",
     {{kGrid, KindsWith(R"({"ease": "Bounce"})")}},
     "template:prefabs/Grid",
     R"(assets/prefabs/Grid.prefab.json: /K Kinds.ease: unknown Ease "Bounce")"},
    {"NamedCustomKindInList",
     {{kGrid, KindsWith(R"({"sprites": ["star", "moon"]})")}},
     "template:prefabs/Grid",
     R"(assets/prefabs/Grid.prefab.json: /K Kinds.sprites[1]: unknown sprite "moon")"},
    {"IntegerOutOfRange",
     {{kGrid, KindsWith(R"({"small": 300})")}},
     "template:prefabs/Grid",
     R"(assets/prefabs/Grid.prefab.json: /K Kinds.small: 300 is out of range [0, 255])"},
    {"BadColour",
     {{kGrid, KindsWith(R"({"tint": "#12"})")}},
     "template:prefabs/Grid",
     R"(assets/prefabs/Grid.prefab.json: /K Kinds.tint: expected a colour "#RRGGBB" or "#RRGGBBAA", got "#12")"},
    {"WrongVectorShape",
     {{kGrid, KindsWith(R"({"v3": [1, 2]})")}},
     "template:prefabs/Grid",
     R"(assets/prefabs/Grid.prefab.json: /K Kinds.v3: expected [x, y, z], got [1,2])"},
    {"SceneReferenceNotFound",
     {{"scenes/S.scene.json",
       R"({"objects": [{"name": "A", "components": [{"type": "Grid", "fields": {"holder": "/B"}}]}]})"}},
     "scene:S",
     R"(assets/scenes/S.scene.json: /A Grid.holder: no object "/B")"},
    {"OverrideOfMissingObject",
     {{"scenes/S.scene.json",
       R"({"objects": [{"template": "prefabs/P", "name": "Inst", "overrides": {"Nope": {"active": false}}}]})"},
      {"prefabs/P.prefab.json", R"({"name": "P"})"}},
     "scene:S",
     R"(assets/scenes/S.scene.json: /Inst: overrides: no object "Nope" in the template)"},
    {"OverrideOfMissingComponent",
     {{"scenes/S.scene.json",
       R"({"objects": [{"template": "prefabs/P", "overrides": {".": {"Slot": {"locked": true}}}}]})"},
      {"prefabs/P.prefab.json", R"({"name": "P"})"}},
     "scene:S",
     R"(assets/scenes/S.scene.json: /P: has no Slot to override)"},
    {"OverrideBadValue",
     {{"scenes/S.scene.json",
       R"({"objects": [{"template": "prefabs/P", "overrides": {"In": {"Slot": {"locked": 1}}}}]})"},
      {"prefabs/P.prefab.json", R"({"name": "P", "children": [{"name": "In", "components": [{"type": "Slot"}]}]})"}},
     "scene:S",
     R"(assets/scenes/S.scene.json: /P/In Slot.locked: expected a bool, got 1)"},
};

// Not built on the Assets fixture: each case makes its own registry, folder and database, so
// nothing cached passes from one case to the next.
class LoadErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(LoadErrors, NameFileObjectPathAndField) {
    const ErrorCase& c = GetParam();
    TypeRegistry types;
    RegisterTestTypes(types);
    // Declared before the database, so it is destroyed after it and the files stay for as long as
    // the database is open.
    TempAssets folder;
    for (const auto& [path, text] : c.files) folder.Write(path, text);
    LogCapture log;
    AssetDatabase db(types, folder.root);
    Scene scene("Test");
    // The part after the first colon: "asset:data/F" gives "data/F" and "scene:S" gives "S". The
    // part before it picks the branch below.
    const std::string what = c.load.substr(c.load.find(':') + 1);
    if (c.load.starts_with("template:")) {
        auto t = db.LoadTemplate(what);
        // Some faults may leave no template at all and others a usable one with bad fields; both
        // are accepted here, since the reported line is what counts.
        if (t) t.Instantiate(scene);
        if (t) t.Instantiate(scene);  // a second copy reports nothing new
    } else if (c.load.starts_with("asset:")) {
        // The second call must not report the fault again. The results are dropped, as a case may
        // or may not yield an asset.
        db.Load<DataAsset>(what);
        db.Load<DataAsset>(what);
    } else {
        EXPECT_FALSE(db.LoadScene(what, scene).ok);
    }
    // The list of errors must be exactly this one line, and the log must hold it once. Together
    // they catch extra errors as well as a repeat from the second load or instance.
    EXPECT_THAT(db.errors(), ElementsAre(c.expected));
    EXPECT_EQ(log.Count(c.expected), 1);
}

// Names each test after its case, as in Assets/LoadErrors.NameFileObjectPathAndField/BadBool, so a
// single case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Assets, LoadErrors, ::testing::ValuesIn(kErrorCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Assets, BadFieldsKeepTheirDefaultsAndTheRestLoads) {
    TempAssets folder;
    folder.Write("prefabs/K.prefab.json",
                 KindsWith(R"({"count": "many", "flag": true, "ints": [1, "x", 3], "label": "kept"})"));
    folder.Write("scenes/S.scene.json", R"({"objects": [{"template": "prefabs/K"}]})");
    AssetDatabase db(types, folder.root);
    Scene scene("Test");
    TemplateRef<Kinds> t = db.LoadTemplate<Kinds>("prefabs/K");
    ASSERT_TRUE(t);
    // The template is handed out in spite of its faults and remembers them; the scene load at the
    // end depends on that.
    EXPECT_TRUE(t->hadErrors());
    Kinds* k = t.Instantiate(scene);
    // 7 is the default, kept because the text "many" is no integer.
    EXPECT_EQ(k->count, 7);
    EXPECT_TRUE(k->flag);
    EXPECT_THAT(k->ints, ElementsAre(1, 0, 3));  // the bad element alone is left at its default
    EXPECT_EQ(k->label, "kept");
    // One error for count and one for the second element of ints.
    EXPECT_EQ(db.errors().size(), 2u);
    // A scene built on a broken template is not clean, though it reports nothing new itself.
    SceneLoadResult r = db.LoadScene("S", scene);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errors, 0u);
    EXPECT_EQ(r.roots.size(), 1u);
}

TEST_F(Assets, OverridesMergeStructsReplaceListsAndReferences) {
    TempAssets folder;
    // The template sets only tier and the scene only family, so Crystal with tier 5 can come only
    // from merging field by field. The list goes from three elements to [7], where merging by
    // place would give [7, 2, 3].
    folder.Write("prefabs/K.prefab.json", KindsWith(R"({"infos": {"tier": 5}, "ints": [1, 2, 3], "label": "t"})"));
    // All three kinds of reference are filled here, a single one, a list and an object, so that
    // the scene has something to clear in each.
    folder.Write(kGrid,
                 GridWith(R"({"first": "Slots/Slot_0", "slots": ["Slots/Slot_0", "Slots/Slot_0"], "holder": "."})"));
    folder.Write("scenes/S.scene.json", R"({"objects": [
        {"template": "prefabs/K", "overrides": {".": {"Kinds": {"infos": {"family": "Crystal"}, "ints": [7]}}}},
        {"template": "prefabs/Grid", "overrides": {".": {"Grid": {"slots": [], "first": null, "holder": ""}}}}]})");
    AssetDatabase db(types, folder.root);
    Scene scene("Test");
    // ok alone would not say which override was refused, so the errors are printed with the
    // failure.
    ASSERT_TRUE(db.LoadScene("S", scene).ok) << ::testing::PrintToString(db.errors());
    Kinds* k = scene.Find("/K")->GetComponent<Kinds>();
    EXPECT_EQ(k->infos.family, Family::Crystal);  // merged over the template's value
    EXPECT_EQ(k->infos.tier, 5);
    EXPECT_THAT(k->ints, ElementsAre(7));  // a list is replaced whole
    EXPECT_EQ(k->label, "t");
    // The template's references under an override are gone, not written into the new value.
    Grid* g = scene.Find("/Grid")->GetComponent<Grid>();
    EXPECT_TRUE(g->slots.empty());
    EXPECT_FALSE(g->first);
    EXPECT_FALSE(g->holder);
}

TEST_F(Assets, PathsThatLeaveTheAssetsFolderAreRefused) {
    TempAssets folder;
    // A real asset beside the assets folder. Without it the refused loads would fail anyway for
    // want of a file, and the test would prove nothing.
    folder.Write("../outside/Secret.asset.json", R"({"type": "Stats", "fields": {"health": 1}})");
    folder.Write("data/Inside.asset.json", R"({"type": "Stats"})");
    fs::create_directories(folder.root / "linked");
    // One link to a file and one to a folder, both with harmless-looking paths: only following the
    // link shows where they lead.
    fs::create_symlink(folder.base / "outside" / "Secret.asset.json", folder.root / "data" / "Link.asset.json");
    fs::create_directory_symlink(folder.base / "outside", folder.root / "linked" / "out");
    folder.Write("prefabs/G.prefab.json", GridWith(R"({"familyAsset": "../outside/Secret"})"));
    AssetDatabase db(types, folder.root);
    LogCapture log;

    struct Case {
        std::string path;
        std::string message;
    };
    // In the second case data/.. is back at the assets folder and the next .. leaves it, so
    // looking at the start of a path is not enough. Absolute paths have a message of their own,
    // and links name the link as the reason.
    const std::vector<Case> cases = {
        {"../outside/Secret", R"(Resources: "../outside/Secret" leads out of the assets folder)"},
        {"data/../../outside/Secret", R"(Resources: "data/../../outside/Secret" leads out of the assets folder)"},
        {"/etc/passwd", R"(Resources: "/etc/passwd" is absolute; resource paths are relative to the assets folder)"},
        {"data/Link", R"(Resources: "data/Link" leads out of the assets folder (through a symbolic link))"},
        {"linked/out/Secret",
         R"(Resources: "linked/out/Secret" leads out of the assets folder (through a symbolic link))"},
    };
    for (const Case& c : cases) {
        // Puts the path into a failure's output, since all cases fail on the same lines.
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(db.Load<Stats>(c.path));
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.message));
    }
    EXPECT_TRUE(db.Load<Stats>("data/Inside"));
    // Unusual spelling alone is no reason to refuse: the dot and the doubled slash reduce to
    // data/Inside.
    EXPECT_TRUE(db.Load<Stats>("./data//Inside"));
    // Texts, folder listings and templates are held to the same rule as single assets.
    EXPECT_FALSE(db.LoadText("../outside/Secret.asset.json"));
    EXPECT_EQ(db.LoadAll<Stats>("data").size(), 1u);  // the link is skipped, and said so
    EXPECT_FALSE(db.LoadAll<Stats>("../outside").size());
    EXPECT_FALSE(db.LoadTemplate("../outside/x"));

    // Cleared so that the line looked for next comes from the template's field. The template
    // itself still loads; only the reference is refused.
    log.Clear();
    EXPECT_TRUE(db.LoadTemplate<Grid>("prefabs/G"));
    EXPECT_TRUE(log.Contains(
        LogLevel::Error,
        R"(assets/prefabs/G.prefab.json: /Grid Grid.familyAsset: "../outside/Secret" leads out of the assets folder)"));
}

TEST_F(Assets, UnloadReleasesWhatNothingHolds) {
    TempAssets folder;
    folder.Write("data/S.asset.json", R"({"type": "Stats"})");
    folder.Write("data/F.asset.json", R"({"type": "MonsterFamilyAsset", "fields": {"baseStat": "data/S"}})");
    folder.Write("prefabs/T.prefab.json", GridWith(R"({"familyAsset": "data/F"})"));
    AssetDatabase db(types, folder.root);

    AssetRef<FamilyAsset> family = db.Load<FamilyAsset>("data/F");
    ASSERT_TRUE(family);
    // A counter shared by all tests, so only its change from here on says anything.
    int made = Stats::constructed;
    // Nothing is released while family is held, directly or through what it refers to.
    EXPECT_EQ(db.UnloadUnusedAssets(), 0u);  // the stats are held through the family
    family.Reset();
    // The family and its stats. The stats lose their last holder only when the family goes, so one
    // call has to follow the chain to the end.
    EXPECT_EQ(db.UnloadUnusedAssets(), 2u);
    EXPECT_TRUE(db.Load<Stats>("data/S"));
    EXPECT_EQ(Stats::constructed, made + 1);  // loaded anew
    // The handle from the load above was a temporary, so this empties the cache again and the
    // counts for the template start from nothing loaded.
    db.UnloadUnusedAssets();

    // A template holds what its fields name until it goes itself.
    TemplateRef<Grid> grid = db.LoadTemplate<Grid>("prefabs/T");
    ASSERT_TRUE(grid);
    made = Stats::constructed;
    // The chain is one longer now: the template holds the family, which holds the stats.
    EXPECT_EQ(db.UnloadUnusedAssets(), 0u);
    grid.Reset();
    // The template, the family and the stats, again all in one call.
    EXPECT_EQ(db.UnloadUnusedAssets(), 3u);
    EXPECT_TRUE(db.Load<Stats>("data/S"));
    EXPECT_EQ(Stats::constructed, made + 1);
}

// Naming itself in a field is allowed, unlike the TemplateContainsItself case: a field only holds
// a handle, while a nested child would have to be built without end.
TEST_F(Assets, ATemplateMayReferToItself) {
    TempAssets folder;
    // The root needs both components: Grid because it is loaded as one, Slot because slotTemplate
    // accepts only a template with a Slot at its root.
    folder.Write("prefabs/Self.prefab.json",
                 R"({"components": [{"type": "Slot"}, {"type": "Grid", "fields": {"slotTemplate": "prefabs/Self"}}]})");
    AssetDatabase db(types, folder.root);
    Scene scene("Test");
    TemplateRef<Grid> self = db.LoadTemplate<Grid>("prefabs/Self");
    ASSERT_TRUE(self);
    EXPECT_THAT(db.errors(), ::testing::IsEmpty());
    Grid* first = self.Instantiate(scene);
    ASSERT_TRUE(first->slotTemplate);
    // The field leads to the template already loaded, not to a second copy of it.
    EXPECT_EQ(first->slotTemplate.get(), self.get());
    // One more level is built only because it is asked for here, and it is an object of its own.
    Slot* second = first->slotTemplate.Instantiate(scene);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(&second->gameObject(), &first->gameObject());
    // It holds itself, so it stays loaded; closing the database lets it go (no leak).
}

TEST(AssetsRegistry, ProblemsNameWhatIsMissing) {
    struct Loose {
        int x = 0;
    };
    // One member for each sort of type the registry must be told about: a struct, an enum and a
    // custom kind. None of them is registered in this test.
    struct Holder : Component {
        Loose loose;
        Family family = Family::None;
        std::string icon;
    };
    struct Derived : Holder {};
    TypeRegistry reg;
    reg.Component<Derived>("Derived").Base<Holder>();
    // Both this validator and the Base above name Holder before it is registered, and neither may
    // count as a problem.
    reg.AddValidator<Holder>([](const Holder&, ValidationContext&) {});
    reg.Component<Slot>("Slot");
    // Takes a name already in use; the lookup that follows shows that the first registration keeps
    // it.
    reg.Component<LockedSlot>("Slot");
    EXPECT_EQ(reg.FindClass("Slot")->type, std::type_index(typeid(Slot)));
    // The third argument of the last field names the custom kind that is to read it instead of the
    // plain string reader.
    reg.Component<Holder>("Holder")
        .Field("loose", &Holder::loose)
        .Field("family", &Holder::family)
        .Field("icon", &Holder::icon, "icon");
    // Asked for only after everything is registered, so the order of the calls above does not
    // matter to the result.
    const std::vector<std::string> problems = reg.Problems();
    EXPECT_THAT(problems, ::testing::Contains(::testing::HasSubstr("the name \"Slot\" is registered for both")));
    EXPECT_THAT(problems, ::testing::Contains(::testing::HasSubstr("Holder.loose: the struct")));
    EXPECT_THAT(problems, ::testing::Contains(::testing::HasSubstr("Holder.family: the enum")));
    EXPECT_THAT(problems, ::testing::Contains("Holder.icon names the custom kind \"icon\", which is not registered"));
    // The doubled name, loose, family and icon make four.
    EXPECT_EQ(problems.size(), 4u);  // Holder, named as a base first, is registered by the end
}

}  // namespace
