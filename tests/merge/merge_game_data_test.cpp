// The game's own merge data and the grid test scene, loaded from assets/ as the game does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/assets_tool.h"
#include "assets/check.h"
#include "camera/camera.h"
#include "core/log.h"
#include "game/merge/grid_test_manager.h"
#include "game/merge/merge_grid_cursor_slot_collision.h"
#include "game/merge/merge_query.h"
#include "merge_fixture.h"
#include "physics/layers.h"
#include "renderdata/mesh_renderer.h"

using namespace menagerie;
using namespace menagerie::test;
using F = MergeFamily;

namespace {

// The real assets folder, with the game's layer table and every type the game knows (the monster
// families' tiers are monsters).
struct GameData {
    // Declared before db, which is built on it, so that it is destroyed after db.
    eng::TypeRegistry types;
    std::unique_ptr<eng::AssetDatabase> db;
    GameData() {
        RegisterAppTypes(types);
        // No folder is passed, unlike in MergeFixture, so the database settles on the game's own
        // assets root; the layer table's path is then built from root().
        db = std::make_unique<eng::AssetDatabase>(types);
        eng::PhysicsLayers::LoadFromFile((db->root() / "physics/layers.json").string());
        // The catalogue pointer is static and outlives a test. Clearing it keeps a catalogue that
        // another fixture built in code out of these tests. Nothing in this file sets a new one,
        // so Instance() has to come up with the game's own.
        SO_MergeDatas::SetInstance(nullptr);
    }
    // A destructor's body runs before its members are destroyed, so the static pointer is dropped
    // while the database still exists.
    ~GameData() { SO_MergeDatas::SetInstance(nullptr); }
};

// The check is given the whole assets root, so its problems are filtered by their text: a merge
// folder or GridTest anywhere in the line, or "registry:" at its very start. Problems in other
// assets do not fail the test.
bool IsMergeFile(const std::string& line) {
    return line.find("assets/merge/") != std::string::npos || line.find("prefabs/merge/") != std::string::npos ||
           line.find("GridTest") != std::string::npos || line.starts_with("registry:");
}

// Asks the rule of `own` at tier t what it makes of `target` at tier u; the reverse is not tried.
// The return value of GetMergeResult is dropped, so a refusal shows as infos left at its defaults,
// written {} in the table below. The family must be in the catalogue, since the pointer is
// dereferenced at once.
MergeItemInfos Result(F own, int t, F target, int u) {
    MergeItemInfos infos;
    SO_MergeDatas::GetFamily_Static(own, true)->GetMergeResult(t, target, u, infos);
    return infos;
}

}  // namespace

TEST(MergeGameData, TheMergeDataChecksClean) {
    GameData g;
    const eng::AssetCheckReport report = eng::CheckAssets(g.types, g.db->root());
    std::vector<std::string> ours;
    for (const std::string& line : report.problems)
        if (IsMergeFile(line)) ours.push_back(line);
    // Comparing the lines rather than their number makes a failure print the problems themselves.
    EXPECT_THAT(ours, ::testing::IsEmpty());
}

TEST(MergeGameData, EveryTierOfEveryFamilyShows) {
    GameData g;
    eng::Scene scene("Data");
    SO_MergeDatas* datas = SO_MergeDatas::Instance();
    ASSERT_NE(datas, nullptr);
    eng::LogCapture log;
    // Starts at 1 because 0 is the family number stored for an empty cell; the count is an
    // exclusive upper bound.
    for (int v = 1; v < kMergeFamilyCount; ++v) {
        const auto family = static_cast<F>(v);
        const SO_MergeFamily* f = datas->GetFamily(family, true);
        ASSERT_NE(f, nullptr) << ToString(family);
        EXPECT_GE(f->TierCount(), family == F::Crystal ? 4 : 2) << ToString(family);
        for (int t = 0; t < f->TierCount(); ++t) {
            MergeGridObject* o = datas->CreateGridObject(family, t);
            ASSERT_NE(o, nullptr) << ToString(family) << t;
            ASSERT_NE(o->visualObject(), nullptr) << ToString(family) << t;
            EXPECT_FALSE(o->visualObject()->GetComponentsInChildren<eng::MeshRenderer>().empty())
                << ToString(family) << t;
        }
        // TierCount() is one past the last tier: with five tiers, 0 to 4 can be made and 5 gives
        // null.
        EXPECT_EQ(datas->CreateGridObject(family, f->TierCount()), nullptr);
    }
    // gtest evaluates the streamed part on failure alone, so front() is not called on an empty
    // list.
    EXPECT_TRUE(g.db->errors().empty()) << g.db->errors().front();
}

TEST(MergeGameData, TheFamiliesChainAsTheGameNeeds) {
    GameData g;
    ASSERT_NE(SO_MergeDatas::Instance(), nullptr);
    // One merge: `own` at tier t receives `target` at tier u. A resource leads to the first tier
    // of the next form, not to the next tier: Fennominion 2 with EvoResRed 1 gives 3, but
    // Fennominion 4 with EvoResRed 2 gives 6, skipping 5.
    struct Case {
        const char* why;
        F own;
        int t;
        F target;
        int u;
        MergeItemInfos expected;
    } cases[] = {
        {"two equal monsters grow", F::MonsterPompom, 0, F::MonsterPompom, 0, {F::MonsterPompom, 1}},
        {"the tutorial feeds a crystal to the starting monster",
         F::MonsterFennominion,
         0,
         F::Crystal,
         0,
         {F::MonsterFennominion, 1}},
        {"a crystal's own rule takes no monster", F::Crystal, 0, F::MonsterFennominion, 0, {}},
        {"the end of a form waits for its resource", F::MonsterFennominion, 2, F::MonsterFennominion, 2, {}},
        {"the resource opens the next form", F::MonsterFennominion, 2, F::EvoResRed, 1, {F::MonsterFennominion, 3}},
        {"and the one after", F::MonsterFennominion, 4, F::EvoResRed, 2, {F::MonsterFennominion, 6}},
        {"another family's resource does nothing", F::MonsterFennominion, 2, F::EvoResPink, 1, {}},
        {"resources merge among themselves", F::EvoResRed, 0, F::EvoResRed, 0, {F::EvoResRed, 1}},
        {"crystals too, up to their last tier", F::Crystal, 3, F::Crystal, 3, {F::Crystal, 4}},
        {"the last tier is the maximum", F::Crystal, 4, F::Crystal, 4, {}},
        {"the test cubes cross their two sub-families", F::CubeTest, 2, F::CubeTest, 2, {F::CubeTest, 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(Result(c.own, c.t, c.target, c.u), c.expected) << c.why;
    // Every monster form but the last has its way on.
    for (F m : {F::MonsterPompom, F::MonsterFennominion, F::MonsterRacoonter, F::MonsterDevilain, F::MonsterPelimbo,
                F::MonsterKitteno, F::MonsterLileaf}) {
        const SO_MergeFamily* f = SO_MergeDatas::GetFamily_Static(m, true);
        ASSERT_GE(f->listSubFamilies.size(), 3u) << ToString(m);
        EXPECT_NE(dynamic_cast<const SO_MergeFamily_Monster*>(f), nullptr) << ToString(m);
        for (size_t s = 0; s + 1 < f->listSubFamilies.size(); ++s) {
            const SubMergeFamily& sub = f->listSubFamilies[s];
            // Takes the form at its first tier and offers it the object its sub-family asks for.
            // The result must be the first tier of the following form, which also proves that a
            // monster need not reach the end of a form before it evolves.
            EXPECT_EQ(Result(m, sub.startIndex, sub.specificObjectFamily(), sub.specificObjectTier()).tier,
                      f->listSubFamilies[s + 1].startIndex)
                << ToString(m) << " form " << s;
        }
    }
}

namespace {

// The grid test scene from its file, the finger driven by hand.
struct GridTestSceneFile {
    // Member order matters, as destruction runs backwards: the asset data outlives the scene
    // loaded from it, the store outlives the Prefs scope that refers to it, and the scene outlives
    // the app that runs it.
    GameData data;
    std::unique_ptr<eng::PrefStore> store = eng::PrefStore::OpenInMemory();
    eng::Prefs::Scope prefs{*store};
    std::shared_ptr<HandInput> hand = std::make_shared<HandInput>();
    std::unique_ptr<eng::Scene> scene;
    std::unique_ptr<eng::App> app;
    eng::ScopedConnection sampling;

    GridTestSceneFile() { Start(); }
    ~GridTestSceneFile() { Stop(); }
    // Can follow Stop() to play a second launch, since data and store are kept between the two.
    // The input source is in place before sampling begins, and both before the scene loads.
    void Start() {
        eng::Time::Reset();
        eng::Input::Reset();
        eng::Input::SetSource(hand);
        scene = std::make_unique<eng::Scene>("GridTest");
        app = std::make_unique<eng::App>(*scene);
        sampling = eng::Input::SampleEveryFrame(*app);
        const eng::SceneLoadResult loaded = data.db->LoadScene("GridTest", *scene);
        EXPECT_TRUE(loaded.ok) << (data.db->errors().empty() ? "" : data.db->errors().front());
        // Grids save at the end of a frame, so this one gets the first fill into the store before
        // a test looks.
        app->Frame(1.0f / 60.0f);
    }
    // Goes from the user to the used: sampling lets go of the app, the app quits while its scene
    // is still there, and the scene goes last. It needs a running app, so each Stop() must be
    // followed by Start() before the next one, the destructor's included.
    void Stop() {
        sampling.Disconnect();
        app->Quit();
        app.reset();
        scene.reset();
        eng::Input::Reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) app->Frame(1.0f / 60.0f);
    }
    // Screen point of a cell, to be used as a finger position. A cell that is missing or off
    // screen fails the test but still returns, with the origin if it was not found.
    eng::vec2 Cell(int x, int y) {
        const std::optional<CellOnScreen> at = LocateCell(*scene, "GridTest", {x, y});
        EXPECT_TRUE(at && at->onScreen) << x << "," << y;
        return at ? at->point : eng::vec2(0.0f);
    }
    // Presses for one frame at the start, moves in 18 equal steps, then lifts. Over 180 pixels
    // that is 10 per frame, and at i = 18 the finger is on the target before it is released. The
    // 12 frames after that, 0.2 seconds, let the drop play out.
    void Drag(eng::vec2 from, eng::vec2 to) {
        hand->position = from;
        hand->down = true;
        Frames(1);
        for (int i = 1; i <= 18; ++i) {
            hand->position = from + (to - from) * (static_cast<float>(i) / 18);
            Frames(1);
        }
        hand->down = false;
        Frames(12);
    }
    // Returns a copy, so a state taken before a drag can still be compared after it. at(0) throws
    // if the scene has no grid; a cell that is not found gives a default state.
    GridCellState At(int x, int y) {
        const std::vector<GridState> grids = QueryGrids(*scene);
        for (const GridCellState& c : grids.at(0).cells)
            if (c.x == x && c.y == y) return c;
        return {};
    }
    std::string Stored() { return store->GetString("GridTest1"); }
};

}  // namespace

TEST(MergeGameData, ResourcesStartWithTheStarsOfTheirTier) {
    // Captured before the scene exists, because the message looked for would be logged while
    // objects are being created.
    auto log = std::make_unique<eng::LogCapture>();
    GridTestSceneFile s;
    s.Frames(1);
    EXPECT_EQ(log->Count("_uiMonsterStar is null."), 0);
    int resources = 0;
    for (MergeGridObject* o : s.scene->FindObjectsOfType<MergeGridObject>()) {
        const auto* resource = dynamic_cast<MergeGridObjectMergeable_Resource*>(o);
        if (!resource) continue;
        ++resources;
        const eng::Transform* stars = o->transform().Find("Badge/Stars");
        ASSERT_NE(stars, nullptr);
        // Tier t: group t / 3 shows stars 0 .. t % 3, every other star is hidden.
        const char* groups[] = {"Silver", "Gold", "Rubis"};
        for (int g = 0; g < 3; ++g)
            for (int j = 0; j < 3; ++j) {
                const eng::Transform* star = stars->Find(std::string(groups[g]) + std::to_string(j));
                ASSERT_NE(star, nullptr);
                // For tier 4, 4 / 3 = 1 picks Gold and 4 % 3 = 1 shows Gold0 and Gold1; Gold2 and
                // the other two groups stay hidden.
                EXPECT_EQ(star->gameObject().activeSelf(), g == o->tier() / 3 && j <= o->tier() % 3)
                    << ToString(o->family()) << o->tier() << " " << groups[g] << j;
            }
    }
    // Without a resource in the scene the loop above would check nothing and still pass.
    EXPECT_GE(resources, 1) << "the scene holds resources";
}

TEST(MergeGameData, TheGridTestSceneDragsMergesAndSnapsBack) {
    GridTestSceneFile s;
    const std::vector<GridState> grids = QueryGrids(*s.scene);
    ASSERT_EQ(grids.size(), 1u);
    EXPECT_EQ(grids[0].size, eng::ivec2(4, 3));
    EXPECT_EQ(s.At(0, 0).family, F::CubeTest);
    EXPECT_EQ(s.At(1, 0).family, F::CubeTest);
    EXPECT_FALSE(s.Stored().empty()) << "the first fill is stored";
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y) EXPECT_TRUE(s.Cell(x, y) != eng::vec2(0.0f));

    // Two equal cubes merge in the receiver's cell, and the document shows it.
    s.Drag(s.Cell(0, 0), s.Cell(1, 0));
    EXPECT_TRUE(s.At(0, 0).empty);
    EXPECT_EQ(s.At(1, 0).family, F::CubeTest);
    EXPECT_EQ(s.At(1, 0).tier, 1);
    // The giving cell is written in the empty form and the receiver with the grown tier;
    // famillyType 1 is CubeTest.
    EXPECT_NE(
        s.Stored().find(
            R"("listCells":[{"isEmpty":true,"objectSave":{"tier":0,"famillyType":0}},{"isEmpty":false,"objectSave":{"tier":1,"famillyType":1}})"),
        std::string::npos)
        << s.Stored();

    // The Fennominion at the end of its first form takes the red resource and changes form.
    const GridCellState fenno = s.At(2, 1), red = s.At(3, 1);
    ASSERT_EQ(fenno.family, F::MonsterFennominion);
    ASSERT_EQ(red.family, F::EvoResRed);
    // The resource is dragged onto the monster, so the monster is the receiver and its rule
    // decides.
    s.Drag(s.Cell(3, 1), s.Cell(2, 1));
    EXPECT_TRUE(s.At(3, 1).empty);
    EXPECT_EQ(s.At(2, 1).family, F::MonsterFennominion);
    EXPECT_EQ(s.At(2, 1).tier, 3);

    // Onto an empty cell: it moves.
    s.Drag(s.Cell(1, 0), s.Cell(3, 2));
    EXPECT_TRUE(s.At(1, 0).empty);
    EXPECT_EQ(s.At(3, 2).tier, 1);

    // Off the grid: back where it was, and the document stays as it is.
    const std::string before = s.Stored();
    s.Drag(s.Cell(3, 2), s.Cell(3, 2) + eng::vec2(150.0f, 300.0f));
    EXPECT_EQ(s.At(3, 2).family, F::CubeTest);
    EXPECT_EQ(s.Stored(), before);
    // Nothing may stay in the hand once the object has returned to its cell.
    EXPECT_EQ(QueryHeld(*s.scene), std::nullopt);

    // The next start loads the document instead of filling the grid again.
    s.Stop();
    s.Start();
    // These three tell a load from a new fill: a fill would put a cube back at 0;0 and the
    // Fennominion back in its first form.
    EXPECT_EQ(s.At(3, 2).tier, 1);
    EXPECT_TRUE(s.At(0, 0).empty);
    EXPECT_EQ(s.At(2, 1).tier, 3);
}
