// A reward bubble: a grid object that wraps another object of a family and tier for a while.
// A tap offers a rewarded ad; watched to its end, the bubble pops and the wrapped object becomes
// real in the same cell. When the countdown runs out the bubble shrinks away.
#pragma once
#include "core/math.h"
#include "game/merge/merge_grid_object.h"
#include "scene/object.h"

namespace eng {
class Image;
class Text;
class TypeRegistry;
}  // namespace eng

namespace menagerie {

class MergeGrid;

class BaseBubble : public MergeGridObject {
public:
    // Bubbles are never written into the grid document (an empty cell there): what they hold is
    // not the player's until it pops.
    BaseBubble() { _canBeSaved = false; }

    eng::Ref<eng::GameObject> visualBubble;   // the bubble's mesh; wobbles
    eng::Ref<eng::GameObject> uiTimerParent;  // the countdown widget; pulses every second
    eng::Ref<eng::Image> iBackground, iFilled, iFilled2;
    eng::Ref<eng::Text> tTimer;  // whole seconds left

    float timeToLive() const { return _timeToLive; }
    float totalTimePast() const { return _totalTimePast; }
    int previousSecondRemaining() const { return _previousSecondRemaining; }
    bool hasExpired() const { return _expired; }
    bool hasPopped() const { return _popped; }

    // What a tap does: a rewarded ad, and the pop when it was watched to its end.
    void OfferReward();
    // The wrapped object becomes real on the bubble's grid; the bubble goes.
    void Pop();

    bool IsWrapped() const override { return true; }
    void SetGridSlot(MergeGridSlot* gridSlot) override;
    void SetObjectVisual(eng::GameObject* theObjectVisual) override;
    void OnRelease() override;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    friend void RegisterBubbleTypes(eng::TypeRegistry&);
    void Wobble(int axis, bool grow);
    void Expire();
    void ShowTimeLeft(float left);

    bool _shouldScaleObjWithBubble = true;
    float _timeToLive = 60.0f;                // [Units: s] [Limit: > 0]
    eng::Ref<eng::GameObject> _vfxTransform;  // the pop effect, detached and played on the pop
    eng::vec3 _baseScaleObject{1.0f}, _baseScaleBubble{1.0f}, _baseScaleVisualObject{1.0f}, _baseScale_uiTimer{1.0f};
    float _totalTimePast = 0.0f;
    int _previousSecondRemaining = 60;
    bool _expired = false;
    bool _popped = false;
};

// Puts a bubble wrapping an object of `family` and `tier` into the first free cell of `grid`
// (the catalogue's bubble template). Null, with nothing left behind, when the grid is full, the
// tier does not exist or the template is not a bubble.
BaseBubble* AddBubble(MergeGrid& grid, MergeFamily family, int tier);

}  // namespace menagerie
