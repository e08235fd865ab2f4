#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include <fmt/format.h>

#include "assets/check.h"
#include "assets_tool.h"
#include "scratch.h"
#include "test_types.h"

using namespace eng;
using namespace fixture;

namespace {

std::string Fixture(const char* name) { return std::string(ASSETS_FIXTURES) + "/" + name; }

struct AssetsTool : ::testing::Test {
    TypeRegistry types;
    std::ostringstream out, err;
    AssetsTool() {
        RegisterTestTypes(types);
        types.AddValidator<FamilyAsset>([](const FamilyAsset& f, ValidationContext& ctx) {
            size_t tiers = 0;
            for (size_t i = 0; i < f.subFamilies.size(); ++i) {
                const int start = f.subFamilies[i].startIndex;
                if (start != static_cast<int>(tiers))
                    ctx.Error(fmt::format("subFamilies[{}].startIndex", i),
                              fmt::format("expected {}, got {}", tiers, start));
                tiers += f.subFamilies[i].tiers.size();
            }
        });
        types.AddValidator<Slot>([](const Slot& s, ValidationContext& ctx) {
            if (s.locked && !s.visual) ctx.Error("visual", "a locked slot needs a visual");
        });
    }
    int Run(std::vector<std::string> args) { return RunAssetsTool(args, types, out, err); }
    std::vector<std::string> OutLines() const {
        std::vector<std::string> lines;
        std::istringstream in(out.str());
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
};

TEST_F(AssetsTool, CleanFolderExitsZero) {
    EXPECT_EQ(Run({"assets", "check", "--assets", Fixture("good")}), 0);
    EXPECT_EQ(out.str(), "assets check: 7 files, no problems\n");
    EXPECT_EQ(err.str(), "");
}

TEST_F(AssetsTool, ProblemsArePrintedOneALineAndExitOne) {
    EXPECT_EQ(Run({"assets", "check", "--assets=" + Fixture("broken")}), 1);
    EXPECT_THAT(
        OutLines(),
        ::testing::ElementsAre(
            R"(broken/data/Bad.asset.json: FamilyAsset.type: Family has no member "Crystl" (did you mean "Crystal"?))",
            R"(broken/data/Bad.asset.json: FamilyAsset.subFamilies[1].startIndex: expected 1, got 5)",
            R"(broken/prefabs/Locked.prefab.json: /Locked Slot.visual: a locked slot needs a visual)",
            R"(broken/prefabs/Slot.prefab.json: /Slot Slot.visual: no object "Visual")",
            R"(broken/scenes/Main.scene.json: /Missing: no template "prefabs/Missing")",
            R"(broken/scenes/Main.scene.json: /A: unknown component type "Slott" (did you mean "Slot"?))",
            ::testing::StartsWith("broken/texts/notes.json: parse error at line 1, column 9"),
            "assets check: 5 files, 7 problems"));
}

TEST_F(AssetsTool, ValidatorsSeeLiveReferencesAndReportOncePerFile) {
    // Locked slots with visuals everywhere: the validator must see the references resolved.
    EXPECT_EQ(Run({"assets", "check", "--assets", Fixture("good")}), 0);
    // An override in a scene reports at the scene's object, the template alone at its own.
    ScratchFolder folder;
    folder.Write("prefabs/S.prefab.json", R"({"components": [{"type": "Slot"}]})");
    folder.Write("scenes/M.scene.json", R"({"objects": [{"template": "prefabs/S", "name": "A"},
        {"template": "prefabs/S", "name": "B", "overrides": {".": {"Slot": {"locked": true}}}}]})");
    out.str("");
    EXPECT_EQ(Run({"assets", "check", "--assets", folder.root.string()}), 1);
    EXPECT_THAT(OutLines(),
                ::testing::ElementsAre("assets/scenes/M.scene.json: /B Slot.visual: a locked slot needs a visual",
                                       "assets check: 2 files, 1 problem"));
}

TEST_F(AssetsTool, BadCommandLinesExitTwo) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"assets"}, {"assets", "verify"}, {"assets", "check", "--assets"}, {"assets", "check", "--fast"}}) {
        err.str("");
        EXPECT_EQ(Run(args), 2);
        EXPECT_THAT(err.str(), ::testing::HasSubstr("usage: menagerie assets check [--assets DIR]"));
    }
    EXPECT_EQ(Run({"assets", "check", "--assets", Fixture("nowhere")}), 1);
    EXPECT_THAT(out.str(), ::testing::HasSubstr("nowhere: not a folder"));
}

TEST(AssetsToolApp, TheAppRegistryIsComplete) {
    TypeRegistry types;
    RegisterAppTypes(types);
    EXPECT_THAT(types.Problems(), ::testing::IsEmpty());
    EXPECT_NE(types.FindClass("Camera"), nullptr);
}

}  // namespace
