/*
 * Turns short game keys into full store keys and forwards typed reads and writes to the current
 * preference store. ADataManager holds the key scheme and the generic access; DataManager adds the
 * game's own entries and registers itself as DATAMANAGER while it lives. Setters hand their value
 * to the store at once, whereas Save only raises onSave, so that listeners can write what they
 * still hold in memory.
 */
#include "game/core/data_manager.h"

#include <fmt/format.h>

namespace menagerie {

// The prefix and version are part of the stored name, so changing either makes existing entries
// read as absent.
std::string ADataManager::GetKey(std::string_view key) const { return fmt::format("{}{}{}", _prefix, key, _version); }

bool ADataManager::HasKey(std::string_view key) const { return eng::Prefs::Current().HasKey(GetKey(key)); }

void ADataManager::DeleteKey(std::string_view key) { eng::Prefs::Current().DeleteKey(GetKey(key)); }

void ADataManager::DeleteAll(bool confirm) {
    if (confirm) eng::Prefs::Current().DeleteAll();
}

std::string ADataManager::KeepUnreadDocument(std::string_view key) const {
    eng::PrefStore& store = eng::Prefs::Current();
    const std::string full = GetKey(key);
    const std::string text = store.GetString(full);
    // Bounded: past the last name the newest copy takes the last one's place.
    constexpr int kMaxCopies = 20;
    std::string aside;
    for (int n = 1; n <= kMaxCopies; ++n) {
        aside = full + ".unread" + (n == 1 ? std::string() : std::to_string(n));
        // The first free name ends the search with `aside` set to it, ready for the write below.
        if (!store.HasKey(aside)) break;
        // Returning on an equal text keeps repeated failed reads of the same document from using
        // up the names.
        if (store.GetString(aside) == text) return aside;
    }
    // If all 20 names hold other texts, `aside` is still the last one, ".unread20", and that copy
    // is overwritten.
    store.SetString(aside, text);
    return aside;
}

void ADataManager::ForceSave() { eng::Prefs::Current().Flush(); }

int ADataManager::GetInt(std::string_view key, int defaultValue) const {
    return eng::Prefs::Current().GetInt(GetKey(key), defaultValue);
}
void ADataManager::SetInt(std::string_view key, int value) { eng::Prefs::Current().SetInt(GetKey(key), value); }
int64_t ADataManager::GetInt64(std::string_view key, int64_t defaultValue) const {
    return eng::Prefs::Current().GetInt64(GetKey(key), defaultValue);
}
void ADataManager::SetInt64(std::string_view key, int64_t value) { eng::Prefs::Current().SetInt64(GetKey(key), value); }

bool ADataManager::GetBool(std::string_view key, bool defaultValue) const {
    // Booleans are stored as ints, and only 1 reads as true; the default applies when the key is
    // absent.
    return eng::Prefs::Current().GetInt(GetKey(key), defaultValue ? 1 : 0) == 1;
}
void ADataManager::SetBool(std::string_view key, bool value) { SetInt(key, value ? 1 : 0); }

float ADataManager::GetFloat(std::string_view key, float defaultValue) const {
    return eng::Prefs::Current().GetFloat(GetKey(key), defaultValue);
}
void ADataManager::SetFloat(std::string_view key, float value) { eng::Prefs::Current().SetFloat(GetKey(key), value); }

std::string ADataManager::GetString(std::string_view key, std::string_view defaultValue) const {
    return eng::Prefs::Current().GetString(GetKey(key), defaultValue);
}
void ADataManager::SetString(std::string_view key, std::string_view value) {
    eng::Prefs::Current().SetString(GetKey(key), value);
}

void DataManager::Awake() {
    ADataManager::Awake();
    SetDataManager(this);
}

void DataManager::OnDestroy() {
    // Clears the registry only if it still points here, so a manager registered later stays in
    // place.
    if (DATAMANAGER == this) SetDataManager(nullptr);
    ADataManager::OnDestroy();
}

void DataManager::OnApplicationPause(bool paused) {
    // Only going into pause saves; resuming does nothing.
    if (paused) Save();
}

void DataManager::OnApplicationQuit() {
    ADataManager::OnApplicationQuit();
    Save();
}

int DataManager::NextLevel() {
    const int level = eng::CountUp(GetLevel());
    SetInt(LEVEL, level);
    return level;
}

int DataManager::PrevLevel() {
    // Levels start at 1, so stepping back from 1 stores 1 again.
    const int level = std::max(GetLevel() - 1, 1);
    SetInt(LEVEL, level);
    return level;
}

bool DataManager::GetZoneUnlocked(std::string_view worldZone) const {
    // The zone id becomes part of the key: zone "A" is stored as ZONEA1, the last 1 being the
    // version.
    return GetBool(fmt::format("ZONE{}", worldZone), false);
}
void DataManager::SetZoneUnlocked(std::string_view worldZone) { SetBool(fmt::format("ZONE{}", worldZone), true); }

bool DataManager::GetTutorialStepCompleted(int tutorialStepNumber) const {
    return GetBool(fmt::format("{}{}", TUTORIAL, tutorialStepNumber), false);
}
void DataManager::SetTutorialStepCompleted(int tutorialStepNumber) {
    SetBool(fmt::format("{}{}", TUTORIAL, tutorialStepNumber), true);
}

// Each character has its own flag, with 2 stored as NUMCHARACTER21, apart from the plain
// NUMCHARACTER entry used by GetNumCharacter.
void DataManager::UnlockNumCharacter(int num) { SetInt(fmt::format("{}{}", NUMCHARACTER, num), 1); }

bool DataManager::IsUnlockNumCharacter(int num) {
    // Number 0 is unlocked on each query, so it counts as unlocked even in an empty store. This
    // makes the query a write too, which is why it is not const.
    UnlockNumCharacter(0);
    return GetInt(fmt::format("{}{}", NUMCHARACTER, num), 0) == 1;
}

}  // namespace menagerie
