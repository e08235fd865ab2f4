// The publisher services root: counts launches and games, reports game start and end, holds the
// services configuration and owns the services managers (store, analytics, attribution, ads,
// consent, sound, haptics, language, connectivity, settings). A manager the scene does not bring
// is created here, so the root alone is a working services layer.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "assets/handles.h"
#include "core/event.h"
#include "game/core/game.h"
#include "game/core/ov_behaviour.h"
#include "game/services/ov_config.h"
#include "scene/object.h"

namespace menagerie {

class OVDataManager;
class AnalyticsManager;
class MmpManager;
class AdsManager;
class GdprManager;
class RateManager;
class SoundManager;
class VibrationManager;
class I18nManager;
class NoInternetManager;
class PushNotificationManager;
class SettingManager;

class OVManager : public OVBehaviour {
public:
    static inline OVManager* Instance = nullptr;

    static constexpr const char* LAUNCH_COUNT = "OV_PLAYER_LAUNCH_COUNT";
    static constexpr const char* GAME_COUNT = "OV_PLAYER_GAME_COUNT";
    static constexpr const char* FIRST_DAY = "OV_PLAYER_FIRST_DAY";
    static constexpr const char* RETENTION = "OV_PLAYER_RETENTION_D";
    static constexpr const char* SAMPLE = "OV_PLAYER_SAMPLE";

    // The services/OVConfig asset unless the scene sets another.
    eng::AssetRef<OVConfig> config;

    void Awake() override;
    void OnDestroy() override;

    void OnGameStarted(int level);
    void OnGameFinished(bool levelComplete, float score);
    bool HasGameStarted() const { return _hasGameStarted; }
    bool IsFirstTimeAppLaunched() const;
    // "M/d/yyyy" of the first run, in UTC.
    std::string FirstDay();

    OVDataManager* ovDataManager() const { return _ovDataManager.get(); }
    AnalyticsManager* analyticsManager() const { return _analyticsManager.get(); }
    MmpManager* mmpManager() const { return _mmpManager.get(); }
    AdsManager* adsManager() const { return _adsManager.get(); }
    GdprManager* gdprManager() const { return _gdprManager.get(); }
    RateManager* rateManager() const { return _rateManager.get(); }
    SoundManager* soundManager() const { return _soundManager.get(); }
    VibrationManager* vibrationManager() const { return _vibrationManager.get(); }
    I18nManager* i18nManager() const { return _i18nManager.get(); }
    NoInternetManager* noInternetManager() const { return _noInternetManager.get(); }
    PushNotificationManager* pushNotificationManager() const { return _pushNotificationManager.get(); }
    SettingManager* settingManager() const { return _settingManager.get(); }

    // What the analytics session recorded this run (start and end of games).
    struct SessionEntry {
        std::string what;  // "START", "WIN" or "LOSE"
        int level = 0;
        float score = 0.0f;
    };
    const std::vector<SessionEntry>& session() const { return _session; }

private:
    void CheckRetention();
    // Follows the game flow: a game starts when it enters Playing and ends on Win or Lose.
    void FollowGame(Game& game);
    void OnGameState(States state);

    bool _hasGameStarted = false;
    int _currentLevel = 0;
    std::vector<SessionEntry> _session;
    eng::Ref<OVDataManager> _ovDataManager;
    eng::Ref<AnalyticsManager> _analyticsManager;
    eng::Ref<MmpManager> _mmpManager;
    eng::Ref<AdsManager> _adsManager;
    eng::Ref<GdprManager> _gdprManager;
    eng::Ref<RateManager> _rateManager;
    eng::Ref<SoundManager> _soundManager;
    eng::Ref<VibrationManager> _vibrationManager;
    eng::Ref<I18nManager> _i18nManager;
    eng::Ref<NoInternetManager> _noInternetManager;
    eng::Ref<PushNotificationManager> _pushNotificationManager;
    eng::Ref<SettingManager> _settingManager;
    eng::ScopedConnection _gameAwake;
    eng::ScopedConnection _gameState;
};

}  // namespace menagerie
