/*
 * Keeps one app-wide saved time: Awake turns it into the seconds spent away, and pausing,
 * resuming, quitting or disabling writes the current time over it.
 */
#include "game/offline/offline_time_manager.h"

#include "core/clock.h"
#include "game/core/data_manager.h"
#include "game/offline/offline_element.h"
#include "scene/game_object.h"
#include "scene/scene.h"

namespace menagerie {

void OfflineTimeManager::Awake() {
    OVBehaviour::Awake();
    if (Instance && Instance != this)
        scene().Destroy(*this);
    else
        Instance = this;
    _Load();
}

void OfflineTimeManager::_Load() {
    DataManager* store = DATAMANAGER;
    if (!store) return;
    const eng::DateTime now = eng::Clock::Now();
    // With no saved time the count stays 0; an unreadable or later time is returned as now and
    // also gives 0.
    if (const auto saved = ReadSavedTime(*store, OFFLINE_TIME, now, "OfflineTimeManager"))
        _timeElapsedOffline = WholeSecondsBetween(*saved, now);
}

void OfflineTimeManager::_Save() {
    // A duplicate must not overwrite the record that the instance keeps.
    if (Instance != this) return;
    if (DataManager* store = DATAMANAGER) store->SetObject(OFFLINE_TIME, eng::Clock::Now());
}

void OfflineTimeManager::OnApplicationPause(bool /*paused*/) { _Save(); }

void OfflineTimeManager::OnApplicationQuit() {
    _Save();
    OVBehaviour::OnApplicationQuit();
}

void OfflineTimeManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
    OVBehaviour::OnDestroy();
}

}  // namespace menagerie
