/*
 * Checks which rank entry and which stars a monster's badges show, by looking up the named objects
 * under its hud and listing the active ones. The tests drive the badges through what the game does
 * to a monster: a new stat multiplier, damage, the start of an exploration and the return to the
 * grid. The last one takes its monster from the merge catalogue and checks the link between grid
 * object and star badge. Where a badge cannot be shown or found, the captured log is checked for
 * the message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "game/hud/ui_monster_rank.h"
#include "game/merge/merge_grid_object.h"
#include "game/world/go_button.h"
#include "game/world/merge_grid_object_monster.h"
#include "game/world/return_to_grid_trigger.h"
#include "game/world/ui_monster_star.h"
#include "hud_fixture.h"

using namespace menagerie;
using menagerie::test::HudWorld;

namespace {

// The names serve both as object names under the badge folder and as expected results, where they
// must equal ToString of the rank.
const char* const kRanks[] = {"F", "E", "D", "C", "B", "A", "S", "SS", "SSS"};
const char* const kStars[] = {"Silver0", "Silver1", "Silver2", "Gold0", "Gold1", "Gold2", "Rubis0", "Rubis1", "Rubis2"};

// The rank entries (or stars) shown, by name.
std::vector<std::string> ShownUnder(MonsterBehaviour& m, const std::string& folder, const char* const* names,
                                    int count) {
    std::vector<std::string> shown;
    // Goes through the names in table order, so expected lists must be in that order too. The
    // folder must end in a slash, because the name is appended directly.
    for (int i = 0; i < count; ++i)
        if (HudWorld::Shown(m, folder + names[i])) shown.emplace_back(names[i]);
    return shown;
}
std::vector<std::string> Ranks(MonsterBehaviour& m) { return ShownUnder(m, "Hud/Badges/Rank/Badge/", kRanks, 9); }
std::vector<std::string> Stars(MonsterBehaviour& m) { return ShownUnder(m, "Hud/Badges/Stars/Canvas/", kStars, 9); }

// Half way through a rank's range, so rounding cannot tip the multiplier into a neighbouring rank.
float Mult(EMonsterRank rank) { return ManagerMonsterRank::GetStatMultFromProgress(rank, 0.5f); }

}  // namespace

TEST(UIMonsterRank, AnAllyShowsItsRankAndFollowsEveryNewMultiplier) {
    HudWorld h;
    MonsterBehaviour& m = h.Monster("Ally", false, Mult(EMonsterRank::C));
    h.w.Frames(1);
    EXPECT_EQ(Ranks(m), std::vector<std::string>{"C"});
    for (EMonsterRank r : {EMonsterRank::F, EMonsterRank::SS, EMonsterRank::SSS}) {
        // No frame runs before the check, so the badge has to change within this call. The list
        // must hold one name, which also proves that the previous rank was hidden.
        m.StatHandler().Set_BaseStatMult(Mult(r));  // a merge, an egg, a load
        EXPECT_EQ(Ranks(m), std::vector<std::string>{ToString(r)});
    }
}

TEST(UIMonsterRank, AWildMonstersRankShowsOnlyOnceItIsStunned) {
    HudWorld h;
    MonsterBehaviour& m = h.Monster("Wild", true, Mult(EMonsterRank::E));
    h.w.Frames(1);
    EXPECT_FALSE(HudWorld::Shown(m, "Hud/Badges/Rank"));
    // Far more than the monster's health, which stuns it. The badge appears within the call,
    // without another frame.
    m.TakeDamage(nullptr, 100.0f);
    EXPECT_TRUE(HudWorld::Shown(m, "Hud/Badges/Rank"));
    EXPECT_EQ(Ranks(m), std::vector<std::string>{"E"});
}

// The lowest rank's minimum is itself outside the range: 0.8 gives no rank at all, so no entry is
// shown.
TEST(UIMonsterRank, AMultiplierAtTheLowestMinimumShowsNothingAndSaysSo) {
    HudWorld h;
    // Starts before the monster is created, so a message from its very first frame is caught.
    eng::LogCapture log;
    MonsterBehaviour& m = h.Monster("Weak", false, 0.8f);
    h.w.Frames(1);
    EXPECT_TRUE(log.Contains("Rank| Cant show rank NONE"));
    EXPECT_TRUE(Ranks(m).empty());
}

TEST(UIMonsterStar, ATierShowsOneColourGroupWithOneToThreeStars) {
    // Three tiers share a colour: tier / 3 picks the group and tier % 3 + 1 the number of stars.
    // Tier 5 gives group 1, gold, with 3 stars; tier 3 gives gold with 1.
    const struct {
        int tier;
        std::vector<std::string> stars;
    } cases[] = {
        {0, {"Silver0"}},
        {2, {"Silver0", "Silver1", "Silver2"}},
        {3, {"Gold0"}},
        {5, {"Gold0", "Gold1", "Gold2"}},
        {8, {"Rubis0", "Rubis1", "Rubis2"}},
        {-1, {}},  // left as designed: every star starts hidden
    };
    for (const auto& c : cases) {
        // A new world per case, so no star left on by an earlier tier can show up in a later one.
        HudWorld h;
        MonsterBehaviour& m = h.Monster("Ally", false, 1.1f, c.tier);
        auto* stars = m.GetComponentInChildren<UIMonsterStar>();
        h.w.Frames(1);
        stars->SetMonster(&m);
        stars->UpdateStars();
        EXPECT_EQ(Stars(m), c.stars) << "tier " << c.tier;
    }
}

TEST(UIMonsterStar, StarsShowOnTheGridNeverOnAnExplorationAndNeverOverAWildMonster) {
    HudWorld h;
    MonsterBehaviour& ally = h.Monster("Ally", false, 1.1f, 4);
    MonsterBehaviour& wild = h.Monster("Wild", true, 1.1f, 4);
    h.w.Frames(1);
    EXPECT_TRUE(HudWorld::Shown(ally, "Hud/Badges/Stars/Canvas"));
    EXPECT_FALSE(HudWorld::Shown(wild, "Hud/Badges/Stars/Canvas"));
    GoButton::onStartExploration();
    EXPECT_FALSE(HudWorld::Shown(ally, "Hud/Badges/Stars/Canvas"));
    // The ally's stars come back, but the wild monster's must not: the return event reaches both.
    ReturnToGridTrigger::onReturnToGrid();
    EXPECT_TRUE(HudWorld::Shown(ally, "Hud/Badges/Stars/Canvas"));
    EXPECT_FALSE(HudWorld::Shown(wild, "Hud/Badges/Stars/Canvas"));
}

TEST(MergeGridObjectMergeable_Monster, AMonsterObjectOfTheCatalogueShowsItsTierAndAWildOneHidesIt) {
    HudWorld h;
    eng::LogCapture log;
    // Tier 4 is in the second colour group (4 / 3 = 1) with two stars (4 % 3 + 1 = 2), hence Gold0
    // and Gold1 below.
    MergeGridObject* object = SO_MergeDatas::Instance()->CreateGridObject(MergeFamily::MonsterPompom, 4);
    ASSERT_NE(object, nullptr);
    auto* monsterObject = dynamic_cast<MergeGridObjectMergeable_Monster*>(object);
    ASSERT_NE(monsterObject, nullptr);
    h.w.Frames(1);
    EXPECT_FALSE(log.Contains("_uiMonsterStar is null."));
    MonsterBehaviour* m = monsterObject->GetMonster(false);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(monsterObject->uiMonsterStar(), nullptr);
    EXPECT_EQ(monsterObject->uiMonsterStar()->monster.get(), m);
    EXPECT_EQ(Stars(*m), (std::vector<std::string>{"Gold0", "Gold1"}));

    // A grid object whose monster came without a badge says so.
    eng::GameObject* bare = nullptr;
    {
        // The grid object and its monster child are built in one batch, so the monster is there
        // when the grid object starts and only the badge is lacking.
        eng::Scene::LoadBatch batch(h.w.scene);
        bare = &h.w.scene.CreateObject("Bare");
        bare->AddComponent<MergeGridObjectMergeable_Monster>();
        h.w.scene.CreateObject("Monster", &bare->transform()).AddComponent<MonsterBehaviour>();
    }
    h.w.Frames(1);
    // The same capture was free of this message earlier, and the object's name ties it to this
    // one.
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "_uiMonsterStar is null. Bare"));
}
