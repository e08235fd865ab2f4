// The objects that lie in grid cells: family, tier and tier visual, reactions to the cursor, and
// for mergeable ones the merge itself.
#pragma once
#include "core/event.h"
#include "game/core/ov_behaviour.h"
#include "game/merge/merge_family.h"
#include "game/merge/merge_grid_save.h"
#include "game/merge/merge_types.h"
#include "scene/object.h"

namespace menagerie {

class MergeGridSlot;

class MergeGridObject : public OVBehaviour {
public:
    MergeGridObject() = default;

    eng::Event<> onGrab;
    eng::Event<> onHold;
    eng::Event<MergeGridObject*> onIsHoveredByGridObject;
    eng::Event<> onStoppedBeingHovered;
    eng::Event<> onReleaseHold;
    eng::Event<> onReleaseClick;
    eng::Event<> onSetVisual;
    eng::Event<> onSpawn;

    eng::GameObject* visualObject() const { return _currentVisualObject.get(); }
    int tier() const { return _tier; }
    MergeFamily family() const { return _family; }
    MergeGridSlot* gridSlot() const { return _gridSlot.get(); }
    bool canBeSaved() const { return _canBeSaved; }
    bool isHovered() const { return _isHovered; }
    static SO_MergeDatas* mergeDatas() { return SO_MergeDatas::Instance(); }
    // Where the visual hangs and what the scale feedback moves (the object itself when unset).
    eng::Transform& visualTransform() const;

    void SetTier(int tier) { _tier = tier; }
    void SetFamily(MergeFamily newFamily) { _family = newFamily; }

    virtual void SetGridSlot(MergeGridSlot* gridSlot);
    virtual void SetObjectVisual(eng::GameObject* theObjectVisual);
    virtual eng::GameObject* CreateObjectVisual(int tier) { return CreateObjectVisual(_family, tier); }
    virtual eng::GameObject* CreateObjectVisual(MergeFamily family, int tier);
    virtual void OnRelease();
    virtual void OnHold() {}
    // Shown in its cell but not the player's yet (a reward bubble).
    virtual bool IsWrapped() const { return false; }

    MergeObjectSave CreateSave() const;

    void Awake() override;
    void OnDestroy() override;

protected:
    virtual void _OnStartBeingHovered(MergeGridObject* objectThatHover);
    virtual void _OnStopBeingHovered();
    void _KillVisualTweens();
    eng::ConnectionBag _selfConnections;
    bool _canBeSaved = true;  // false keeps the object out of the grid document
    int _tier = 0;
    MergeFamily _family = MergeFamily::None;

private:
    friend void RegisterMergeTypes(eng::TypeRegistry&);
    friend struct MergeTestAccess;

    eng::Ref<eng::GameObject> _visualTransform;  // designer-set parent of the visual; all scale feedback acts on it
    eng::Ref<eng::GameObject> _currentVisualObject;
    bool _isHolded = false;
    bool _isHovered = false;
    bool _isDirty = false;
    eng::Ref<MergeGridSlot> _gridSlot;
};

class MergeGridObjectMergeable : public MergeGridObject {
public:
    MergeGridObjectMergeable() { _canBeSaved = true; }

    eng::Event<MergeGridObjectMergeable*, MergeGridObjectMergeable*> onMergeGive;  // (giver, receiver)
    eng::Event<MergeGridObjectMergeable*, MergeGridObjectMergeable*, MergeGridObjectMergeable*>
        onSpawnedViaMerge;  // (new object, giver, receiver)

    virtual ResultCanMergeWith CanMergeWith(MergeGridObject* target);
    // This object gives itself to `receiver`; with reverseMerge the receiver's family rule decides.
    // False, with both objects left in their cells, when the result cannot be made.
    virtual bool MergeWith(MergeGridObjectMergeable* receiver, bool reverseMerge);
    virtual eng::GameObject* Evolve();
    virtual MergeGridObjectMergeable* GetNextEvolution();
    virtual void ChangeToNotMergeableColor();
    virtual void ChangeToMergeableColor();

    void OnDestroy() override;

protected:
    virtual void _Feedback_OnMergeGive(MergeGridObjectMergeable* receiver);
    virtual void _Feedback_OnMergeReceive(MergeGridObject* newObject, MergeGridObject* oldObject);
    void _OnStartBeingHovered(MergeGridObject* objectThatHover) override;
    void _OnStopBeingHovered() override;
};

// Resources (crystals, evolution resources, eggs) show a tier badge above them.
class UIResourceStar;

class MergeGridObjectMergeable_Resource : public MergeGridObjectMergeable {
public:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    friend void RegisterMergeTypes(eng::TypeRegistry&);

    eng::Ref<UIResourceStar> _uiResourceStar;  // the tier badge
    eng::ScopedConnection _mergeSpawnConnection;
};

// Marks a resource visual with its colour and tier; nothing reads it.
class EvolutionResource : public OVBehaviour {
public:
    enum class Types : int32_t { None = 0, Yellow = 1, Pink = 2, Grey = 3, Black = 4, Red = 5 };
    Types type = Types::None;
    int tier = 0;
};

}  // namespace menagerie
