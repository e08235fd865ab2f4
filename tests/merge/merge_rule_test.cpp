/*
 * Checks the merge rules as lookups in family tables, with no grid involved: a family is given an
 * own tier, a partner family and a partner tier, and answers with the resulting family and tier.
 * RuleFixture registers a small set of families, and its Result helper turns each query into one
 * comparable value, where an empty MergeItemInfos means no merge. Tests change the tables of their
 * own fixture to switch on a rule, then compare results and, for refusals that are reported, the
 * log. The catalogue tests at the end cover lookup, object creation and family names.
 */
#include <gtest/gtest.h>

#include "core/log.h"
#include "merge_fixture.h"

using namespace menagerie;
using namespace menagerie::test;
using F = MergeFamily;

namespace {

// One query and its answer. ownTier belongs to the object whose family is asked; an empty expected
// value means that no merge is possible.
struct Case {
    const char* name;
    int ownTier;
    F target;
    int targetTier;
    MergeItemInfos expected;
};

// CubeTest: sub-families of 3 and 2 (tiers 0-2 and 3-4). Sub-family 0 jumps with a tier-0 red
// resource; Crystal counts as a partner.
struct RuleFixture : MergeFixture {
    SO_MergeFamily& cube = Add(MakeFamily(F::CubeTest, {3, 2}));
    SO_MergeFamily& crystal = Add(MakeFamily(F::Crystal, {4}));
    SO_MergeFamily& red = Add(MakeFamily(F::EvoResRed, {3}));
    RuleFixture() {
        // Family and tier both have to match: a red resource of tier 0 makes the jump, one of tier
        // 1 does nothing.
        MergeTestAccess::specificObjectFamily(cube.listSubFamilies[0]) = F::EvoResRed;
        MergeTestAccess::specificObjectTier(cube.listSubFamilies[0]) = 0;
        // Under the Default condition the partner needs the same tier: cube 1 with crystal 1 gives
        // cube 2, cube 1 with crystal 2 gives nothing.
        cube.listAdditionalFamiliesYouCanMergeWith.push_back({F::Crystal, MergeConditions::Default});
    }
    // Also checks on each query that a visual is returned exactly when a family is filled in, so
    // the callers need to compare the infos alone.
    MergeItemInfos Result(const SO_MergeFamily& f, int t, F b, int u) const {
        MergeItemInfos infos;
        const bool made = f.GetMergeResult(t, b, u, infos) != nullptr;
        EXPECT_EQ(made, infos.family != F::None) << "a visual goes with every result";
        return infos;
    }
};

}  // namespace

TEST(MergeRule, TiersSubFamiliesPartnersAndTheMaximum) {
    RuleFixture f;
    const Case cases[] = {
        {"same tier inside a sub-family", 1, F::CubeTest, 1, {F::CubeTest, 2}},
        {"different tiers", 1, F::CubeTest, 0, {}},
        {"last tier of a sub-family goes on to the next one", 2, F::CubeTest, 2, {F::CubeTest, 3}},
        {"the specific partner jumps from any tier", 0, F::EvoResRed, 0, {F::CubeTest, 3}},
        {"a partner of the wrong tier does nothing", 0, F::EvoResRed, 1, {}},
        {"partner family with equal tiers", 1, F::Crystal, 1, {F::CubeTest, 2}},
        {"partner family with different tiers", 1, F::Crystal, 2, {}},
        {"an unrelated family", 1, F::Egg, 1, {}},
        {"the last tier with no next family is the maximum", 4, F::CubeTest, 4, {}},
    };
    // Tiers are counted through the whole family. Two cubes of tier 2, the end of the first
    // sub-family, give tier 3, the start of the second; the specific partner leads to that same
    // tier 3 even from tier 0.
    for (const Case& c : cases) EXPECT_EQ(f.Result(f.cube, c.ownTier, c.target, c.targetTier), c.expected) << c.name;

    // The partner list is one-way: a crystal's own rule does not accept the cube.
    EXPECT_EQ(f.Result(f.crystal, 1, F::CubeTest, 1), MergeItemInfos{});
}

TEST(MergeRule, ASubFamilyThatNeedsItsPartnerStopsEqualMerges) {
    RuleFixture f;
    // Equal merges can now no longer cross into the next sub-family: 2 with 2 is refused, while 1
    // with 1 stays inside and still gives 2. The red partner still opens the way to 3.
    MergeTestAccess::needSpecificObjToUpSubFamily(f.cube.listSubFamilies[0]) = true;
    EXPECT_EQ(f.Result(f.cube, 2, F::CubeTest, 2), MergeItemInfos{});
    EXPECT_EQ(f.Result(f.cube, 1, F::CubeTest, 1), (MergeItemInfos{F::CubeTest, 2}));
    EXPECT_EQ(f.Result(f.cube, 2, F::EvoResRed, 0), (MergeItemInfos{F::CubeTest, 3}));
}

TEST(MergeRule, JumpingFromTheLastSubFamilyIsRefused) {
    RuleFixture f;
    MergeTestAccess::specificObjectFamily(f.cube.listSubFamilies[1]) = F::EvoResRed;
    MergeTestAccess::specificObjectTier(f.cube.listSubFamilies[1]) = 2;
    eng::LogCapture log;
    // Tier 3 lies in the last sub-family and the partner matches in family and tier, so the
    // refusal comes from there being no further sub-family to jump to.
    EXPECT_EQ(f.Result(f.cube, 3, F::EvoResRed, 2), MergeItemInfos{});
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "Prevent OutOfBound"));
}

TEST(MergeRule, FamilyUpgradeAtTheObjectsOwnLastTier) {
    RuleFixture f;
    f.cube.hasNextFamily = true;
    f.cube.nextFamily = F::Crystal;
    // Tier 4 is the last of five, so the result is tier 0 of the next family. Tier 3 still has a
    // successor and stays a cube.
    EXPECT_EQ(f.Result(f.cube, 4, F::CubeTest, 4), (MergeItemInfos{F::Crystal, 0}));
    EXPECT_EQ(f.Result(f.cube, 3, F::CubeTest, 3), (MergeItemInfos{F::CubeTest, 4}));

    // With a specific partner whose tier differs from the object's: the object's own tier decides
    // whether the family has run out, so a tier-0 partner still upgrades the last tier.
    f.cube.needSpecificObjectToUpgradeFamily = true;
    f.cube.specificObjectFamily = F::EvoResRed;
    MergeTestAccess::specificObjectTier(f.cube) = 1;
    // Two cubes of the last tier were enough before; once the upgrade needs its partner they give
    // nothing.
    EXPECT_EQ(f.Result(f.cube, 4, F::CubeTest, 4), MergeItemInfos{});
    EXPECT_EQ(f.Result(f.cube, 4, F::EvoResRed, 1), (MergeItemInfos{F::Crystal, 0}));
    // Red of tier 1 matches and red of tier 2 does not, until the ignore flag further down lifts
    // the tier condition.
    EXPECT_EQ(f.Result(f.cube, 4, F::EvoResRed, 2), MergeItemInfos{});
    EXPECT_EQ(f.Result(f.cube, 3, F::EvoResRed, 1), MergeItemInfos{}) << "tiers are left in the family";
    MergeTestAccess::specificObjectIgnoreTier(f.cube) = true;
    EXPECT_EQ(f.Result(f.cube, 4, F::EvoResRed, 2), (MergeItemInfos{F::Crystal, 0}));
    // The family that is needed as partner may merge with the one that needs it.
    EXPECT_TRUE(f.red.CanMergeWithFamily(F::CubeTest));
    // Neither standing in the cube's partner list nor being its next family makes the crystal
    // accept the cube.
    EXPECT_FALSE(f.crystal.CanMergeWithFamily(F::CubeTest));

    eng::LogCapture log;
    f.cube.nextFamily = F::None;
    MergeItemInfos infos;
    // Last tier and right partner lead into the upgrade, where a next family of None ends it.
    // Called directly, since both the null visual and the cleared infos matter here.
    EXPECT_EQ(f.cube.GetMergeResult(4, F::EvoResRed, 1, infos), nullptr);
    EXPECT_EQ(infos, (MergeItemInfos{F::None, 0}));
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "Your next family is set at None by default"));

    f.cube.nextFamily = F::MonsterLileaf;  // not in the catalogue
    EXPECT_EQ(f.Result(f.cube, 4, F::EvoResRed, 1), MergeItemInfos{});
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "SO_MergeDatas : Cant find any MergeFamilly of type MonsterLileaf"));
}

TEST(MergeRule, UnsetStartIndexIsReportedAndContainsNothing) {
    RuleFixture f;
    MergeTestAccess::needSpecificObjToUpSubFamily(f.cube.listSubFamilies[0]) = true;
    // startIndex is the family-wide number of a sub-family's first tier. At -1 the sub-family
    // contains no tier, so even 0 with 0, which would otherwise give 1, has no result.
    f.cube.listSubFamilies[0].startIndex = -1;
    eng::LogCapture log;
    EXPECT_EQ(f.Result(f.cube, 0, F::CubeTest, 0), MergeItemInfos{});
    EXPECT_TRUE(log.Contains("startIndex d'un SubMergeFamily est flingué sur Family_CubeTest"));
}

TEST(MergeRule, AFamilyWithoutSubFamiliesHasTiersButNoSubFamily) {
    RuleFixture f;
    auto old = std::make_shared<SO_MergeFamily>();
    old->mergeFamilyType = F::Egg;
    // Fills the old flat tier list and adds no sub-family.
    old->listPrefabTier_obsolete = {f.Visual("Egg0"), f.Visual("Egg1")};
    f.Add(old);
    // Tier lookup can use the flat list, so tiers 0 and 1 exist. The merge rule needs the
    // sub-family that holds the tier and gives no result without one.
    EXPECT_TRUE(old->DoesTierExist(1));
    EXPECT_FALSE(old->DoesTierExist(2));
    eng::LogCapture log;
    EXPECT_EQ(f.Result(*old, 0, F::Egg, 0), MergeItemInfos{});
    EXPECT_TRUE(log.Contains("There is no subFam containing tier 0 of family Egg"));
}

TEST(MergeRule, TierLookups) {
    RuleFixture f;
    EXPECT_EQ(f.cube.GetTier(-1), nullptr);
    EXPECT_FALSE(f.cube.DoesTierExist(-1));
    EXPECT_FALSE(f.cube.DoesTierExist(5));
    // Tier 3 minus the three tiers of the first sub-family is index 0 in the second.
    EXPECT_EQ(f.cube.GetTier(3), &f.cube.listSubFamilies[1].listPrefabTier[0]);
    EXPECT_EQ(f.cube.GetTier_SubFamily(2), &f.cube.listSubFamilies[0]);
    EXPECT_EQ(f.cube.GetTier_SubFamily(3), &f.cube.listSubFamilies[1]);
    EXPECT_EQ(f.cube.GetTier_SubFamily(5), nullptr);
    EXPECT_TRUE(f.cube.listSubFamilies[1].IsContainingTier(4));
    EXPECT_FALSE(f.cube.listSubFamilies[1].IsContainingTier(2));
    EXPECT_TRUE(f.cube.listSubFamilies[0].IsValidSpecificObject(F::EvoResRed, 0));
}

TEST(MergeCatalogue, LookupAndCreation) {
    RuleFixture f;
    eng::LogCapture log;
    EXPECT_EQ(f.datas->GetFamily(F::Crystal, true), &f.crystal);
    EXPECT_EQ(f.datas->GetFamily(F::Egg, false), nullptr);
    // The second argument decides whether a missing family is logged. Egg was asked for with
    // false, so the log is still empty; the static lookup below passes true and reports an error.
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(SO_MergeDatas::GetFamily_Static(F::Egg, true), nullptr);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "SO_MergeDatas : Cant find any MergeFamilly of type Egg"));

    // Tier 4 is one past the last crystal, -1 is below the first, and Egg is not registered. The
    // count shows that none of these leaves a half-built object in the scene.
    const size_t before = f.scene->objectCount();
    EXPECT_EQ(f.datas->CreateGridObject(F::Crystal, 4), nullptr);
    EXPECT_EQ(f.datas->CreateGridObject(F::Crystal, -1), nullptr);
    EXPECT_EQ(f.datas->CreateGridObject(F::Egg, 0), nullptr);
    EXPECT_EQ(f.scene->objectCount(), before) << "nothing is created for a tier that does not exist";

    MergeGridObject* made = f.datas->CreateGridObject(F::Crystal, 2);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->family(), F::Crystal);
    EXPECT_EQ(made->tier(), 2);
    ASSERT_NE(made->visualObject(), nullptr);
    EXPECT_EQ(made->visualObject()->name(), "Crystal_2");
    EXPECT_EQ(made->visualObject()->transform().parent(), &made->visualTransform());
    EXPECT_EQ(made->gridSlot(), nullptr);

    // A family's own template wins over the catalogue's.
    MergeTestAccess::prefabBaseObject(f.crystal) = f.Template<MergeGridObjectMergeable>("Resource");
    // The cast tells the two templates apart; family and tier would look the same with either.
    EXPECT_NE(dynamic_cast<MergeGridObjectMergeable_Resource*>(f.datas->CreateGridObject(F::Crystal, 0)), nullptr);
}

TEST(MergeCatalogue, NamesOfTheFamilies) {
    EXPECT_EQ(ToString(F::MonsterFennominion), "MonsterFennominion");
    EXPECT_EQ(ToString(F::Egg), "Egg");
    // A value without a name is printed as its number. In the other direction an unknown name
    // gives nullopt, not the family None.
    EXPECT_EQ(ToString(static_cast<F>(99)), "99");
    EXPECT_EQ(MergeFamilyFromName("EvoResPink"), F::EvoResPink);
    EXPECT_EQ(MergeFamilyFromName("Nope"), std::nullopt);
}
