/*
 * Catches an element up with the real time passed since its last save. Load reads the saved time,
 * restores the timer and hands the elapsed seconds to ComputeThingWithElapsedTime; without a saved
 * time it goes through FirstLoad instead. Save writes the timer and the time together, since the
 * next Load counts on from that pair. Enabling and resuming load, while disabling, pausing and
 * quitting save.
 */
#include "game/offline/offline_element.h"

#include <cmath>
#include <random>

#include "core/log.h"
#include "core/time.h"
#include "game/core/data_manager.h"
#include "scene/game_object.h"

namespace menagerie {

namespace {
constexpr int64_t kMaxTrustedLeadSeconds = 7 * 86400;
}

// Saved at 12:00 with offset +120 minutes and read at 11:30 with +60, the UTC times are 10:00 and
// 10:30, so the result is 1800. Each side is cut to whole seconds before the subtraction.
int64_t WholeSecondsBetween(const eng::DateTime& saved, const eng::DateTime& now) {
    const auto utcSeconds = [](const eng::DateTime& t) {
        return (t.ticks - t.offsetMinutes * 60 * eng::DateTime::kTicksPerSecond - eng::DateTime::kUnixEpochTicks) /
               eng::DateTime::kTicksPerSecond;
    };
    return utcSeconds(now) - utcSeconds(saved);
}

std::optional<eng::DateTime> ReadSavedTime(DataManager& store, const std::string& key, const eng::DateTime& now,
                                           const std::string& owner, std::optional<eng::DateTime>* ahead) {
    // Cleared first, so a later time remembered from an earlier load does not outlive this one.
    if (ahead) ahead->reset();
    if (!store.HasKey(key)) return std::nullopt;
    eng::DateTime saved;
    // A text that does not read is kept aside by the store, with its own warning.
    if (!store.TryGetObject(key, saved)) return now;
    const int64_t lead = -WholeSecondsBetween(saved, now);
    if (lead > 0) {
        eng::Log::Warningf("{} : the time saved under {} ({}) is later than now ({}); counted as now", owner,
                           store.GetKey(key), saved.ToIso8601(), now.ToIso8601());
        // Further ahead than a clock is ever set by mistake, it is a damaged save: not kept.
        if (ahead && lead <= kMaxTrustedLeadSeconds) *ahead = saved;
        return now;
    }
    return saved;
}

void OfflineElement::Awake() {
    OVBehaviour::Awake();
    // Templates leave the id to each placed copy; one left without shares its keys with the others.
    if (ID.empty()) eng::Log::Warning(gameObject().name() + " : no ID; it shares its saved time with the app's own");
}

void OfflineElement::Load() {
    DataManager* store = DATAMANAGER;
    if (!store) {
        eng::Log::Warning(gameObject().name() + " : no DataManager, its timer is not loaded");
        return;
    }
    const eng::DateTime now = eng::Clock::Now();
    const std::optional<eng::DateTime> saved = ReadSavedTime(*store, _TimeKey(), now, gameObject().name(), &_notBefore);
    // Marks where played time starts; _SaveTime adds what has passed since to _notBefore.
    _loadedAtRealTime = eng::Time::unscaledTime;
    if (!saved) {
        _lastElapsed = 0;
        FirstLoad();
        return;
    }
    _lastElapsed = WholeSecondsBetween(*saved, now);
    _elementTimer = store->GetFloat(_TimerKey(), 0.0f);
    _SanitizeLoadedTimer();
    ComputeThingWithElapsedTime(static_cast<float>(_lastElapsed));
}

void OfflineElement::FirstLoad() { ComputeThingWithElapsedTime(0.0f); }

void OfflineElement::Save() {
    DataManager* store = DATAMANAGER;
    if (!store) return;
    // A timer that is not finite is stored as 0, so it does not reach the next load.
    store->SetFloat(_TimerKey(), std::isfinite(_elementTimer) ? _elementTimer : 0.0f);
    store->SetObject(_TimeKey(), _SaveTime());
}

eng::DateTime OfflineElement::_SaveTime() const {
    const eng::DateTime now = eng::Clock::Now();
    if (!_notBefore) return now;
    // If the saved time was 10 minutes ahead at load and 3 minutes were played, the floor is 13
    // minutes past the load time. The clock shows only 3, so the floor is saved; once the clock
    // passes it, the clock's time is used.
    const eng::DateTime floor = _notBefore->AddSeconds(eng::Time::unscaledTime - _loadedAtRealTime);
    return floor.SecondsSince(now) > 0.0 ? floor : now;
}

// Builds 32 random hex digits grouped 8-4-4-4-12. The storage keys contain the ID, so progress
// saved under the old one is no longer found after this.
void OfflineElement::ResetID() {
    std::random_device device;
    std::mt19937_64 bits(device());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) id += '-';
        id += kHex[bits() & 15u];
    }
    ID = id;
}

void OfflineElement::OnApplicationPause(bool paused) {
    if (paused)
        Save();
    else
        Load();
}

void OfflineElement::OnApplicationQuit() {
    Save();
    OVBehaviour::OnApplicationQuit();
}

float OfflineElement::_Sanitized(float value, float lo, float hi, float fallback, const char* what) const {
    float sound = value;
    // Must come first: NaN fails both range comparisons and would pass through unchanged.
    if (!std::isfinite(value))
        sound = fallback;
    else if (value < lo)
        sound = lo;
    else if (value > hi)
        sound = hi;
    if (sound != value || !std::isfinite(value))
        eng::Log::Warningf("{} : the stored {} of {} is out of its range [{}, {}]; {} is used", gameObject().name(),
                           what, value, lo, hi, sound);
    return sound;
}

}  // namespace menagerie
