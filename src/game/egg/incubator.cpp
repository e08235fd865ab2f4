/*
 * Moves an egg from the grids into the incubator, counts its time and turns it into a monster. A
 * stored flag tells whether an egg is inside, and the element timer tells how long it has been
 * there; Update advances the timer while the flag is set. A tap on the incubator opens the panel,
 * whose buttons lead to AddEggToIncubator and CollectMonster. Both change the flag and the timer
 * together and then call Save.
 */
#include "game/egg/incubator.h"

#include "camera/camera.h"
#include "core/log.h"
#include "core/time.h"
#include "game/camera/cam.h"
#include "game/core/data_manager.h"
#include "game/egg/incubator_ui.h"
#include "game/egg/monster_egg.h"
#include "game/grid/grid_manager.h"
#include "game/merge/merge_grid.h"
#include "game/merge/merge_grid_object.h"
#include "game/merge/merge_grid_slot.h"
#include "game/world/merge_grid_object_monster.h"
#include "input/input.h"
#include "physics/collider.h"
#include "physics/physics_system.h"
#include "scene/game_object.h"
#include "scene/scene.h"
#include "scene/transform.h"
#include "ui/button.h"

namespace menagerie {

namespace {

constexpr float kTapRayLength = 40.0f;

// The first egg of any tier on the grids, inventory first.
MergeGridObject* FirstEggOnGrids() {
    GridManager* grids = GridManager::Instance;
    if (!grids) return nullptr;
    for (MergeGrid* grid : {grids->GetGridInventory(), grids->GetGridTeam()}) {
        if (!grid) continue;
        for (MergeGridObject* object : grid->GetMergeGridObjects())
            if (object && !object->IsDestroyed() && object->family() == MergeFamily::Egg) return object;
    }
    return nullptr;
}

}  // namespace

void Incubator::Awake() {
    OfflineElement::Awake();
    // The tap ray tests only this object's own layer, so the collider to be tapped must be on it.
    _layerMask = eng::LayerMask::Layer(gameObject().layer);
    _incubatorUI.Reset(GetComponentInChildren<IncubatorUI>(true));
    if (IncubatorUI* ui = _incubatorUI.get()) {
        if (ui->collectButton) _connections += ui->collectButton->onClick.Connect([this] { CollectMonster(); });
        if (ui->plusIcon)
            if (auto* plus = ui->plusIcon->GetComponent<eng::Button>())
                _connections += plus->onClick.Connect([this] {
                    // The egg goes in first, so the panel opens with the egg and slider showing.
                    // If the grids hold no egg, it opens with the plus icon still there.
                    AddEggToIncubator();
                    OpenIncubatorUI();
                });
    }
}

void Incubator::Start() {
    if (eggVisual) eggVisual->SetActive(haveEggInIncubation());
}

void Incubator::OnDestroy() {
    _connections.Clear();
    OfflineElement::OnDestroy();
}

bool Incubator::haveEggInIncubation() const { return DATAMANAGER && DATAMANAGER->GetBool(_FlagKey(), false); }

void Incubator::_SetHaveEgg(bool value) {
    if (DATAMANAGER) DATAMANAGER->SetBool(_FlagKey(), value);
}

void Incubator::_SanitizeLoadedTimer() {
    _elementTimer = _Sanitized(_elementTimer, 0.0f, maxTimeInSeconds, 0.0f, "incubation time");
}

void Incubator::ComputeThingWithElapsedTime(float elapsedTime) {
    // Negative elapsed time counts as 0, and the sum stops at the full length: with 3600 s, 3000 +
    // 1200 gives 3600. Without an egg the timer goes back to 0.
    _elementTimer =
        haveEggInIncubation() ? std::min(_elementTimer + std::max(0.0f, elapsedTime), maxTimeInSeconds) : 0.0f;
}

// A fraction from 0 to 1, not a percentage: 900 s of 3600 s gives 0.25. A length of 0 counts as
// complete, which avoids the division.
float Incubator::GetPercent() const { return maxTimeInSeconds > 0.0f ? _TimerActual() / maxTimeInSeconds : 1.0f; }

void Incubator::AddEggToIncubator() {
    if (haveEggInIncubation()) return;
    MergeGridObject* egg = FirstEggOnGrids();
    if (!egg) return;
    _SetHaveEgg(true);
    _elementTimer = 0.0f;
    StartIncubation();
    if (MergeGridSlot* slot = egg->gridSlot())
        slot->UnsetGridObject(true);
    else
        scene().Destroy(egg->gameObject());
    // The egg left the grid and the incubation started: stored together.
    Save();
}

// Only switches the visuals. The flag and the timer must be set before, since the panel text and
// slider are computed from the timer.
void Incubator::StartIncubation() {
    if (IncubatorUI* ui = _incubatorUI.get()) {
        ui->ShowSlider(true);
        ui->ShowCollectButton(false);
        _RefreshPanel();
        ui->ShowEgg(true);
        _RefreshPanel();
    }
    if (eggVisual) eggVisual->SetActive(true);
}

// _elementTimer is the value the other methods read and write; _timerPrecise is its finer copy.
// When the two differ, something else has set the timer, such as a new egg resetting it to 0, and
// the copy starts again from there.
void Incubator::Update() {
    if (haveEggInIncubation()) {
        // Kept within the incubation length, so the stored time always means something.
        if (static_cast<float>(_timerPrecise) != _elementTimer) _timerPrecise = _elementTimer;
        // The cap makes the end exact: at 3600 of 3600 the time left is exactly 0, which the
        // equality test in IsFinish relies on.
        _timerPrecise = std::min(_timerPrecise + eng::Time::deltaTime, static_cast<double>(maxTimeInSeconds));
        _elementTimer = static_cast<float>(_timerPrecise);
        IncubatorUI* ui = _incubatorUI.get();
        if (ui && ui->gameObject().activeSelf()) {
            _RefreshPanel();
            ui->ShowSlider(!IsFinish());
            ui->ShowCollectButton(IsFinish());
        }
    }
    _TapTest();
}

void Incubator::_RefreshPanel() {
    IncubatorUI* ui = _incubatorUI.get();
    if (!ui) return;
    ui->SetSliderTimerText(GetTimeLeftBeforeHast());
    ui->SetSliderPercent(GetPercent());
}

bool Incubator::CollectMonster() {
    GridManager* grids = GridManager::Instance;
    // Everything is checked before Hatch, so no monster is made for an egg that is not ready or
    // has no room.
    if (!haveEggInIncubation() || _TimerActual() < maxTimeInSeconds || !grids || !grids->HasFreeSpace_AnyGrid())
        return false;
    MergeGridObjectMergeable_Monster* monster = MonsterEgg::Hatch();
    if (!monster) return false;
    // If the grids refuse the monster it is destroyed, while the flag and timer stay as they were,
    // so the egg can be collected later.
    if (!grids->AddMonster(monster)) {
        scene().Destroy(monster->gameObject());
        return false;
    }
    if (IncubatorUI* ui = _incubatorUI.get()) {
        ui->ShowSlider(false);
        ui->ShowCollectButton(false);
        ui->Hide();
    }
    if (eggVisual) eggVisual->SetActive(false);
    _SetHaveEgg(false);
    _elementTimer = 0.0f;
    Save();
    return true;
}

void Incubator::OpenIncubatorUI() {
    IncubatorUI* ui = _incubatorUI.get();
    if (!ui) return;
    const bool egg = haveEggInIncubation();
    ui->Display();
    ui->ShowEgg(egg);
    if (egg && !IsFinish()) {
        ui->ShowSlider(true);
        ui->ShowCollectButton(false);
        _RefreshPanel();
    } else {
        ui->ShowSlider(false);
        ui->ShowCollectButton(egg && IsFinish());
    }
}

void Incubator::_TapTest() {
    if (!eng::Input::GetMouseButtonDown(0)) return;
    // While the panel is active, a tap meant for it must not reach the incubator behind it.
    if (_incubatorUI && _incubatorUI->gameObject().activeSelf()) return;
    eng::Camera* camera = Cam::WorldCamera();
    if (!camera) return;
    eng::RaycastHit hit;
    if (!eng::PhysicsSystem::Of(scene()).Raycast(camera->ScreenPointToRay(eng::Input::mousePosition()), hit,
                                                 kTapRayLength, _layerMask, eng::QueryTriggerInteraction::Collide))
        return;
    eng::Transform* t = hit.transform();
    // The ray can hit another object on the same layer, so only a hit on this incubator or its
    // children opens the panel.
    if (t && t->gameObject().GetComponentInParent<Incubator>() == this) OpenIncubatorUI();
}

}  // namespace menagerie
