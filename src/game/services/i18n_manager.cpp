/*
 * Turns text keys into displayed strings in the player's language and keeps the on-screen texts up
 * to date. Awake copies the usable languages out of the texts asset, selects the saved one and
 * registers the I18nText components it finds in the scene; a text that wakes later registers
 * itself. Registered texts call Get, and NextLanguages stores the new language, refreshes them all
 * and then notifies its listeners. CheckTranslations stands apart from this: it lists the problems
 * in a texts asset without changing it.
 */
#include "game/services/i18n_manager.h"

#include <fmt/format.h>

#include "assets/resources.h"
#include "core/log.h"
#include "game/services/ov_data_manager.h"
#include "game/services/ov_manager.h"
#include "scene/scene.h"
#include "ui/text.h"

namespace menagerie {

std::vector<TextProblem> CheckTranslations(const SO_I18n& texts) {
    std::vector<TextProblem> problems;
    auto report = [&](std::string field, std::string message) {
        problems.push_back({std::move(field), std::move(message)});
    };
    if (texts.languages.empty()) {
        report("languages", "no language");
        return problems;
    }
    std::set<std::string> codes;
    const I18nLanguage* reference = nullptr;
    for (size_t i = 0; i < texts.languages.size(); ++i) {
        const I18nLanguage& lang = texts.languages[i];
        const std::string where = fmt::format("languages[{}]", i);
        // A malformed code never enters `codes`, so it is reported once for its form and not again
        // as a repeat.
        if (!I18nManager::IsLanguageCode(lang.code))
            report(where + ".code", "a language code is two capital letters");
        else if (!codes.insert(lang.code).second)
            report(where + ".code", lang.code + " appears twice");
        // The first entry with the reference code wins; a repeated one is compared below like any
        // other language.
        if (lang.code == I18nManager::kReference && !reference) reference = &lang;
        std::set<std::string> keys;
        for (size_t k = 0; k < lang.texts.size(); ++k) {
            const I18nEntry& e = lang.texts[k];
            const std::string at = fmt::format("{}.texts[{}]", where, k);
            if (e.key.empty())
                report(at + ".key", "empty");
            else if (!keys.insert(e.key).second)
                report(at + ".key", fmt::format("\"{}\" appears twice", e.key));
            if (e.text.empty()) report(at + ".text", "empty");
        }
    }
    if (!reference) {
        report("languages", fmt::format("no {} texts to fall back to", I18nManager::kReference));
        return problems;
    }
    // Keys are compared in both directions. If the reference has {a, b} and a language has {a, c},
    // the report names b as untranslated and c as not a reference text. Using sets means a
    // repeated key is not reported again here.
    std::set<std::string> referenceKeys;
    for (const I18nEntry& e : reference->texts) referenceKeys.insert(e.key);
    for (size_t i = 0; i < texts.languages.size(); ++i) {
        const I18nLanguage& lang = texts.languages[i];
        if (&lang == reference) continue;
        const std::string where = fmt::format("languages[{}]", i);
        std::set<std::string> keys;
        for (const I18nEntry& e : lang.texts) keys.insert(e.key);
        for (const std::string& k : referenceKeys)
            if (!keys.count(k)) report(where, fmt::format("{} has no translation for \"{}\"", lang.code, k));
        for (const std::string& k : keys)
            if (!referenceKeys.count(k))
                report(where, fmt::format("\"{}\" is not an {} text", k, I18nManager::kReference));
    }
    return problems;
}

bool I18nManager::IsLanguageCode(std::string_view code) {
    // Plain ASCII comparison, independent of the locale: "FR" passes, while "fr", "FRA" and "F1"
    // do not.
    return code.size() == 2 && code[0] >= 'A' && code[0] <= 'Z' && code[1] >= 'A' && code[1] <= 'Z';
}

void I18nManager::Awake() {
    BaseManager::Awake();
    if (!texts && eng::AssetDatabase::Active()) texts = eng::Resources::Load<SO_I18n>(SO_I18n::kAssetPath);
    if (!texts) eng::Log::Warningf("I18nManager : no texts at {}; texts show their keys", SO_I18n::kAssetPath);
    if (texts) {
        for (const I18nLanguage& lang : texts->languages) {
            // Codes become resource paths (the flag): only well-formed ones are kept.
            if (!IsLanguageCode(lang.code) || Find(lang.code)) {
                eng::Log::Warning("I18nManager : a language with a bad or repeated code is left out");
                continue;
            }
            // A language without a name shows its code instead.
            Language l{lang.code, lang.name.empty() ? lang.code : lang.name, {}};
            // emplace does not overwrite, so the first text of a repeated key is the one used.
            for (const I18nEntry& e : lang.texts) l.texts.emplace(e.key, e.text);
            _languages.push_back(std::move(l));
        }
    }
    if (OVDataManager* data = ovData(); data && !_languages.empty()) {
        const std::string saved = data->GetLanguage();
        // The saved value is checked for form before the search, and the warnings below print it
        // only when it is well formed.
        const Language* found = IsLanguageCode(saved) ? Find(saved) : nullptr;
        if (found) {
            // Find returns a pointer into `_languages`, so the subtraction gives the index: a
            // match on the third language gives 2.
            _current = static_cast<size_t>(found - _languages.data());
        } else {
            // The fallback applies to this run only; the saved language is not overwritten until
            // NextLanguages is called.
            _current = 0;
            if (IsLanguageCode(saved))
                eng::Log::Warningf("I18nManager : the saved language {} is not available; {} is used", saved,
                                   _languages[0].code);
            else
                eng::Log::Warningf("I18nManager : the saved language is not a language code; {} is used",
                                   _languages[0].code);
        }
    }
    // Texts that woke before this manager could be found are showing their raw keys; registering
    // refreshes them with real translations.
    for (I18nText* t : scene().FindObjectsOfType<I18nText>(true)) Register(*t);
}

const I18nManager::Language* I18nManager::Find(std::string_view code) const {
    for (const Language& l : _languages)
        if (l.code == code) return &l;
    return nullptr;
}

std::vector<std::string> I18nManager::availableLanguages() const {
    std::vector<std::string> out;
    for (const Language& l : _languages) out.push_back(l.code);
    return out;
}

const std::string& I18nManager::currentLanguage() const {
    // The function returns a reference, so the fallback string has to outlive the call.
    static const std::string reference = kReference;
    return _languages.empty() ? reference : _languages[_current].code;
}

std::string I18nManager::currentLanguageName() const {
    return _languages.empty() ? std::string(kReference) : _languages[_current].name;
}

std::string I18nManager::Get(std::string_view key) const {
    if (_languages.empty()) return std::string(key);
    const Language& current = _languages[_current];
    if (auto it = current.texts.find(key); it != current.texts.end()) return it->second;
    // The code is part of the id, so each missing key is warned about once per language: a missing
    // "play" under FR is remembered as "FR:play", and later lookups stay quiet although texts
    // refresh repeatedly.
    const std::string id = current.code + ":" + std::string(key);
    if (!_reported.count(id)) {
        _reported.insert(id);
        eng::Log::Warning(
            fmt::format("[OVManager.i18nManager] Couldn't find the {} translation for \"{}\"", current.code, key));
    }
    // When the reference is itself the current language it has just been searched, so the key is
    // returned directly.
    if (const Language* reference = Find(kReference); reference && reference != &current)
        if (auto it = reference->texts.find(key); it != reference->texts.end()) return it->second;
    return std::string(key);
}

void I18nManager::NextLanguages() {
    if (_languages.empty()) return;
    // Wraps round: with three languages, index 2 goes to 0. A single language stays selected but
    // is still saved, refreshed and announced.
    _current = (_current + 1) % _languages.size();
    if (OVDataManager* data = ovData()) data->SetLanguage(_languages[_current].code);
    // Texts are refreshed before onChange fires, so listeners find them already in the new
    // language.
    RefreshAll();
    onChange.Invoke();
}

std::string I18nManager::GetCurrentStrite() const { return kFlagPath + currentLanguage(); }

void I18nManager::Register(I18nText& element) {
    // Must come before any Refresh, which reads this pointer and shows the bare key without it.
    element._manager = this;
    // A text can arrive twice, from its own Awake and from the manager's scan; the second time it
    // is only refreshed.
    for (const auto& e : _elements)
        if (e.get() == &element) {
            element.Refresh();
            return;
        }
    // Entries whose text no longer exists read as null and are dropped here, so the list does not
    // grow with them.
    std::erase_if(_elements, [](const eng::Ref<I18nText>& e) { return !e; });
    _elements.emplace_back(&element);
    element.Refresh();
}

void I18nManager::Unregister(I18nText& element) {
    std::erase_if(_elements, [&](const eng::Ref<I18nText>& e) { return !e || e.get() == &element; });
}

void I18nManager::RefreshAll() {
    for (const auto& e : _elements)
        if (I18nText* t = e.get()) t->Refresh();
}

void I18nText::Awake() {
    OVBehaviour::Awake();
    OVManager* ov = OVManager::Instance;
    // With no manager to be found, the text shows its key until the manager's Awake registers it.
    if (I18nManager* m = ov ? ov->i18nManager() : nullptr)
        m->Register(*this);
    else
        Refresh();
}

void I18nText::OnDestroy() {
    // Null when the text was never registered or the manager went first; there is then no list to
    // leave.
    if (I18nManager* m = _manager.get()) m->Unregister(*this);
    OVBehaviour::OnDestroy();
}

void I18nText::Refresh() {
    _text = key.empty() || !_manager ? key : _manager->Get(key);
    for (const auto& [from, to] : replacements) {
        // An empty search string matches at every position, so the loop below would never end.
        if (from.empty()) continue;
        // The search resumes after the inserted text, so a replacement that contains its own
        // placeholder cannot loop. In "Play [GAME]" the match is at 5; with the 9 letters of
        // "Menagerie" put in, the search goes on from 14.
        for (size_t at = _text.find(from); at != std::string::npos; at = _text.find(from, at + to.size()))
            _text.replace(at, from.size(), to);
    }
    if (eng::Text* label = GetComponent<eng::Text>()) label->SetText(_text);
}

}  // namespace menagerie
