// The onboarding tutorial: four steps played in a fixed order (catch a wild monster, merge two
// monsters, break a resource node, merge a crystal into a monster), each with its walls, arrows
// and a finger flying between objects. A completed step is saved at once, so a player who quits
// resumes at the next one; unlocking the first zone barrier completes the whole tutorial.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "assets/handles.h"
#include "core/event.h"
#include "game/core/ov_behaviour.h"
#include "routine/routine.h"
#include "scene/object.h"

namespace eng {
class Image;
class TypeRegistry;
}  // namespace eng

namespace menagerie {

class HavreBag;
class ResourceZone;
class UnlockZoneCondition;
class I18nText;
class MergeGridObject;
class MergeGridObjectMergeable;
class MonsterBehaviour;
class MonsterSpawnPoint;

// The numbers are saved ("TUTORIAL_" + number); the play order is `GameTutorial::orderedSteps`.
enum class TutoSteps_OnBoard : int32_t {
    NONE = 0,
    One_CatchMonster = 1,
    Two_DestroyResource = 2,
    Three_MergeMonsterWithResource = 3,
    One_MergeMonsterWithMonster = 4,
    Completed = 9999,
};
const char* ToString(TutoSteps_OnBoard step);

void RegisterTutorialTypes(eng::TypeRegistry& reg);

class GameTutorial : public OVBehaviour {
public:
    static inline GameTutorial* Instance = nullptr;
    // Value 4 is played second although its number is 4.
    static constexpr std::array<TutoSteps_OnBoard, 5> orderedSteps{
        TutoSteps_OnBoard::One_CatchMonster, TutoSteps_OnBoard::One_MergeMonsterWithMonster,
        TutoSteps_OnBoard::Two_DestroyResource, TutoSteps_OnBoard::Three_MergeMonsterWithResource,
        TutoSteps_OnBoard::Completed};

    static constexpr float kFingerFadeIn = 0.25f;    // [Units: s]
    static constexpr float kFingerFly = 1.0f;        // [Units: s]
    static constexpr float kFingerFadeOut = 0.5f;    // [Units: s]
    static constexpr float kArrowAboveDrop = 1.75f;  // [Units: wu] world up
    static constexpr float kArrowOnDropScale = 0.004f;
    static constexpr float kArrowAboveMonster = 1.4f;  // [Units: wu]
    static constexpr float kArrowAboveGrids = 2.5f;    // [Units: wu]
    static constexpr float kHintSeconds = 6.0f;        // a hint shows this long [Units: s]

    eng::Ref<eng::GameObject> fingerParent;  // the interface finger: only hidden and stopped here
    eng::Ref<eng::Image> iFinger;
    eng::Ref<eng::GameObject> animFingerPressInventoryBtn;  // points at the front layer's inventory button
    eng::Ref<MergeGridObject> firstPlayerPompomMonster;     // the team's first Pompom (run time)
    eng::Ref<MonsterBehaviour> firstWildPompomMonster;      // the wild one to catch, then the caught one
    // Where the wild Pompom comes from: its monster is spawned at run time (and again after a
    // despawn), so the tutorial follows the point's current monster until the catch.
    eng::Ref<MonsterSpawnPoint> firstWildPompomSpawnPoint;
    eng::Ref<ResourceZone> firstResourceZone;                       // the node to break in the resource step
    std::vector<eng::Ref<MergeGridObjectMergeable>> resourceDrops;  // crystals tracked (run time)
    eng::TemplateRef<eng::GameObject> arrowPrefab;                  // put above each drop of the node
    eng::Ref<eng::GameObject> arrowMonster, arrowGrid, arrowResource;
    eng::Ref<eng::GameObject> wallStepOne, wallStepTwo;
    eng::Ref<UnlockZoneCondition> firstBarrier;  // the first zone barrier; its unlock completes the tutorial
    eng::Ref<I18nText> hint;                     // what the current step asks; its object's parent is the panel shown
    int nbCrystalCollectedT0 = 0;
    eng::Event<MergeGridObjectMergeable*> onCollectTutoCrystal;
    // A step starts (the one now current), or `Completed` as the first barrier opens.
    eng::Event<TutoSteps_OnBoard> onStepChange;

    // True once the first zone barrier is unlocked (the key of step 9999).
    bool IsCompleted() const;
    TutoSteps_OnBoard currentStep() const { return _currentStep; }

    void InitStep(TutoSteps_OnBoard step, bool updateCurrentStep = true);
    void CompleteStep(TutoSteps_OnBoard step);
    void ShowAnimFingerInventory(bool enable);
    void StopStep();

    // Flies `objToMove` on a quadratic curve 3 units above the start to `destination` (read
    // every frame) in `duration` seconds of game time, or until the destination is gone.
    static eng::Routine BezierTrajectory(eng::Ref<eng::GameObject> objToMove, eng::Ref<eng::GameObject> destination,
                                         float duration, std::function<void()> onComplete);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    friend void RegisterTutorialTypes(eng::TypeRegistry&);

    static TutoSteps_OnBoard HighestStepDone();
    static TutoSteps_OnBoard NextStep(TutoSteps_OnBoard highest);
    static void SaveStep(TutoSteps_OnBoard step);
    static bool StepSaved(TutoSteps_OnBoard step);

    bool PlayerInGrid() const;
    bool PlayerInHavreBag() const;
    HavreBag* havreBag() const;
    void ShowArrowGridOnEnteringHavreBag();
    void StartStep1();
    void CompleteStep1();
    void StartStep4();
    void OnMonstersMerged();
    void FinishStep4();
    void StartStep2();
    void CompleteStep2();
    void StartStep3();
    void CompleteStep3();
    void TrackDrop(MergeGridObjectMergeable* picked);
    void ListenCrystalMerge(MergeGridObjectMergeable* crystal);
    void FollowWildPompom();
    void ShowHint(TutoSteps_OnBoard step);
    void PlaceArrowOnDrop(eng::GameObject* drop);

    // Finger loops: each runs while its step is the current one.
    void MergeMonstersFingerLoop();
    void CrystalFingerLoop();
    void FlyFinger(eng::GameObject* destination, TutoSteps_OnBoard step, void (GameTutorial::*again)());
    eng::GameObject* WorldFingerTarget(MergeGridObject* object) const;

    eng::Ref<eng::GameObject> _worldFinger;
    eng::Ref<eng::Image> _imgWorldFinger;
    TutoSteps_OnBoard _currentStep = TutoSteps_OnBoard::NONE;
    eng::RoutineId _corFingerTraj{};
    eng::RoutineId _hintHide{};
    bool _step4MergeDone = false;         // merged inside the haven bag: the rest waits for the exit
    eng::ConnectionBag _connections;      // for the whole run
    eng::ConnectionBag _stepConnections;  // the current step's listeners
    eng::ConnectionBag _havreBagConnections;
    eng::ScopedConnection _catchConnection;
    eng::Ref<MonsterBehaviour> _catchListened;
    eng::ScopedConnection _returnLoopConnection;
    eng::ConnectionBag _dropTracking;
    eng::ScopedConnection _barrierConnection;
};

}  // namespace menagerie
