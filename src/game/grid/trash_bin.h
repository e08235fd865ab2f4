// The bin beside the haven bag's grids: drag a held object close to its mouth and let go, and
// the object flies in and is destroyed. The player's last monster is never taken. The bin shows
// once the tutorial has reached its crystal step, or is completed.
#pragma once
#include "core/event.h"
#include "core/math.h"
#include "game/core/ov_behaviour.h"
#include "scene/object.h"

namespace eng {
class TypeRegistry;
}

namespace menagerie {

class MergeGridCursor;
class MergeGridObject;

class TrashBin : public OVBehaviour {
public:
    static constexpr int TUTORIAL_STEP_CRYSTAL = 3;
    static constexpr int TUTORIAL_COMPLETED = 9999;

    // With the object when it comes within range, with null when it leaves.
    eng::Event<MergeGridObject*> onDetectValidItemToTrash;

    bool hasDetected() const { return _hasDetectedSpinner; }
    float maxDistToTriggerGrinder() const { return _maxDistToTriggerGrinder; }
    MergeGridCursor* cursor() const { return _cursor.get(); }
    eng::GameObject* detectionOrigin() const { return _detectionOrigin.get(); }
    // Whether the saved tutorial steps let the bin show.
    static bool ShouldShow();

    void MoveLidToTargetPos(eng::GameObject* targetedPos, float delay, float durationMove, float durationRotate,
                            bool killTweener);
    static void DoScaleBounce(eng::Transform& objToScale, float firstOffset, float secondOffset, float duration,
                              float baseScale, float addFinalScale);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    friend void RegisterGridTypes(eng::TypeRegistry&);
    friend struct GridTestAccess;
    void _OnPress(MergeGridObject* picked);
    void _OnRelease(MergeGridObject* held);
    void _OnDetect(MergeGridObject* object);
    // Monsters in the cells now; a merge's parents on their way out are not counted.
    static int _MonstersOwned();
    bool _LidAt(const eng::GameObject* pose) const;

    eng::Ref<MergeGridCursor> _cursor;
    eng::Ref<eng::GameObject> _movableLid;
    eng::Ref<eng::GameObject> _detectionOrigin;
    float _maxDistToTriggerGrinder = 2.5f;  // [Units: wu] [Limit: >= 0]
    eng::Ref<eng::GameObject> _posLidClose, _posLidMidOpen, _posLidOpen;
    bool _hasDetectedSpinner = false;
    eng::Ref<MergeGridObject> _lastHoldedObject;
    eng::vec3 _previousPositionHoldedObject{0.0f};
    bool _isHoldedObj_Monster = false;
    eng::ConnectionBag _connections;
};

}  // namespace menagerie
