// One global record of when the app was last left (sent to the background or quit), and how long
// ago that was when this run started.
#pragma once
#include <cstdint>

#include "game/core/ov_behaviour.h"

namespace menagerie {

class OfflineTimeManager : public OVBehaviour {
public:
    static constexpr const char* OFFLINE_TIME = "OFFLINE_TIME";
    static inline OfflineTimeManager* Instance = nullptr;

    int64_t timeElapsedOffline() const { return _timeElapsedOffline; }

    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    // Also when the game closes without a quit call (the scene torn down).
    void OnDisable() override { _Save(); }
    void OnDestroy() override;

private:
    void _Load();
    void _Save();
    int64_t _timeElapsedOffline = 0;
};

}  // namespace menagerie
