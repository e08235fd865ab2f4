/*
 * Checks how the merge catalogue and its family assets behave when they come from JSON files. The
 * tests write templates, family assets and a catalogue into the fixture's file root, then load the
 * catalogue through SO_MergeDatas::Instance() or hand the root to eng::CheckAssets and search its
 * report. The instance is shared static state: it is cleared with SetInstance(nullptr) once the
 * files are written, so that the next Instance() call loads them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "assets/check.h"
#include "core/log.h"
#include "merge_fixture.h"

using namespace menagerie;
using namespace menagerie::test;
using F = MergeFamily;
using ::testing::HasSubstr;

namespace {

// Puts a newline after each problem, so a HasSubstr text without a newline has to match inside a
// single problem and cannot span two.
std::string Lines(const eng::AssetCheckReport& report) {
    std::string out;
    for (const std::string& line : report.problems) out += line + "\n";
    return out;
}

// A family asset of one sub-family of `tiers` tiers, each shown by an empty template.
std::string FamilyJson(const char* type, int tiers, const std::string& more = "", const char* subMore = "") {
    // With two tiers the list becomes two quoted paths with one comma between them, since t = 0
    // adds no separator. The raw text around it supplies no comma before `subMore` or `more`, so a
    // non-empty argument has to start with its own.
    std::string list;
    for (int t = 0; t < tiers; ++t) list += std::string(t ? ", " : "") + "\"prefabs/test/Tier\"";
    return std::string(R"({"type": "SO_MergeFamily", "fields": {"mergeFamilyType": ")") + type +
           R"(", "listSubFamilies": [{"index": 0, "startIndex": 0, "listPrefabTier": [)" + list + "]" + subMore + "}]" +
           more + "}}";
}

}  // namespace

TEST(MergeAssets, TheCatalogueAndItsFamiliesLoadFromFiles) {
    MergeFixture f;
    f.WriteTemplate("Tier", R"({"name": "Tier"})");
    f.files.Write("merge/families/Crystal.asset.json", FamilyJson("Crystal", 3));
    // The first sub-family holds tiers 0 and 1, so the second starts at 2. Crystal was written
    // with three tiers, which makes its tier 2 a valid specific object.
    f.files.Write("merge/families/CubeTest.asset.json",
                  R"({"type": "SO_MergeFamily", "fields": {"mergeFamilyType": "CubeTest", "listSubFamilies": [
                        {"index": 0, "startIndex": 0, "listPrefabTier": ["prefabs/test/Tier", "prefabs/test/Tier"],
                         "_needSpecificObjToUpSubFamily": true, "_specificObjectFamily": "Crystal", "_specificObjectTier": 2},
                        {"index": 1, "startIndex": 2, "listPrefabTier": ["prefabs/test/Tier"]}],
                      "listAdditionalFamiliesYouCanMergeWith": [{"family": "Crystal"}]}})");
    f.files.Write("merge/MergeDatas.asset.json",
                  R"({"type": "SO_MergeDatas", "fields": {"prefabBaseGridObject": "prefabs/test/GridObject",
                      "listMergeFamillies": ["merge/families/Crystal", "merge/families/CubeTest"]}})");
    // Clearing has to come after the writes, because the next Instance() call reads the files as
    // they are then.
    SO_MergeDatas::SetInstance(nullptr);
    eng::LogCapture log;
    SO_MergeDatas* datas = SO_MergeDatas::Instance();
    ASSERT_NE(datas, nullptr);
    // The message after << is evaluated when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(f.db->errors().empty()) << f.db->errors().front();
    EXPECT_EQ(SO_MergeDatas::Instance(), datas) << "kept";
    const SO_MergeFamily* cube = datas->GetFamily(F::CubeTest, true);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->AssetName(), "CubeTest");
    // The JSON holds no mainFamily; loading has to point it back at the owning family.
    EXPECT_EQ(cube->listSubFamilies[1].mainFamily, cube);
    MergeItemInfos infos;
    // Crystal tier 2 is the specific object of sub-family 0, so the result moves up into
    // sub-family 1, whose startIndex makes it tier 2.
    EXPECT_NE(cube->GetMergeResult(0, F::Crystal, 2, infos), nullptr);
    EXPECT_EQ(infos, (MergeItemInfos{F::CubeTest, 2}));

    // The callback clears the instance once more while the grid is being made, so the grid has to
    // find CubeTest through the catalogue loaded from the files.
    MergeGrid& grid = f.MakeGrid({2, 1}, "Files", [](MergeGrid&) { SO_MergeDatas::SetInstance(nullptr); });
    MergeGridObject* made = grid.Add(F::CubeTest, 2);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->visualObject()->name(), "Tier");
}

TEST(MergeAssets, TheCheckReportsBrokenSubFamiliesAndMissingPartners) {
    MergeFixture f;
    f.WriteTemplate("Tier", R"({"name": "Tier"})");
    f.files.Write("merge/families/Crystal.asset.json", FamilyJson("Crystal", 2));
    // startIndex unset, then wrong; an index out of place; a partner and a next family that
    // are not in the catalogue; a specific object of a tier the partner lacks.
    f.files.Write(
        "merge/families/Broken.asset.json",
        R"({"type": "SO_MergeFamily_Monster", "fields": {"mergeFamilyType": "MonsterPompom", "listSubFamilies": [
                        {"index": 0, "listPrefabTier": ["prefabs/test/Tier", "prefabs/test/Tier"],
                         "_needSpecificObjToUpSubFamily": true, "_specificObjectFamily": "Crystal", "_specificObjectTier": 5},
                        {"index": 2, "startIndex": 3, "listPrefabTier": ["prefabs/test/Tier"]}],
                      "hasNextFamily": true, "nextFamily": "Egg",
                      "listAdditionalFamiliesYouCanMergeWith": [{"family": "EvoResPink"}]}})");
    f.files.Write("merge/MergeDatas.asset.json",
                  R"({"type": "SO_MergeDatas", "fields": {"prefabBaseGridObject": "prefabs/test/GridObject",
                      "listMergeFamillies": ["merge/families/Crystal", "merge/families/Broken", "merge/families/Crystal"]}})");
    // Three templates that lack one part each. NoBadge does name its visual parent, so what
    // remains to report for it is the missing badge.
    f.WriteTemplate("NoVisual", R"({"components": [{"type": "MergeGridObjectMergeable"}]})");
    f.WriteTemplate("NoCollider", R"({"components": [{"type": "MergeGridSlot_Collisionable"}]})");
    f.WriteTemplate("NoBadge", R"({"components": [{"type": "MergeGridObjectMergeable_Resource",
                                     "fields": {"_visualTransform": "Visual"}}], "children": [{"name": "Visual"}]})");
    // Flat is left out of the catalogue on purpose: the checker has to find it by walking the
    // root. As it is not listed, its family Egg still counts as having no asset.
    f.files.Write("merge/families/Flat.asset.json",
                  R"({"type": "SO_MergeFamily", "fields": {"mergeFamilyType": "Egg",
                      "listPrefabTier_obsolete": ["prefabs/test/Tier", "prefabs/test/Tier"]}})");

    const eng::AssetCheckReport report = eng::CheckAssets(f.types, f.files.root);
    const std::string lines = Lines(report);
    EXPECT_THAT(
        lines,
        HasSubstr(
            "Broken.asset.json: SO_MergeFamily_Monster.listSubFamilies[0].startIndex: is unset (-1); it must be 0"));
    EXPECT_THAT(lines, HasSubstr("listSubFamilies[1].index: is 2, its place in the list is 1"));
    // Sub-family 0 has two tiers from 0, so the next one has to start at 0 + 2 = 2, not at the 3
    // in the file.
    EXPECT_THAT(lines, HasSubstr("listSubFamilies[1].startIndex: is 3; it must be 2"));
    EXPECT_THAT(lines, HasSubstr("MergeDatas.asset.json: SO_MergeDatas.listMergeFamillies[1].nextFamily: names Egg, "
                                 "which has no family asset"));
    EXPECT_THAT(lines,
                HasSubstr("listMergeFamillies[1].listAdditionalFamiliesYouCanMergeWith[0].family: names EvoResPink"));
    // Crystal was written with two tiers here, 0 and 1, so tier 5 is out of its range.
    EXPECT_THAT(
        lines,
        HasSubstr("listMergeFamillies[1].listSubFamilies[0]._specificObjectTier: tier 5 does not exist in Crystal"));
    // The catalogue names Crystal at places 0 and 2; the later entry is the one reported.
    EXPECT_THAT(lines, HasSubstr("listMergeFamillies[2]: a second asset for Crystal"));
    EXPECT_THAT(lines, HasSubstr("listMergeFamillies: no family asset for MonsterLileaf"));
    EXPECT_THAT(lines, HasSubstr("NoVisual.prefab.json"));
    EXPECT_THAT(lines, HasSubstr("MergeGridObjectMergeable._visualTransform: no visual parent"));
    EXPECT_THAT(lines, HasSubstr("NoCollider.prefab.json"));
    EXPECT_THAT(lines, HasSubstr("_collider: no collider on the cell"));
    EXPECT_THAT(lines, HasSubstr("NoBadge.prefab.json"));
    EXPECT_THAT(lines, HasSubstr("MergeGridObjectMergeable_Resource._uiResourceStar: no tier badge"));
    EXPECT_THAT(lines, HasSubstr("Flat.asset.json: SO_MergeFamily.listPrefabTier_obsolete: the family's tiers are "
                                 "only in the obsolete list"));
    // The duplicate entry is reported under MergeDatas.asset.json, so it does not disturb this
    // check on Crystal's own file.
    EXPECT_THAT(lines, ::testing::Not(HasSubstr("Crystal.asset.json: SO_MergeFamily")))
        << "a sound family reports nothing";

    // At run time the unset startIndex is the designer's line, and the tier upgrade fails.
    SO_MergeDatas::SetInstance(nullptr);
    SO_MergeDatas* datas = SO_MergeDatas::Instance();
    ASSERT_NE(datas, nullptr);
    // The capture opens after loading, so the line it is searched for has to come from the merge
    // call.
    eng::LogCapture log;
    MergeItemInfos infos;
    EXPECT_EQ(datas->GetFamily(F::MonsterPompom, true)->GetMergeResult(0, F::MonsterPompom, 0, infos), nullptr);
    EXPECT_TRUE(log.Contains("startIndex d'un SubMergeFamily est flingué sur Broken"));
}
