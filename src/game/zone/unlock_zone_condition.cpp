/*
 * Opens a closed zone when its boss dies, or removes itself on load when the zone is already open.
 * The boss's onDeath starts UnlockZone(), which locks the avatar, records the zone as open and
 * plays a timed sequence: camera, shrinking visual, new camp spot. Awake() and that record work as
 * a pair, since IsZoneUnlocked() decides whether the barrier is set up at all.
 */
#include "game/zone/unlock_zone_condition.h"

#include <fmt/format.h>

#include "camera/virtual_camera.h"
#include "core/log.h"
#include "game/boss/boss_beaten_panel.h"
#include "game/boss/boss_monster.h"
#include "game/core/data_manager.h"
#include "game/grid/full_grid_indicator.h"
#include "game/services/ov_manager.h"
#include "game/world/player.h"
#include "game/world/player_movement.h"
#include "game/world/return_to_grid_trigger.h"
#include "game/zone/base_camp.h"
#include "renderdata/particle_system.h"
#include "scene/game_object.h"
#include "scene/scene.h"
#include "scene/transform.h"
#include "tween/tween.h"

namespace menagerie {

namespace {

// Every wait of the opening runs on real time: an advertisement's time scale of 0 cannot leave
// the avatar locked.
void After(const UnlockZoneCondition& owner, float delay, std::function<void()> fn) {
    eng::DelayedCall(delay, std::move(fn), true, &owner.scene()).SetTarget(owner);
}

}  // namespace

bool UnlockZoneCondition::IsZoneUnlocked(const std::string& lockedZoneID) {
    if (!DATAMANAGER) return false;
    // An ID of "3" gives the key "ZONE3". A missing key, 0 or 1 goes on to GetZoneUnlocked(); a
    // stored 2 logs the warning and returns false.
    const std::string key = fmt::format("ZONE{}", lockedZoneID);
    if (DATAMANAGER->HasKey(key)) {
        const int stored = DATAMANAGER->GetInt(key, 0);
        if (stored != 0 && stored != 1) {
            eng::Log::Warning(fmt::format(
                "UnlockZoneCondition : the stored {} is {}, neither 0 nor 1; the zone stays closed until its boss is "
                "beaten",
                key, stored));
            return false;
        }
    }
    return DATAMANAGER->GetZoneUnlocked(lockedZoneID);
}

void UnlockZoneCondition::Awake() {
    OVBehaviour::Awake();
    if (IsZoneUnlocked(lockedZoneID)) {
        // Nothing has been hidden or connected yet, so the spot keeps its active state from the
        // scene.
        if (boss) scene().Destroy(boss->gameObject());
        scene().Destroy(gameObject());
        return;
    }
    if (!_vcamUnlock) _vcamUnlock.Reset(GetComponentInChildren<eng::VirtualCamera>(true));
    if (gridSpotToUnlock) gridSpotToUnlock->gameObject().SetActive(false);
    if (boss) {
        _bossDeath = boss->onDeath.Connect([this] { UnlockZone(); });
        // The boss leaves its beaten panel to the end of this sequence.
        boss->unlockZone = true;
    }
}

void UnlockZoneCondition::OnDestroy() {
    _bossDeath.Disconnect();
    OVBehaviour::OnDestroy();
}

void UnlockZoneCondition::UnlockZone() {
    if (_unlocking) return;
    _unlocking = true;
    _bossDeath.Disconnect();
    if (PLAYER && PLAYER->playerMovement) PLAYER->playerMovement->LockMovement(true);
    onZoneUnlock();
    // Recorded before the waits begin, so the zone counts as open even if the sequence does not
    // run to its end.
    if (DATAMANAGER) DATAMANAGER->SetZoneUnlocked(lockedZoneID);
    // Each opened zone counts as one finished level for the publisher's statistics.
    OVManager* ov = ovManager();
    if (ov) ov->OnGameFinished(true, 0.0f);
    const int level = DATAMANAGER ? DATAMANAGER->NextLevel() : 0;
    if (ov) ov->OnGameStarted(level);

    // Counted from the boss's death: the camera turns on at 0.5 s, the visual shrinks from 1.5 to
    // 2.0 s and the confetti follows, the camera turns off at 3.5 s, the spot appears and the
    // avatar is free at 4.0 s, and the camp moves at 4.5 s.
    After(*this, 0.5f, [this] {
        FullGridIndicator::HideIndicator();
        if (_vcamUnlock) _vcamUnlock->gameObject().SetActive(true);
        if (visual) {
            eng::DOScale(visual->transform(), 0.0f, 0.5f)
                .SetEase(eng::Ease::InBack)
                .SetDelay(1.0f)
                .SetUpdate(true)
                .OnComplete([this] {
                    if (confettiVFX) confettiVFX->Play();
                });
        }
        After(*this, 3.0f, [this] {
            if (_vcamUnlock) _vcamUnlock->gameObject().SetActive(false);
            After(*this, 0.5f, [this] {
                if (gridSpotToUnlock) gridSpotToUnlock->gameObject().SetActive(true);
                if (PLAYER && PLAYER->playerMovement) PLAYER->playerMovement->LockMovement(false);
                gameObject().SetActive(false);
                After(*this, 0.5f, [this] {
                    // The camp is moved before EnterGrid(), so the grid is entered at the new
                    // spot.
                    if (ManagerBaseCamp::Instance && gridSpotToUnlock)
                        ManagerBaseCamp::Instance->TeleportBaseToSpot(&gridSpotToUnlock->gameObject());
                    if (ReturnToGridTrigger::Instance) ReturnToGridTrigger::Instance->EnterGrid();
                    BossBeatenPanel::ShowInGame(scene());
                });
            });
        });
    });
}

}  // namespace menagerie
