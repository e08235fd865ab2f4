/*
 * Follows one drag from press to release. _OnPress remembers the held object and sets the lid,
 * Update measures its distance to the mouth and raises onDetectValidItemToTrash on entering and
 * leaving range, and _OnDetect answers with the lid and the bin's scale. _OnRelease acts only if
 * _hasDetectedSpinner is still set, so the rule about the last monster, applied at detection, also
 * decides what can be thrown away. A timed call then destroys the object and resets the bin.
 */
#include "game/grid/trash_bin.h"

#include <glm/gtc/quaternion.hpp>

#include "game/core/data_manager.h"
#include "game/grid/grid_manager.h"
#include "game/merge/merge_grid.h"
#include "game/merge/merge_grid_cursor.h"
#include "game/merge/merge_grid_object.h"
#include "game/merge/merge_grid_slot.h"
#include "game/world/merge_grid_object_monster.h"
#include "scene/game_object.h"
#include "scene/scene.h"
#include "scene/transform.h"
#include "tween/tween.h"

namespace menagerie {

namespace {
constexpr float kQuick = 0.1f, kSlow = 0.2f;  // [Units: s] lid turns
}

bool TrashBin::ShouldShow() {
    const DataManager* data = DATAMANAGER;
    // The completed tutorial counts too: a player who opened the first zone before the crystal
    // step never reaches that step.
    return data && (data->GetTutorialStepCompleted(TUTORIAL_STEP_CRYSTAL) ||
                    data->GetTutorialStepCompleted(TUTORIAL_COMPLETED));
}

void TrashBin::Start() {
    // A cursor assigned beforehand takes precedence over the manager's.
    if (!_cursor && GridManager::Instance) _cursor = GridManager::Instance->cursor;
    if (MergeGridCursor* c = _cursor.get()) {
        _connections += c->onClick.Connect([this](MergeGridObject* o) { _OnPress(o); });
        _connections += c->onRelease.Connect([this](MergeGridObject* o) { _OnRelease(o); });
    }
    _connections += onDetectValidItemToTrash.Connect([this](MergeGridObject* o) { _OnDetect(o); });
    // The handlers stay connected while the bin is hidden, which is why press and release test
    // isActiveAndEnabled themselves.
    if (!ShouldShow()) gameObject().SetActive(false);
}

void TrashBin::OnDestroy() {
    _connections.Clear();
    if (_movableLid) eng::DOKill(_movableLid->transform());
    eng::DOKill(transform());
    OVBehaviour::OnDestroy();
}

int TrashBin::_MonstersOwned() { return GridManager::Instance ? GridManager::Instance->CountMonsters() : 0; }

bool TrashBin::_LidAt(const eng::GameObject* pose) const {
    if (!_movableLid || !pose) return false;
    // A quaternion and its negative are the same turn, hence the absolute value. The dot product
    // is the cosine of half the angle between the poses, so this tolerance accepts about 0.16
    // degrees.
    return std::abs(glm::dot(_movableLid->transform().rotation(), pose->transform().rotation())) > 1.0f - 1e-6f;
}

void TrashBin::MoveLidToTargetPos(eng::GameObject* targetedPos, float delay, float /*durationMove*/,
                                  float durationRotate, bool killTweener) {
    if (!_movableLid || !targetedPos) return;
    eng::Transform& lid = _movableLid->transform();
    if (killTweener) eng::DOKill(lid);
    eng::DORotate(lid, targetedPos->transform().eulerAngles(), durationRotate).SetDelay(delay);
}

void TrashBin::DoScaleBounce(eng::Transform& objToScale, float firstOffset, float secondOffset, float duration,
                             float baseScale, float addFinalScale) {
    // Three equal steps: a duration of 0.3 gives 0.1 s each. The call in _OnDetect goes to 1.2,
    // 1.1 and then 1.15, and the bin rests at that size while the object stays in range.
    const float step = duration / 3.0f;
    eng::MakeSequence(&objToScale.gameObject().scene())
        .Append(eng::DOScale(objToScale, baseScale + firstOffset, step))
        .Append(eng::DOScale(objToScale, baseScale + secondOffset, step))
        .Append(eng::DOScale(objToScale, baseScale + addFinalScale, step))
        .SetTarget(objToScale);
}

void TrashBin::_OnPress(MergeGridObject* picked) {
    if (!isActiveAndEnabled()) return;
    _hasDetectedSpinner = false;
    const bool monster = dynamic_cast<MergeGridObjectMergeable_Monster*>(picked) != nullptr;
    // With a single monster owned the lid shuts as a refusal, and Update applies the same count
    // before detecting. For other objects only a closed lid is raised to half open; a lid in
    // another pose is left alone.
    if (monster && _MonstersOwned() <= 1)
        MoveLidToTargetPos(_posLidClose.get(), 0.0f, kQuick, kQuick, true);
    else if (_LidAt(_posLidClose.get()))
        MoveLidToTargetPos(_posLidMidOpen.get(), 0.0f, kQuick, kQuick, true);
    _isHoldedObj_Monster = monster;
    // Kept separately because _OnRelease and the detection event work from this reference, not
    // from the event's argument.
    _lastHoldedObject.Reset(_cursor ? _cursor->currentHoldedObject() : nullptr);
}

void TrashBin::Update() {
    MergeGridObject* held = _cursor ? _cursor->currentHoldedObject() : nullptr;
    // With nothing held, the flag and the last position keep their values, and _OnRelease reads
    // both.
    if (!held || !_detectionOrigin) return;
    const eng::vec3 at = held->transform().position();
    const float d = glm::distance(_detectionOrigin->transform().position(), at);
    // Fires once per entry. At the default range of 2.5, a distance of 2.4 or exactly 2.5 detects;
    // nothing more is sent until the object passes 2.5, when the null event goes out and detection
    // is armed again.
    if (!_hasDetectedSpinner && d <= _maxDistToTriggerGrinder && (!_isHoldedObj_Monster || _MonstersOwned() > 1)) {
        _hasDetectedSpinner = true;
        onDetectValidItemToTrash(_lastHoldedObject.get());
    }
    _previousPositionHoldedObject = at;
    if (_hasDetectedSpinner && d > _maxDistToTriggerGrinder) {
        _hasDetectedSpinner = false;
        onDetectValidItemToTrash(nullptr);
    }
}

void TrashBin::_OnDetect(MergeGridObject* object) {
    eng::Transform& self = transform();
    if (object) {
        MoveLidToTargetPos(_posLidOpen.get(), 0.0f, kQuick, kQuick, true);
        eng::DOKill(self);
        DoScaleBounce(self, 0.2f, 0.1f, 0.3f, 1.0f, 0.15f);
        return;
    }
    if (_cursor && _cursor->isHoldingObject())
        MoveLidToTargetPos(_posLidMidOpen.get(), 0.0f, kSlow, kSlow, true);
    else
        MoveLidToTargetPos(_posLidClose.get(), 0.0f, kQuick, kQuick, true);
    eng::DOKill(self);
    eng::DOScaleX(self, 1.0f, kSlow).SetEase(eng::Ease::InOutBack);
    eng::DOScaleZ(self, 1.0f, kSlow).SetEase(eng::Ease::InOutBack);
}

void TrashBin::_OnRelease(MergeGridObject* /*held*/) {
    MergeGridObject* object = _lastHoldedObject.get();
    if (!isActiveAndEnabled() || !object || !_hasDetectedSpinner || !_detectionOrigin) return;
    // Out of its cell first, so the cursor's own drop finds nowhere to put it back.
    if (MergeGridSlot* slot = object->gridSlot()) slot->UnsetGridObject(false);
    eng::Transform& t = object->transform();
    // Tweens already running on the object would compete with the flight, so they end first. The
    // flight starts from the last dragged position that Update recorded.
    eng::DOKill(t);
    t.SetPosition(_previousPositionHoldedObject);
    const eng::Transform& mouth = _detectionOrigin->transform();
    eng::DORotate(t, mouth.eulerAngles(), 0.3f);
    eng::DOScale(t, 0.45f, 0.25f);
    constexpr float kJump = 0.275f;  // [Units: s]
    eng::DOJump(t, mouth.position() + mouth.up() * 0.5f, 1.0f, 1, kJump).SetEase(eng::Ease::InOutSine);
    // The end is a timed call, not the jump's completion: whatever stops the object's tweens
    // (its own release bounce) cannot leave it alive outside every cell.
    eng::DelayedCall(
        kJump,
        [self = eng::Ref<TrashBin>(this), thrown = eng::Ref<MergeGridObject>(object)] {
            if (thrown) thrown->scene().Destroy(thrown->gameObject());
            // The player may already be dragging something else, and that press has set the lid
            // for itself, so the reset is skipped.
            if (!self || (self->_cursor && self->_cursor->isHoldingObject())) return;
            eng::DOScale(self->transform(), 1.0f, 0.15f);
            // Called at 0.275 s with a delay of 0.4, this turn begins 0.675 s after release. The
            // closing turn below runs from 0.1 to 0.5 s, so the lid is seen shut before it lifts;
            // killing tweens here would cut that closing short.
            self->MoveLidToTargetPos(self->_posLidMidOpen.get(), 0.4f, kSlow, kSlow, false);
        },
        false, &scene());
    MoveLidToTargetPos(_posLidClose.get(), kQuick, 0.4f, 0.4f, false);
    _hasDetectedSpinner = false;
    _isHoldedObj_Monster = false;
}

}  // namespace menagerie
