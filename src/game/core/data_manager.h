// The one layer through which the game reads and writes the device store. Every key is stored as
// prefix + key + version ("LEVEL" lives under LEVEL1).
#pragma once
#include <string>
#include <string_view>

#include "core/event.h"
#include "core/log.h"
#include "game/core/ov_behaviour.h"
#include "json/json.h"
#include "prefs/pref_store.h"

namespace menagerie {

class ADataManager : public OVBehaviour {
public:
    ADataManager(std::string prefix, int version) : _version(version), _prefix(std::move(prefix)) {}

    std::string GetKey(std::string_view key) const;
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    // Erases every preference of the app, not only this store's keys; only when confirmed.
    void DeleteAll(bool confirm);
    void ForceSave();

    int GetInt(std::string_view key, int defaultValue) const;
    void SetInt(std::string_view key, int value);
    int64_t GetInt64(std::string_view key, int64_t defaultValue) const;
    void SetInt64(std::string_view key, int64_t value);
    bool GetBool(std::string_view key, bool defaultValue) const;
    void SetBool(std::string_view key, bool value);
    float GetFloat(std::string_view key, float defaultValue) const;
    void SetFloat(std::string_view key, float value);
    std::string GetString(std::string_view key, std::string_view defaultValue) const;
    void SetString(std::string_view key, std::string_view value);

    // Every stored document that does not read, or reads only in part, goes through this before
    // anything can write over it: its text is copied under a key of its own, which is returned
    // (a full store key) for the caller's one warning. The same text already kept is not copied
    // again; another text goes under the next free key ("GRID1.unread", "GRID1.unread2", ...).
    // Const like the reads that call it: it adds a key beside the document and changes nothing else.
    std::string KeepUnreadDocument(std::string_view key) const;

    // The stored document (or `defaultJson` when absent) read into a T. A stored text that does
    // not read yields a default T and one warning, and is kept aside by KeepUnreadDocument.
    template <class T>
    T GetObject(std::string_view key, std::string_view defaultJson) const {
        T value{};
        TryGetObject(key, value, defaultJson);
        return value;
    }
    // As GetObject, but tells whether a document was read; `out` is untouched on failure, so a
    // caller can treat a document that does not parse like an absent one.
    template <class T>
    bool TryGetObject(std::string_view key, T& out, std::string_view defaultJson = {}) const {
        const std::string full = GetKey(key);
        eng::PrefStore& store = eng::Prefs::Current();
        const bool present = store.HasKey(full);
        if (!present && defaultJson.empty()) return false;
        const std::string text = present ? store.GetString(full) : std::string(defaultJson);
        std::string error;
        if (!eng::FromJson(text, out, &error)) {
            if (!present) {
                eng::Log::Warningf("{} : the default document for {} does not read ({})", _className(), full, error);
                return false;
            }
            const std::string kept = KeepUnreadDocument(key);
            eng::Log::Warningf("{} : the document under {} does not read ({}); its text is kept under {}", _className(),
                               full, error, kept);
            return false;
        }
        return true;
    }
    template <class T>
    void SetObject(std::string_view key, const T& value) {
        eng::Prefs::Current().SetString(GetKey(key), eng::ToJson(value));
    }

protected:
    virtual const char* _className() const { return "ADataManager"; }

private:
    int _version = 1;
    std::string _prefix;
};

class DataManager : public ADataManager {
public:
    static constexpr const char* PSEUDO = "PSEUDO";
    static constexpr const char* LEVEL = "LEVEL";
    static constexpr const char* NUMCHARACTER = "NUMCHARACTER";
    static constexpr int DEFAULT_LEVEL = 1;
    static constexpr const char* LAST_VISITED_ZONE = "LAST_VISITED_ZONE";
    static constexpr const char* TUTORIAL = "TUTORIAL_";

    DataManager() : ADataManager("", 1) {}

    eng::Event<> onSave;

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    int GetLevel() const { return GetInt(LEVEL, DEFAULT_LEVEL); }
    int NextLevel();
    int PrevLevel();
    bool GetZoneUnlocked(std::string_view worldZone) const;
    void SetZoneUnlocked(std::string_view worldZone);
    std::string GetLastVisitedZone() const { return GetString(LAST_VISITED_ZONE, ""); }
    void SetLastVisitedZone(std::string_view lastVisitedZoneID) { SetString(LAST_VISITED_ZONE, lastVisitedZoneID); }
    bool GetTutorialStepCompleted(int tutorialStepNumber) const;
    void SetTutorialStepCompleted(int tutorialStepNumber);
    std::string GetPseudo() const { return GetString(PSEUDO, "Player"); }
    void SetPseudo(std::string_view pseudo) { SetString(PSEUDO, pseudo); }
    int GetNumCharacter() const { return GetInt(NUMCHARACTER, -1); }
    void SetNumCharacter(int num) { SetInt(NUMCHARACTER, num); }
    void UnlockNumCharacter(int num);
    bool IsUnlockNumCharacter(int num);
    void Save() { onSave.Invoke(); }

protected:
    const char* _className() const override { return "DataManager"; }
};

}  // namespace menagerie
