/*
 * Checks how the game picks a language, looks up texts and reports gaps in the translations. Most
 * manager tests seed the in-memory store or alter a small text table first, and only then build
 * the services root, because the manager settles its language while it is being built. The later
 * tests run the translation check on altered tables, on the shipped texts and through the check of
 * a whole assets folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assets/check.h"
#include "services_fixture.h"
#include "support/temp_folder.h"

using namespace menagerie;

namespace {
// Builds a fresh table on each call, so a test can change its copy freely. FR lacks "bye" on
// purpose: the fallback test and the "missing" case both depend on that gap.
std::shared_ptr<SO_I18n> Texts() {
    auto t = std::make_shared<SO_I18n>();
    t->languages.push_back({"EN", "English", {{"hello", "Hello"}, {"bye", "Goodbye"}, {"game", "Play [GAME]"}}});
    t->languages.push_back({"FR", "Français", {{"hello", "Bonjour"}, {"game", "Jouer à [GAME]"}}});
    return t;
}

// Adds the manager to the services root inside the load batch, so its texts are assigned before
// any creation hook runs. The fixture must have been made with build set to false, or a root would
// already exist.
void BuildWith(ServicesFixture& f, std::shared_ptr<SO_I18n> texts) {
    f.Build([texts](eng::GameObject& root) { root.AddComponent<I18nManager>().texts = eng::AssetRef<SO_I18n>(texts); });
}
}  // namespace

TEST(I18nManager, AMissingTranslationFallsBackToEnglishAndIsLoggedOnce) {
    ServicesFixture f(TestConfig(), false);
    // The fixture is not built yet, so the saved choice is in the store by the time the manager
    // looks for it.
    f.store->SetString("LANGUAGE1", "FR");
    BuildWith(f, Texts());
    I18nManager& i18n = *f.ov->i18nManager();
    ASSERT_EQ(i18n.currentLanguage(), "FR");
    EXPECT_EQ(i18n.Get("hello"), "Bonjour");
    eng::LogCapture log;
    EXPECT_EQ(i18n.Get("bye"), "Goodbye");
    EXPECT_EQ(i18n.Get("bye"), "Goodbye");
    // Two lookups of the same key give one log entry, so a label that asks repeatedly does not
    // flood the log.
    EXPECT_EQ(log.Count("[OVManager.i18nManager] Couldn't find the FR translation for \"bye\""), 1);
    // A key that no language has comes back as the text itself.
    EXPECT_EQ(i18n.Get("nowhere"), "nowhere");
}

TEST(I18nManager, ASavedLanguageThatIsNotLoadedMovesToTheFirstOne) {
    struct Case {
        const char* saved;
        const char* warning;
    };
    // DE is well formed but not in the table, while the other three fail the code format, which is
    // two capital letters. That is why the warnings differ although all four end on EN.
    for (const Case& c : {Case{"DE", "the saved language DE is not available; EN is used"},
                          Case{"fr", "the saved language is not a language code; EN is used"},
                          Case{"../../../etc/passwd", "the saved language is not a language code; EN is used"},
                          Case{"", "the saved language is not a language code; EN is used"}}) {
        ServicesFixture f(TestConfig(), false);
        f.store->SetString("LANGUAGE1", c.saved);
        eng::LogCapture log;
        BuildWith(f, Texts());
        I18nManager& i18n = *f.ov->i18nManager();
        EXPECT_EQ(i18n.currentLanguage(), "EN") << c.saved;
        // The sprite path ends in the language code, so it has to be built from the language in
        // use and not from the saved string.
        EXPECT_EQ(i18n.GetCurrentStrite(), "Sprites/I18n/EN") << c.saved;
        EXPECT_EQ(i18n.Get("hello"), "Hello") << c.saved;
        EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, c.warning)) << c.saved;
        EXPECT_EQ(f.store->GetString("LANGUAGE1"), c.saved);  // kept until the player picks one
    }
}

TEST(I18nManager, LanguagesWithBadCodesAreLeftOut) {
    auto texts = Texts();
    texts->languages.push_back({"../x", "Evil", {{"hello", "!"}}});
    texts->languages.push_back({"FR", "Again", {{"hello", "Encore"}}});
    ServicesFixture f(TestConfig(), false);
    eng::LogCapture log;
    BuildWith(f, texts);
    EXPECT_EQ(f.ov->i18nManager()->availableLanguages(), (std::vector<std::string>{"EN", "FR"}));
    // One entry is for the malformed "../x" and one for the second FR. The first FR stays.
    EXPECT_EQ(log.Count("a language with a bad or repeated code is left out"), 2);
}

TEST(I18nManager, TextsFollowTheLanguageAndTheChoiceOutlivesTheRun) {
    ServicesFixture f(TestConfig(), false);
    BuildWith(f, Texts());
    eng::GameObject& label = f.scene->CreateObject("Label");
    I18nText& text = label.AddComponent<I18nText>();
    text.replacements["[GAME]"] = "Menagerie";
    // The replacement is registered before the key is set, so the first text shown already has
    // [GAME] filled in.
    text.SetKey("game");
    EXPECT_EQ(text.text(), "Play Menagerie");
    f.ov->i18nManager()->NextLanguages();
    EXPECT_EQ(text.text(), "Jouer à Menagerie");
    f.ov->i18nManager()->NextLanguages();  // wraps
    EXPECT_EQ(text.text(), "Play Menagerie");
    // With two languages the steps go EN, FR, EN, FR, which leaves FR as the saved choice for the
    // rebuild below.
    f.ov->i18nManager()->NextLanguages();

    // Teardown drops the scene and the app but keeps the fixture's store, so building again acts
    // like a second launch on the same save.
    f.Teardown();
    BuildWith(f, Texts());
    EXPECT_EQ(f.ov->i18nManager()->currentLanguage(), "FR");
}

TEST(I18nManager, TheTextCheckReportsWhatAPlayerWouldMiss) {
    struct Case {
        const char* what;
        std::function<void(SO_I18n&)> change;
        const char* problem;  // "" when clean
    };
    const std::vector<Case> cases{
        {"complete",
         [](SO_I18n& t) {
             t.languages[1].texts.push_back({"bye", "Au revoir"});
         },
         ""},
        {"missing", [](SO_I18n&) {}, "FR has no translation for \"bye\""},
        {"extra",
         [](SO_I18n& t) {
             t.languages[1].texts.push_back({"bye", "Au revoir"});
             t.languages[1].texts.push_back({"only.fr", "Seul"});
         },
         "\"only.fr\" is not an EN text"},
        {"bad code", [](SO_I18n& t) { t.languages[1].code = "fra"; }, "a language code is two capital letters"},
        {"twice", [](SO_I18n& t) { t.languages[1].code = "EN"; }, "EN appears twice"},
        {"empty text", [](SO_I18n& t) { t.languages[0].texts[0].text = ""; }, "texts[0].text: empty"},
        {"repeated key",
         [](SO_I18n& t) {
             t.languages[0].texts.push_back({"hello", "Hi"});
         },
         "\"hello\" appears twice"},
        {"no english", [](SO_I18n& t) { t.languages.erase(t.languages.begin()); }, "no EN texts to fall back to"},
    };
    for (const Case& c : cases) {
        // Each case starts from its own table, so one change cannot leak into the next.
        auto texts = Texts();
        c.change(*texts);
        const auto problems = CheckTranslations(*texts);
        // An empty expectation means no problems at all. Other cases may report more than the one
        // looked for: "bad code", for instance, still lacks the FR "bye".
        if (std::string(c.problem).empty()) {
            EXPECT_TRUE(problems.empty()) << c.what << ": " << (problems.empty() ? "" : problems[0].message);
            continue;
        }
        bool found = false;
        // Field and message are joined before the search because some expectations span both, such
        // as "texts[0].text: empty".
        for (const auto& p : problems)
            found = found || (p.field + ": " + p.message).find(c.problem) != std::string::npos;
        EXPECT_TRUE(found) << c.what;
    }
}

TEST(I18nManager, TheShippedTextsAreCompleteInEveryLanguage) {
    ServicesFixture f;
    auto texts = eng::Resources::Load<SO_I18n>(SO_I18n::kAssetPath);
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->languages.size(), 2u);
    EXPECT_TRUE(CheckTranslations(*texts).empty());

    // Every key the services' own panels ask for exists.
    f.ov->settingManager()->Show();
    f.Frames(1);
    eng::LogCapture log;
    for (I18nText* t : f.scene->FindObjectsOfType<I18nText>(true)) {
        // Labels without a key have nothing to look up.
        if (t->key.empty()) continue;
        f.ov->i18nManager()->Get(t->key);
    }
    // Get logs this phrase when it has to fall back, so its absence means each key asked for was
    // found.
    EXPECT_FALSE(log.Contains("Couldn't find"));
}

TEST(I18nManager, TheAssetCheckReportsAMissingTranslation) {
    namespace fs = std::filesystem;
    const TempFolder folder("i18n");
    const fs::path& root = folder.path();
    fs::create_directories(root / "services");
    fs::copy_file(eng::AssetDatabase::DefaultRoot() / "services/OVConfig.asset.json",
                  root / "services/OVConfig.asset.json");
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the check reads it.
    std::ofstream(root / "services/I18n.asset.json") << R"({"type":"SO_I18n","fields":{"languages":[
        {"code":"EN","name":"English","texts":[{"key":"hello","text":"Hello"},{"key":"bye","text":"Goodbye"}]},
        {"code":"FR","name":"Français","texts":[{"key":"hello","text":"Bonjour"}]}]}})";
    ServicesAssets assets;
    const eng::AssetCheckReport report = eng::CheckAssets(assets.types, root);
    // Exactly one problem also means that the copied configuration passes the same check.
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_NE(report.problems[0].find("I18n.asset.json"), std::string::npos);
    EXPECT_NE(report.problems[0].find("FR has no translation for \"bye\""), std::string::npos);
}
