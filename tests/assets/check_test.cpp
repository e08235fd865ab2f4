/*
 * Runs the assets command in-process through RunAssetsTool and compares its exit code and printed
 * lines with fixture folders on disk or folders written by the test. Exit code 0 means no
 * problems, 1 means problems were found and 2 means the command line was wrong. The AssetsTool
 * tests use small test types with two validators, while the AssetsToolApp tests register the
 * application's own types, because they need materials, sprites and audio sources. The later tests
 * also call AssetDatabase directly, to pin down which paths it resolves, what reason it gives for
 * a refusal and how often it asks the disk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include <fmt/format.h>

#include "assets/check.h"
#include "assets/resources.h"
#include "assets_tool.h"
#include "core/log.h"
#include "scene/scene.h"
#include "support/temp_folder.h"
#include "test_types.h"

using namespace eng;
using namespace fixture;

namespace {

// Joins the name without looking at the disk, so a folder that does not exist, such as "nowhere"
// below, is a usable argument too.
std::string Fixture(const char* name) { return std::string(ASSETS_FIXTURES) + "/" + name; }

// GoogleTest builds a new fixture for each test, so the registry and both streams start empty.
// Within one test the streams keep growing from one Run to the next, and a test that runs twice
// has to clear them itself.
struct AssetsTool : ::testing::Test {
    TypeRegistry types;
    std::ostringstream out, err;
    AssetsTool() {
        RegisterTestTypes(types);
        // Each startIndex must equal the number of tiers in the sub-families before it. With one
        // tier in the first, the second has to start at 1, so a 5 there gives "expected 1, got 5".
        types.AddValidator<FamilyAsset>([](const FamilyAsset& f, ValidationContext& ctx) {
            size_t tiers = 0;
            for (size_t i = 0; i < f.subFamilies.size(); ++i) {
                const int start = f.subFamilies[i].startIndex;
                if (start != static_cast<int>(tiers))
                    ctx.Error(fmt::format("subFamilies[{}].startIndex", i),
                              fmt::format("expected {}, got {}", tiers, start));
                // Adds the real tier count even after an error, so one wrong startIndex is
                // reported once and does not shift what the later entries are compared with.
                tiers += f.subFamilies[i].tiers.size();
            }
        });
        // An unlocked slot may go without a visual. The reference counts as missing when it is
        // empty, so a name that was not resolved would trip this rule on a locked slot.
        types.AddValidator<Slot>([](const Slot& s, ValidationContext& ctx) {
            if (s.locked && !s.visual) ctx.Error("visual", "a locked slot needs a visual");
        });
    }
    int Run(std::vector<std::string> args) { return RunAssetsTool(args, types, out, err); }
    // Splits a copy of the output, so it can be called repeatedly. The newline that ends the
    // summary does not produce an empty last line.
    std::vector<std::string> OutLines() const {
        std::vector<std::string> lines;
        std::istringstream in(out.str());
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
};

TEST_F(AssetsTool, CleanFolderExitsZero) {
    EXPECT_EQ(Run({"assets", "check", "--assets", Fixture("good")}), 0);
    // The whole output is compared, so adding or removing a checked file in the good fixture
    // changes the 7 here.
    EXPECT_EQ(out.str(), "assets check: 7 files, no problems\n");
    EXPECT_EQ(err.str(), "");
}

TEST_F(AssetsTool, ProblemsArePrintedOneALineAndExitOne) {
    // Passes the folder joined with "=", where the other tests give it as a separate argument;
    // both spellings must work.
    EXPECT_EQ(Run({"assets", "check", "--assets=" + Fixture("broken")}), 1);
    // ElementsAre fixes the order as well as the text: data, prefabs, scenes, texts, then the
    // summary, whose 7 counts the lines above it. The parse error is matched by its start only,
    // which leaves the rest of that message free to change.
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
    TempAssets folder;
    // The template is unlocked and has no visual, which is valid. Only B's override locks it, so
    // the one problem belongs to /B in the scene, and neither /A nor the prefab is named.
    folder.Write("prefabs/S.prefab.json", R"({"components": [{"type": "Slot"}]})");
    folder.Write("scenes/M.scene.json", R"({"objects": [{"template": "prefabs/S", "name": "A"},
        {"template": "prefabs/S", "name": "B", "overrides": {".": {"Slot": {"locked": true}}}}]})");
    // Drops the summary of the first run, which OutLines would otherwise return as an extra first
    // line.
    out.str("");
    EXPECT_EQ(Run({"assets", "check", "--assets", folder.root.string()}), 1);
    EXPECT_THAT(OutLines(),
                ::testing::ElementsAre("assets/scenes/M.scene.json: /B Slot.visual: a locked slot needs a visual",
                                       "assets check: 2 files, 1 problem"));
}

TEST_F(AssetsTool, BadCommandLinesExitTwo) {
    // In turn: no subcommand, an unknown one, an option without its value, and an unknown option.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"assets"}, {"assets", "verify"}, {"assets", "check", "--assets"}, {"assets", "check", "--fast"}}) {
        // Cleared for each case, so the usage text of an earlier case cannot satisfy a later one.
        err.str("");
        EXPECT_EQ(Run(args), 2);
        EXPECT_THAT(err.str(), ::testing::HasSubstr("usage: menagerie assets check [--assets DIR]"));
    }
    // The command line is well formed here, so a missing folder counts as a problem with exit code
    // 1, and its message goes to out instead of err.
    EXPECT_EQ(Run({"assets", "check", "--assets", Fixture("nowhere")}), 1);
    EXPECT_THAT(out.str(), ::testing::HasSubstr("nowhere: not a folder"));
}

// Pictures and sounds are files of their own, named by designers like any asset: every path is
// held to the same rules, and the check names the file, the field and the path.
struct OutsideFiles {
    TempAssets folder;
    OutsideFiles() {
        namespace fs = std::filesystem;
        // Lands beside the assets folder, in the same base/outside folder that the links below
        // point into.
        folder.Write("../outside/secret.png", "not for the game");
        // A real clip, so that only the link check keeps it out.
        fs::create_directories(folder.base / "outside");
        fs::copy_file(AssetDatabase::DefaultRoot() / "services/Sounds/Effects/Click.wav",
                      folder.base / "outside" / "secret.wav");
        folder.Write("textures/Grass.png", "a picture");
        // create_symlink does not create parent folders, so the picture above has to be written
        // first to bring textures into being. The same holds for the sounds folder below.
        fs::create_symlink(folder.base / "outside" / "secret.png", folder.root / "textures" / "Out.png");
        folder.Write("sounds/Click.wav", "a sound");
        fs::create_symlink(folder.base / "outside" / "secret.wav", folder.root / "sounds" / "Out.wav");
        // Doubled braces are fmt's escape for a literal brace; the single "{}" takes the texture
        // path.
        const auto material = [](const char* texture) {
            return fmt::format(R"({{"type": "Material", "fields": {{"shader": "Lit", "mainTexture": "{}"}}}})",
                               texture);
        };
        const auto sprite = [](const char* texture) {
            return fmt::format(R"({{"type": "Sprite", "fields": {{"texture": "{}"}}}})", texture);
        };
        folder.Write("materials/Up.asset.json", material("../../../outside/secret.png"));
        folder.Write("materials/Absolute.asset.json", material("/etc/passwd"));
        folder.Write("materials/Grass.asset.json", material("textures/Grass"));
        folder.Write("sprites/Linked.asset.json", sprite("textures/Out"));
        folder.Write("sprites/Missing.asset.json", sprite("textures/Sand"));
        // Names no file in this folder and still must not be reported, like the two Grass assets,
        // which spell the same picture with and without its extension.
        folder.Write("sprites/White.asset.json", sprite("builtin/white"));
        folder.Write("sprites/Grass.asset.json", sprite("textures/Grass.png"));
        // The prefab gives its object no name, and the report calls it /Music after the file.
        folder.Write("prefabs/Music.prefab.json",
                     R"({"components": [{"type": "AudioSource", "fields": {"clip": "sounds/Out.wav"}}]})");
    }
};

TEST(AssetsToolApp, TexturesAndSoundsOutsideTheAssetsFolderAreNamed) {
    TypeRegistry types;
    RegisterAppTypes(types);
    OutsideFiles files;
    std::ostringstream out, err;
    EXPECT_EQ(RunAssetsTool({"assets", "check", "--assets", files.folder.root.string()}, types, out, err), 1);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // The 8 files are the JSON ones: three materials, four sprites and one prefab. The two links
    // are reported under their own paths without being counted. The order of the lines is left
    // open.
    EXPECT_THAT(
        lines,
        ::testing::UnorderedElementsAre(
            R"(assets/materials/Absolute.asset.json: Material.mainTexture: "/etc/passwd" is absolute; resource paths are relative to the assets folder)",
            R"(assets/materials/Up.asset.json: Material.mainTexture: "../../../outside/secret.png" leads out of the assets folder)",
            R"(assets/prefabs/Music.prefab.json: /Music AudioSource.clip: unknown AudioClip "sounds/Out.wav")",
            R"(assets/sounds/Out.wav: "sounds/Out.wav" leads out of the assets folder (through a symbolic link))",
            R"(assets/sprites/Linked.asset.json: Sprite.texture: "textures/Out" leads out of the assets folder (through a symbolic link))",
            R"(assets/sprites/Missing.asset.json: Sprite.texture: no texture "textures/Sand")",
            R"(assets/textures/Out.png: "textures/Out.png" leads out of the assets folder (through a symbolic link))",
            "assets check: 8 files, 7 problems"));
}

TEST(AssetsToolApp, TheResolverKeepsEveryKindOfFileInsideTheAssetsFolder) {
    TypeRegistry types;
    RegisterAppTypes(types);
    OutsideFiles files;
    AssetDatabase db(types, files.folder.root);
    LogCapture log;
    struct Case {
        const char* path;
        const char* why;  // empty: missing
    };
    for (const Case& c :
         {Case{"../outside/secret.png", R"("../outside/secret.png" leads out of the assets folder)"},
          Case{"textures/../../outside/secret", "leads out of the assets folder"}, Case{"/etc/passwd", "is absolute"},
          Case{"textures/Out", "(through a symbolic link)"}, Case{"textures/Sand", ""}, Case{"textures", ""}}) {
        SCOPED_TRACE(c.path);
        // A marker that ResolveFile must overwrite in every case: a file that is merely missing
        // has to leave an empty reason, not an untouched one.
        std::string why = "unset";
        EXPECT_FALSE(db.ResolveFile(c.path, ".png", &why));
        if (*c.why)
            EXPECT_THAT(why, ::testing::HasSubstr(c.why));
        else
            EXPECT_EQ(why, "");
    }
    // The extension is added when the path lacks it and not doubled when it is there, as the
    // second call shows. The result is a canonical path, hence the canonical call on the expected
    // side.
    const auto grass = db.ResolveFile("textures/Grass", ".png");
    ASSERT_TRUE(grass);
    EXPECT_EQ(*grass, std::filesystem::canonical(files.folder.root / "textures" / "Grass.png"));
    EXPECT_TRUE(db.ResolveFile("textures/Grass.png", ".png"));
    EXPECT_TRUE(log.Lines().empty());  // resolving logs nothing: the caller says what it means

    // A folder's files leave out the link that leads out, and say so.
    const auto sounds = db.FolderFiles("sounds");
    // Stops the test on a wrong size, because the next line indexes the list.
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].filename(), "Click.wav");
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, R"("sounds/Out.wav" leads out of the assets folder (through a symbolic link))"));
    EXPECT_TRUE(db.FolderFiles("../outside").empty());
    // A clip field cannot reach the file behind the link.
    log.Clear();
    // The bad clip costs only that field: the template itself still loads. The log was cleared so
    // that this message can only come from this load.
    EXPECT_TRUE(db.LoadTemplate("prefabs/Music"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, R"(AudioSource.clip: unknown AudioClip "sounds/Out.wav")"));
}

TEST(AssetsToolApp, APathFoundOnceIsAnsweredFromMemoryAndStillChecked) {
    TypeRegistry types;
    RegisterAppTypes(types);
    AssetDatabase db(types);
    LogCapture log;
    Scene first("first"), second("second");
    ASSERT_TRUE(db.LoadScene("GridTest", first).ok);
    const size_t lookups = db.diskLookups();
    // Every file of the scene, its templates and data assets is looked up on disk once.
    EXPECT_GT(lookups, 0u);
    EXPECT_TRUE(db.LoadScene("GridTest", second).ok);
    // The second load may not add a single lookup, although it fills a different scene.
    EXPECT_EQ(db.diskLookups(), lookups);
    const auto before = db.diskLookups();
    EXPECT_TRUE(db.ResolveFile("services/Sounds/Effects/Click.wav"));
    EXPECT_TRUE(db.ResolveFile("services/Sounds/Effects/Click.wav"));
    // Two equal requests cost one lookup: the first asks the disk and the second is remembered.
    // This relies on the scene above not having resolved the clip already.
    EXPECT_EQ(db.diskLookups(), before + 1);
    // What is refused is never kept: it is refused every time, before the disk is asked.
    for (int i = 0; i < 2; ++i) {
        std::string why;
        // The path goes up and steps back into a folder called assets, yet climbing out on the way
        // is enough for a refusal.
        EXPECT_FALSE(db.ResolveFile("../assets/services/Sounds/Effects/Click.wav", {}, &why));
        EXPECT_THAT(why, ::testing::HasSubstr("leads out of the assets folder"));
    }
    EXPECT_EQ(db.diskLookups(), before + 1);
}

TEST(AssetsToolApp, TheAppRegistryIsComplete) {
    TypeRegistry types;
    RegisterAppTypes(types);
    EXPECT_THAT(types.Problems(), ::testing::IsEmpty());
    // Looks up one known class, since a registry with nothing in it could also have no problems to
    // list.
    EXPECT_NE(types.FindClass("Camera"), nullptr);
}

}  // namespace
