// The publisher services root: counts launches and games, reports game start and end, and owns
// the services managers on its object (store, analytics, attribution, and later ads and settings).
#pragma once
#include <string>
#include <vector>

#include "game/core/ov_behaviour.h"

namespace menagerie {

class OVDataManager;
class AnalyticsManager;
class MmpManager;

class OVManager : public OVBehaviour {
public:
    static inline OVManager* Instance = nullptr;

    // Log categories of the services configuration.
    enum LogCategory : int { GUResourceLoad = 1, GURequests = 2, GUMediation = 4 };
    // Which categories print; set from the services configuration.
    static inline int activeLogs = 0;
    static bool LogCategoryActive(LogCategory c) { return (activeLogs & c) != 0; }

    static constexpr const char* LAUNCH_COUNT = "OV_PLAYER_LAUNCH_COUNT";
    static constexpr const char* GAME_COUNT = "OV_PLAYER_GAME_COUNT";
    static constexpr const char* FIRST_DAY = "OV_PLAYER_FIRST_DAY";
    static constexpr const char* RETENTION = "OV_PLAYER_RETENTION_D";
    static constexpr const char* SAMPLE = "OV_PLAYER_SAMPLE";

    void Awake() override;
    void OnDestroy() override;

    void OnGameStarted(int level);
    void OnGameFinished(bool levelComplete, float score);
    bool HasGameStarted() const { return _hasGameStarted; }
    bool IsFirstTimeAppLaunched() const;
    // "M/d/yyyy" of the first run, in UTC.
    std::string FirstDay();

    OVDataManager* ovDataManager() const { return _ovDataManager; }
    AnalyticsManager* analyticsManager() const { return _analyticsManager; }
    MmpManager* mmpManager() const { return _mmpManager; }

    // What the analytics session recorded this run (start and end of games).
    struct SessionEntry {
        std::string what;  // "START", "WIN" or "LOSE"
        int level = 0;
        float score = 0.0f;
    };
    const std::vector<SessionEntry>& session() const { return _session; }

private:
    void CheckRetention();

    bool _hasGameStarted = false;
    int _currentLevel = 0;
    std::vector<SessionEntry> _session;
    OVDataManager* _ovDataManager = nullptr;
    AnalyticsManager* _analyticsManager = nullptr;
    MmpManager* _mmpManager = nullptr;
};

}  // namespace menagerie
