// Things that advance with real time, also while the game is closed. Each saves its timer with the
// local time of saving under its own id, and on loading hands the whole seconds since then to its
// own catch-up rule.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/clock.h"
#include "game/core/ov_behaviour.h"

namespace eng {
class TypeRegistry;
}

namespace menagerie {

class DataManager;
void RegisterOfflineTypes(eng::TypeRegistry& reg);

// Whole seconds from `saved` to `now`. Both are taken in UTC, so a change of the device's time
// zone or summer time neither pays nor costs anything.
int64_t WholeSecondsBetween(const eng::DateTime& saved, const eng::DateTime& now);

// The saved date-time under `key` (a game key, without the store's suffix); none when absent.
// A text that does not read, or a time later than `now` (the device clock was moved back),
// counts as `now`, with one warning naming `owner`; `ahead` then holds a later time that may be
// trusted (at most a week ahead), so the time up to it is not paid again once the clock is back.
std::optional<eng::DateTime> ReadSavedTime(DataManager& store, const std::string& key, const eng::DateTime& now,
                                           const std::string& owner, std::optional<eng::DateTime>* ahead = nullptr);

class OfflineElement : public OVBehaviour {
public:
    static constexpr const char* OFFLINE_TIME = "OFFLINE_TIME";
    static constexpr const char* TIMER = "OFFLINE_ELEMENT_TIMER_";

    std::string ID;  // unique per element; its keys are named after it

    float elementTimer() const { return _elementTimer; }

    // Catch-up with `elapsedTime` seconds of real time (never negative: a clock moved back counts
    // as no time at all).
    virtual void ComputeThingWithElapsedTime(float elapsedTime) = 0;
    virtual void Load();
    virtual void FirstLoad();
    virtual void Save();
    // Designer action: a new unique id.
    void ResetID();

    void Awake() override;
    void OnEnable() override { Load(); }
    void OnDisable() override { Save(); }
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

protected:
    // The seconds counted by the last Load (0 on a first load); for tests and the benchmark.
    friend struct OfflineTestAccess;

    // The stored timer brought into the range the element can mean (each element knows its own),
    // with one warning when it was out of it. Runs on Load before the catch-up.
    virtual void _SanitizeLoadedTimer() {}
    // `value` clamped into [lo, hi] (`fallback` when not finite), warning once with `what` when moved.
    float _Sanitized(float value, float lo, float hi, float fallback, const char* what) const;
    std::string _TimeKey() const { return std::string(OFFLINE_TIME) + ID; }
    std::string _TimerKey() const { return std::string(TIMER) + ID; }

    float _elementTimer = 0.0f;
    int64_t _lastElapsed = 0;

private:
    // The time this element will not save below: a saved time found ahead of the clock, plus the
    // real time played since (already paid by the frames).
    eng::DateTime _SaveTime() const;
    std::optional<eng::DateTime> _notBefore;
    double _loadedAtRealTime = 0.0;
};

}  // namespace menagerie
