// Interface texts in the player's language. Every text the player sees is looked up here by
// key; a text missing in the current language falls back to English.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "assets/handles.h"
#include "core/event.h"
#include "game/services/base_manager.h"
#include "scene/object.h"

namespace menagerie {

struct I18nEntry {
    std::string key;
    std::string text;
};

struct I18nLanguage {
    std::string code;  // two capital letters: "EN", "FR"
    std::string name;  // the language's own name
    std::vector<I18nEntry> texts;
};

// The text asset (services/I18n): the languages in the order the language switch visits them.
class SO_I18n : public eng::DataAsset {
public:
    static constexpr const char* kAssetPath = "services/I18n";
    std::vector<I18nLanguage> languages;
};

// What `menagerie assets check` reports about the texts: bad or repeated language codes,
// repeated keys, empty texts, and every key English has that another language lacks.
struct TextProblem {
    std::string field;  // "languages[1].texts[3].key"
    std::string message;
};
std::vector<TextProblem> CheckTranslations(const SO_I18n& texts);

class I18nText;

class I18nManager : public BaseManager {
public:
    static constexpr const char* kReference = "EN";  // the language every other one falls back to
    static constexpr const char* kFlagPath = "Sprites/I18n/";

    eng::AssetRef<SO_I18n> texts;  // the services/I18n asset unless the scene sets another
    eng::Event<> onChange;

    void Awake() override;

    static bool IsLanguageCode(std::string_view code);
    std::vector<std::string> availableLanguages() const;
    const std::string& currentLanguage() const;
    // The current language's own name ("Français"), shown on the language switch.
    std::string currentLanguageName() const;
    // The text of `key` in the current language, else in English, else the key itself.
    std::string Get(std::string_view key) const;
    // Steps to the next language (wrapping), saves it, refreshes every text, fires onChange.
    void NextLanguages();
    // The resource path of the current language's flag picture.
    std::string GetCurrentStrite() const;

    void Register(I18nText& element);
    void Unregister(I18nText& element);
    void RefreshAll();

private:
    struct Language {
        std::string code;
        std::string name;
        std::map<std::string, std::string, std::less<>> texts;
    };
    const Language* Find(std::string_view code) const;

    std::vector<Language> _languages;
    size_t _current = 0;
    std::vector<eng::Ref<I18nText>> _elements;
    mutable std::set<std::string, std::less<>> _reported;  // each missing text is logged once
};

// A translated text on a scene object: shows the text of `key`, with `replacements` applied
// (the consent texts put the product name where they say "[GAME]").
class I18nText : public OVBehaviour {
public:
    std::string key;
    std::map<std::string, std::string> replacements;

    const std::string& text() const { return _text; }
    void SetKey(std::string k) {
        key = std::move(k);
        Refresh();
    }
    void Refresh();

    void Awake() override;
    void OnDestroy() override;

private:
    std::string _text;
    eng::Ref<I18nManager> _manager;
    friend class I18nManager;
};

}  // namespace menagerie
