/*
 * Starts the services layer and follows the game from it. Awake claims the single instance, counts
 * the launch, connects to the game and gathers the managers, taking those already on the object
 * and adding the others. From then on state changes arrive in OnGameState, which opens or closes a
 * game; a finished one is passed to OVDataManager for counting. Launch, game, first-day and sample
 * values live in the preference store, while the session list lasts only as long as this object.
 */
#include "game/services/ov_manager.h"

#include <chrono>
#include <exception>
#include <random>

#include <fmt/format.h>

#include "core/clock.h"
#include "core/log.h"
#include "game/core/data_manager.h"
#include "game/services/ads_manager.h"
#include "game/services/analytics.h"
#include "game/services/gdpr_manager.h"
#include "game/services/i18n_manager.h"
#include "game/services/no_internet_manager.h"
#include "game/services/ov_config.h"
#include "game/services/ov_data_manager.h"
#include "game/services/push_notification_manager.h"
#include "game/services/rate_manager.h"
#include "game/services/setting_manager.h"
#include "game/services/sound_manager.h"
#include "game/services/vibration_manager.h"
#include "prefs/pref_store.h"
#include "scene/scene.h"

namespace menagerie {

namespace {
// Rebuilds the same instant with a zero offset before taking the day: 01:00 in a zone two hours
// ahead of UTC gives the previous day. Dates are compared as text, so both sides must come from
// this function.
std::string ShortDateUtc(const eng::DateTime& local) {
    const eng::DateTime utc = eng::DateTime::FromUnixMilliseconds(local.ToUnixMilliseconds(), 0);
    return fmt::format("{}/{}/{}", utc.Month(), utc.Day(), utc.Year());
}

// The A/B sample belongs to the install: drawn once from the device's entropy, so installs spread
// over both samples, and never from the game's seeded generator, whose stream must not depend on
// whether this is the first run.
std::string DrawSample() {
    uint64_t bits = 0;
    try {
        std::random_device device;
        bits = device();
    } catch (const std::exception&) {
        bits = static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
        // Only the lowest bit picks the sample, and a coarse clock may leave it constant. Folding
        // bit 7 onto it helps: 128 becomes 129, which gives "B" instead of "A".
        bits ^= bits >> 7;
    }
    return (bits & 1u) == 0 ? "A" : "B";
}

// A component the scene placed is kept with the fields set there; a new one is added only when
// there is none.
template <class T>
T* FindOrAdd(eng::GameObject& g) {
    if (T* t = g.GetComponent<T>()) return t;
    return &g.AddComponent<T>();
}
}  // namespace

void OVManager::Awake() {
    if (Instance && Instance != this) {
        eng::Log::Warning("A singleton can only be instantiated once!");
        // The duplicate leaves before the store is touched, so it does not count a second launch.
        // OnDestroy compares with `this`, so its end does not clear the real instance.
        scene().Destroy(gameObject());
        return;
    }
    Instance = this;
    s_warnedMissingRoot = false;
    if (!config) config = OVConfig::Load();
    activeLogs = config->activeLogs;
    // Counted before anything else reads it: every other component is created after the root.
    eng::PrefStore& store = eng::Prefs::Current();
    store.SetInt(LAUNCH_COUNT, eng::CountUp(store.GetInt(LAUNCH_COUNT, 0)));
    if (!store.HasKey(SAMPLE)) store.SetString(SAMPLE, DrawSample());
    OVBehaviour::Awake();
    OVMANAGER = this;
    // The game flow lives below the services: the root follows it rather than being called.
    _gameAwake = Game::onAwake.Connect([this](Game& game) { FollowGame(game); });
    // A game that woke before this root has already raised onAwake, so it is followed directly.
    if (GAME) FollowGame(*GAME);
    eng::GameObject& g = gameObject();
    // Comes before the analytics manager, whose enabled flag is set from the consent stored here.
    _ovDataManager = FindOrAdd<OVDataManager>(g);
    _analyticsManager = FindOrAdd<AnalyticsManager>(g);
    _analyticsManager->enabled = _ovDataManager->GetGdprAnalytics();
    _mmpManager = FindOrAdd<MmpManager>(g);
    // Texts first: the panels below look theirs up as they are built.
    _i18nManager = FindOrAdd<I18nManager>(g);
    _soundManager = FindOrAdd<SoundManager>(g);
    _vibrationManager = FindOrAdd<VibrationManager>(g);
    _rateManager = FindOrAdd<RateManager>(g);
    _pushNotificationManager = FindOrAdd<PushNotificationManager>(g);
    _noInternetManager = FindOrAdd<NoInternetManager>(g);
    _gdprManager = FindOrAdd<GdprManager>(g);
    _adsManager = FindOrAdd<AdsManager>(g);
    if (SettingManager* s = g.GetComponentInChildren<SettingManager>(true)) {
        _settingManager = s;
    } else {
        // The panel is its own object, hidden until a menu shows it.
        eng::GameObject& panel = scene().CreateObject("SettingsPanel", &g.transform());
        _settingManager = &panel.AddComponent<SettingManager>();
        panel.SetActive(false);
    }
    // Called for its side effect: the first run stores its day here.
    FirstDay();
    CheckRetention();
}

void OVManager::OnDestroy() {
    // Both handlers capture `this`, so they are cut before the root goes.
    _gameAwake.Disconnect();
    _gameState.Disconnect();
    if (Instance == this) Instance = nullptr;
    if (OVMANAGER == this) OVMANAGER = nullptr;
    OVBehaviour::OnDestroy();
}

std::string OVManager::FirstDay() {
    eng::PrefStore& store = eng::Prefs::Current();
    std::string day = store.GetString(FIRST_DAY, "NoDate");
    // "NoDate" marks an absent key; once a day is stored, later calls return it unchanged.
    if (day == "NoDate") {
        day = ShortDateUtc(eng::Clock::Now());
        store.SetString(FIRST_DAY, day);
    }
    return day;
}

void OVManager::CheckRetention() {
    eng::PrefStore& store = eng::Prefs::Current();
    const std::string key = fmt::format("{}{}", RETENTION, 1);
    // A stored 1 means the event was already sent, so further launches on the same day do not
    // repeat it.
    if (store.GetInt(key, 0) == 1) return;
    const eng::DateTime now = eng::Clock::Now();
    const std::string yesterday = ShortDateUtc(now.AddSeconds(-86400.0));
    // Compares calendar days in UTC, not 24 hours: a first run at 23:50 and a return at 00:10
    // count. A return two days later does not match.
    if (FirstDay() != yesterday) return;
    store.SetInt(key, 1);
    if (_analyticsManager) _analyticsManager->LogEvent("ov_retention_d1");
}

void OVManager::FollowGame(Game& game) {
    // _gameState holds one connection, that of the game followed last.
    _gameState = game.onStateChange.Connect([this](States state) { OnGameState(state); });
}

void OVManager::OnGameState(States state) {
    switch (state) {
        // Without a data manager the game is recorded as level 1.
        case States::Playing: OnGameStarted(DATAMANAGER ? DATAMANAGER->GetLevel() : 1); break;
        case States::Lose: OnGameFinished(false, 0.0f); break;
        case States::Win: OnGameFinished(true, 0.0f); break;
        case States::Home:
        case States::None: break;
    }
}

void OVManager::OnGameStarted(int level) {
    // Entering Playing again during a running game neither counts a new game nor changes the
    // recorded level.
    if (_hasGameStarted) return;
    _hasGameStarted = true;
    _currentLevel = level;
    _session.push_back({"START", level, 0.0f});
    eng::PrefStore& store = eng::Prefs::Current();
    store.SetInt(GAME_COUNT, eng::CountUp(store.GetInt(GAME_COUNT, 0)));
}

void OVManager::OnGameFinished(bool levelComplete, float score) {
    // A Win or Lose with no open game is ignored, so each end in the session has its START.
    if (!_hasGameStarted) return;
    _hasGameStarted = false;
    // Uses the level noted at the start, so a level number that has since moved on does not alter
    // the entry.
    _session.push_back({levelComplete ? "WIN" : "LOSE", _currentLevel, score});
    if (_ovDataManager) _ovDataManager->IncrementLevelPlayed(levelComplete);
}

// Awake raises the count from 0 to 1 on the first run, so this is true only after Awake has run,
// and stays true until the next launch.
bool OVManager::IsFirstTimeAppLaunched() const { return eng::Prefs::Current().GetInt(LAUNCH_COUNT, 0) == 1; }

}  // namespace menagerie
