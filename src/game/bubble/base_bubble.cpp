/*
 * Runs a timed wrapper object on the merge grid, from its idle wobble to one of two endings.
 * Update feeds the countdown, and when it runs out Expire shrinks and destroys the object. A tap
 * goes through OfferReward to a rewarded ad, whose success callback calls Pop, which swaps the
 * wrapper for the real object. The flags _expired and _popped keep the endings exclusive:
 * whichever is set first blocks the other. AddBubble is the way in; it finds an empty slot before
 * it creates anything.
 */
#include "game/bubble/base_bubble.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/log.h"
#include "core/random.h"
#include "core/time.h"
#include "game/core/game.h"
#include "game/merge/merge_family.h"
#include "game/merge/merge_grid.h"
#include "game/merge/merge_grid_slot.h"
#include "game/services/ads_manager.h"
#include "game/services/ov_manager.h"
#include "scene/scene.h"
#include "scene/transform.h"
#include "tween/tween.h"
#include "tween/visual_tweens.h"
#include "ui/image.h"
#include "ui/text.h"

namespace menagerie {

namespace {

constexpr float kWobbleMax = 0.1f;                               // of the rest scale, each way
constexpr float kWobbleShortest = 0.4f, kWobbleLongest = 0.55f;  // [Units: s]
constexpr float kTick = 0.15f;                                   // [Units: s]
constexpr float kVfxLife = 5.0f;                                 // [Units: s]

float Axis(const eng::vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

// The rest scales are stored before the first Wobble call, because from then on the tweens change
// the live scale and it no longer tells the rest size.
void BaseBubble::Awake() {
    MergeGridObject::Awake();
    if (visualBubble) _baseScaleBubble = visualBubble->transform().localScale();
    if (uiTimerParent) _baseScale_uiTimer = uiTimerParent->transform().localScale();
    // Starting from the full time avoids a pulse on the first frame: with 60 s, the first frames
    // still round to 60, and the first pulse comes once less than 59.5 s are left.
    _previousSecondRemaining = static_cast<int>(_timeToLive);
    // y stretches while x and z squash.
    Wobble(0, false);
    Wobble(1, true);
    Wobble(2, false);
    _selfConnections += onReleaseClick.Connect([this] { OfferReward(); });
}

// Each tween's completion starts the next one in the opposite direction, so one call keeps its
// axis moving. The end is worked out from the stored rest scale and not the current one, so the
// swings cannot drift: with base 2 and r 0.05, growing ends at 2.1 and shrinking at 1.9.
void BaseBubble::Wobble(int axis, bool grow) {
    if (!visualBubble) return;
    eng::Transform& t = visualBubble->transform();
    const float base = Axis(_baseScaleBubble, axis);
    const float r = eng::Random::Range(0.0f, kWobbleMax);
    const float end = grow ? base + base * r : base - base * r;
    const float duration = eng::Random::Range(kWobbleShortest, kWobbleLongest);
    eng::Tween tween = axis == 0   ? eng::DOScaleX(t, end, duration)
                       : axis == 1 ? eng::DOScaleY(t, end, duration)
                                   : eng::DOScaleZ(t, end, duration);
    // The callback holds a Ref and tests it, since the bubble may be gone by the time the tween
    // completes.
    tween.SetEase(eng::Ease::InOutSine).OnComplete([self = eng::Ref<BaseBubble>(this), axis, grow] {
        if (self) self->Wobble(axis, !grow);
    });
}

// Once the total reaches _timeToLive the early return holds for good, so the countdown calls
// Expire a single time.
void BaseBubble::Update() {
    const float dt = eng::Time::deltaTime;
    // The countdown stands still while the game is frozen (an ad on screen).
    if (_totalTimePast >= _timeToLive || dt <= 0.0f) return;
    _totalTimePast += dt;
    if (_totalTimePast >= _timeToLive) Expire();
    // The last frame can overshoot: 60.02 s past of 60 would leave -0.02, which is shown as 0.
    ShowTimeLeft(std::max(0.0f, _timeToLive - _totalTimePast));
}

// Text and fill are refreshed on every call, the pulse only when the rounded number changes.
// Rounding is to the nearest second: 12.5 shows 13 and 12.4 shows 12.
void BaseBubble::ShowTimeLeft(float left) {
    const int rounded = static_cast<int>(std::lround(left));
    if (eng::Text* text = tTimer.get()) text->SetText(std::to_string(rounded));
    const float fill = _timeToLive > 0.0f ? left / _timeToLive : 0.0f;
    for (eng::Image* image : {iFilled.get(), iFilled2.get()}) {
        if (!image) continue;
        // A new fill tween starts on every call, so the previous one is stopped first; otherwise
        // several would pull the same image to different amounts.
        eng::DOKill(*image);
        eng::DOFillAmount(*image, fill, kTick);
    }
    if (rounded == _previousSecondRemaining) return;
    _previousSecondRemaining = rounded;
    if (!uiTimerParent) return;
    eng::Transform& t = uiTimerParent->transform();
    // A running pulse is stopped and the new one starts from the stored rest scale. It jumps to
    // 1.05 times that, reaches 0.95 after 0.15 s and is back at rest after 0.3 s.
    eng::DOKill(t);
    t.SetLocalScale(_baseScale_uiTimer * 1.05f);
    eng::MakeSequence(&scene())
        .Append(eng::DOScale(t, _baseScale_uiTimer * 0.95f, kTick).SetEase(eng::Ease::InOutSine))
        .Append(eng::DOScale(t, _baseScale_uiTimer, kTick).SetEase(eng::Ease::InOutSine))
        .SetTarget(t);
}

void BaseBubble::OnEnable() {
    // Switched off while it shrank away: it goes now.
    if (_expired) scene().Destroy(gameObject());
}

// Setting _expired first closes the other paths: a tap, a late ad result or a release bounce finds
// it set and does nothing to the shrinking bubble.
void BaseBubble::Expire() {
    if (_expired || _popped) return;
    _expired = true;
    // A release bounce still running on this transform would fight the shrink.
    eng::DOKill(transform());
    eng::DOScale(transform(), 0.0f, kTick);
    // The object goes by a timed call, not at the tween's end: nothing that stops tweens on the
    // bubble can keep it alive. Its cell is freed by the grid object's own destruction.
    InvokeCallback(kTick, [this] { scene().Destroy(gameObject()); });
}

void BaseBubble::OfferReward() {
    if (_expired || _popped) return;
    AdsManager* ads = OVMANAGER ? OVMANAGER->adsManager() : nullptr;
    if (!ads) {
        eng::Log::Warning("BaseBubble : no ads manager, no rewarded ad");
        return;
    }
    // The ad can outlast the bubble, hence the tested Ref. Without success nothing changes, and
    // the bubble can be tapped again.
    ads->ShowRewarded([self = eng::Ref<BaseBubble>(this)](bool success) {
        if (success && self) self->Pop();
    });
}

// The order matters: detach the effect, remember the slot and grid, free the cell, destroy the
// bubble, then create and place the wrapped object.
void BaseBubble::Pop() {
    if (_popped || _expired) return;
    _popped = true;
    if (eng::GameObject* vfx = _vfxTransform.get()) {
        vfx->transform().SetParent(GAME ? &GAME->transform() : nullptr, true);
        vfx->SetActive(true);
        eng::Ref<eng::GameObject> effect(vfx);
        // The bubble is destroyed below, so the effect's timed removal runs on GAME. Without GAME
        // there is nothing to time it, and the effect goes at once.
        if (GAME)
            GAME->InvokeCallback(kVfxLife, [effect] {
                if (effect) effect->scene().Destroy(*effect);
            });
        else
            scene().Destroy(*vfx);
    }
    // Slot and grid are kept in locals before the bubble is unset, because the placement at the
    // end still needs both.
    MergeGridSlot* slot = gridSlot();
    MergeGrid* grid = slot ? slot->gridParent.get() : nullptr;
    if (slot) slot->UnsetGridObject(false);
    scene().Destroy(gameObject());
    if (!grid) {
        eng::Log::Warning(fmt::format("BaseBubble : {} lies on no grid; nothing to pop into", gameObject().name()));
        return;
    }
    const SO_MergeDatas* datas = mergeDatas();
    MergeGridObject* object = datas ? datas->CreateGridObject(_family, _tier) : nullptr;
    if (!object) {
        eng::Log::Error(fmt::format("BaseBubble : cannot make {} tier {}", ToString(_family), _tier));
        return;
    }
    // Into the cell the bubble held (just freed), else wherever the grid has room.
    MergeGridObject* placed = slot && slot->IsEmpty() ? grid->Add(object, slot) : grid->Add(object);
    // No cell took the new object, so it is destroyed rather than left in the scene outside the
    // grid.
    if (!placed) scene().Destroy(object->gameObject());
}

// The scale is read after the base call, so it is the one the bubble has once placed; OnRelease
// bounces around it.
void BaseBubble::SetGridSlot(MergeGridSlot* gridSlot) {
    MergeGridObject::SetGridSlot(gridSlot);
    _baseScaleObject = transform().localScale();
}

// Hanging the wrapped object's visual under the wobbling mesh makes it wobble along, centred on
// the mesh's origin. With _shouldScaleObjWithBubble off it stays where the base class put it.
void BaseBubble::SetObjectVisual(eng::GameObject* theObjectVisual) {
    MergeGridObject::SetObjectVisual(theObjectVisual);
    if (!theObjectVisual || !_shouldScaleObjWithBubble || !visualBubble) return;
    eng::Transform& t = theObjectVisual->transform();
    t.SetParent(&visualBubble->transform(), false);
    t.SetLocalPosition(eng::vec3(0.0f));
    _baseScaleVisualObject = t.localScale();
}

void BaseBubble::OnRelease() {
    MergeGridObject::OnRelease();
    // Out of every cell (on its way into the bin, say): no bounce, and its tweens are left alone.
    if (_expired || _popped || !gridSlot()) return;
    eng::Transform& t = transform();
    // Only x is read and then used for the whole scale, so the bounce expects a uniform rest
    // scale. From 1 it goes to 1.1, 0.9 and back to 1 in 0.3 s.
    const float base = _baseScaleObject.x;
    eng::DOKill(t);
    eng::MakeSequence(&scene())
        .Append(eng::DOScale(t, base * 1.1f, 0.1f))
        .Append(eng::DOScale(t, base * 0.9f, 0.1f))
        .Append(eng::DOScale(t, base, 0.1f))
        .SetTarget(t);
}

// Stops the tweens on each target this class animates; a new tween target needs its own line here.
void BaseBubble::OnDestroy() {
    MergeGridObject::OnDestroy();
    eng::DOKill(transform());
    if (visualBubble) eng::DOKill(visualBubble->transform());
    if (uiTimerParent) eng::DOKill(uiTimerParent->transform());
    if (iFilled) eng::DOKill(*iFilled);
    if (iFilled2) eng::DOKill(*iFilled2);
}

BaseBubble* AddBubble(MergeGrid& grid, MergeFamily family, int tier) {
    const SO_MergeDatas* datas = SO_MergeDatas::Instance();
    // The slot is looked up before creation, so a full grid costs no object.
    MergeGridSlot* slot = grid.GetEmptyGridSlot(false);
    if (!datas || !slot) return nullptr;
    MergeGridObject* object = datas->CreateBubbleObject(family, tier);
    if (!object) return nullptr;
    auto* bubble = dynamic_cast<BaseBubble*>(object);
    if (!bubble) {
        eng::Log::Error("BaseBubble : the catalogue's bubble template is no BaseBubble");
        object->scene().Destroy(object->gameObject());
        return nullptr;
    }
    // From creation on, this function must destroy the object on each failing path, as the caller
    // gets only null.
    if (!grid.Add(bubble, slot)) {
        bubble->scene().Destroy(bubble->gameObject());
        return nullptr;
    }
    return bubble;
}

}  // namespace menagerie
