/*
 * Leads a new player through catching a monster, merging two monsters, breaking a resource node
 * and merging a crystal with a monster. Start resumes after the last saved step; InitStep makes a
 * step current, announces it and hooks up its events, and CompleteStep saves it and runs its
 * finish, which clears those hooks and starts the next one. Handlers that complete one of these
 * four steps first compare _currentStep with their own step, because it may have changed in the
 * meantime. Opening the first barrier saves the whole tutorial as completed, whatever step is
 * current.
 */
#include "game/tutorial/game_tutorial.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/log.h"
#include "core/time.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"
#include "game/grid/grid_manager.h"
#include "game/grid/trash_bin.h"
#include "game/merge/merge_grid.h"
#include "game/merge/merge_grid_object.h"
#include "game/resource/drop_base.h"
#include "game/resource/resource_zone.h"
#include "game/services/i18n_manager.h"
#include "game/spawn/monster_spawn_point.h"
#include "game/ui/menus.h"
#include "game/world/go_button.h"
#include "game/world/merge_grid_object_monster.h"
#include "game/world/monster_behaviour.h"
#include "game/world/return_to_grid_trigger.h"
#include "game/zone/havre_bag.h"
#include "game/zone/unlock_zone_condition.h"
#include "scene/game_object.h"
#include "scene/scene.h"
#include "scene/transform.h"
#include "tween/tween.h"
#include "tween/visual_tweens.h"
#include "ui/image.h"

namespace menagerie {

using Step = TutoSteps_OnBoard;

const char* ToString(TutoSteps_OnBoard step) {
    switch (step) {
        case Step::NONE: return "NONE";
        case Step::One_CatchMonster: return "One_CatchMonster";
        case Step::Two_DestroyResource: return "Two_DestroyResource";
        case Step::Three_MergeMonsterWithResource: return "Three_MergeMonsterWithResource";
        case Step::One_MergeMonsterWithMonster: return "One_MergeMonsterWithMonster";
        case Step::Completed: return "Completed";
    }
    return "NONE";
}

namespace {

std::vector<MergeGridObjectMergeable*> GridObjects(MergeFamily family, int tier) {
    return GridManager::Instance ? GridManager::Instance->GetListGridObj(family, tier)
                                 : std::vector<MergeGridObjectMergeable*>{};
}

MergeGridObjectMergeable* FirstFennominionT0() {
    const auto fenos = GridObjects(MergeFamily::MonsterFennominion, 0);
    return fenos.empty() ? nullptr : fenos.front();
}

}  // namespace

// ---- saved steps

bool GameTutorial::StepSaved(Step step) {
    // Without a data manager no step counts as saved, and SaveStep does nothing, so the tutorial
    // begins with the first entry of orderedSteps.
    return DATAMANAGER && DATAMANAGER->GetTutorialStepCompleted(static_cast<int>(step));
}

void GameTutorial::SaveStep(Step step) {
    if (DATAMANAGER) DATAMANAGER->SetTutorialStepCompleted(static_cast<int>(step));
}

bool GameTutorial::IsCompleted() const { return StepSaved(Step::Completed); }

// Keeps the last saved step in the order of orderedSteps and ignores gaps: with the first and
// third entries saved and the second missing, the third is returned.
Step GameTutorial::HighestStepDone() {
    Step highest = Step::NONE;
    for (Step step : orderedSteps)
        if (StepSaved(step)) highest = step;
    return highest;
}

Step GameTutorial::NextStep(Step highest) {
    if (highest == Step::Completed) return Step::Completed;
    if (highest == Step::NONE) return orderedSteps.front();
    const auto it = std::find(orderedSteps.begin(), orderedSteps.end(), highest);
    if (it == orderedSteps.end() || it + 1 == orderedSteps.end()) {
        eng::Log::Error(fmt::format("Cant find occurence of {} inside the orderedSteps list", ToString(highest)));
        return Step::NONE;
    }
    return *(it + 1);
}

// ---- lifecycle

void GameTutorial::Awake() {
    OVBehaviour::Awake();
    Instance = this;
    // Looks Instance up at the time of the call instead of capturing this, so the answer is false
    // when no tutorial is present.
    if (GAME) GAME->isTutorialCompleted = [] { return Instance && Instance->IsCompleted(); };
    UnlockZoneCondition* barrier = firstBarrier.get();
    if (!barrier) {
        eng::Log::Warning(
            "firstBarrier is null. It is normal if you've unlocked it but if not you might need to reference it");
        return;
    }
    if (UnlockZoneCondition::IsZoneUnlocked(barrier->lockedZoneID)) {
        CompleteStep(Step::Completed);
        return;
    }
    _barrierConnection = barrier->onZoneUnlock.Connect([this] { CompleteStep(Step::Completed); });
}

void GameTutorial::Start() {
    if (arrowGrid) arrowGrid->SetActive(false);
    const Step next = NextStep(HighestStepDone());
    // Nothing more runs; the step still says so to whoever asks (the snapshot, the bot).
    if (next == Step::Completed) _currentStep = next;
    if (next == Step::Completed || next == Step::NONE) return;
    InitStep(next, true);
    // The handlers below read _currentStep when they run, so they show the hint of the step
    // current then, not of the one set up here.
    _connections += ReturnToGridTrigger::onReturnToGrid.Connect([this] {
        ShowAnimFingerInventory(false);
        if (arrowGrid) arrowGrid->SetActive(false);
        ShowHint(_currentStep);
    });
    _connections += GoButton::onStartExploration.Connect([this] {
        ShowAnimFingerInventory(false);
        if (_worldFinger) _worldFinger->SetActive(false);
        ShowHint(_currentStep);
    });
    if (HavreBag* bag = havreBag()) {
        _connections += bag->onExitHavreBag.Connect([this] { ShowAnimFingerInventory(false); });
        _connections += bag->onEnterHavreBag.Connect([this] { ShowHint(_currentStep); });
    }
}

void GameTutorial::Update() {
    if (_currentStep == Step::One_CatchMonster) FollowWildPompom();
    // The arrows hang above what they point at, which may walk about.
    if (arrowMonster && arrowMonster->activeSelf() && firstWildPompomMonster)
        arrowMonster->transform().SetPosition(firstWildPompomMonster->transform().position() +
                                              eng::vec3(0, kArrowAboveMonster, 0));
    // The grids travel with the base camp, into the haven bag too.
    if (arrowGrid && arrowGrid->activeSelf() && GridManager::Instance) {
        const MergeGrid* team = GridManager::Instance->GetGridTeam();
        const MergeGrid* inventory = GridManager::Instance->GetGridInventory();
        // The arrow hangs over the midpoint of the two grids: with the team at x = 2 and the
        // inventory at x = 6 it stands at x = 4.
        if (team && inventory)
            arrowGrid->transform().SetPosition((team->transform().position() + inventory->transform().position()) *
                                                   0.5f +
                                               eng::vec3(0, kArrowAboveGrids, 0));
    }
}

void GameTutorial::OnDestroy() {
    // The return, exploration and pick-up events are static and can outlive this object; their
    // handlers capture this, so the connections must go before it does.
    _connections.Clear();
    _stepConnections.Clear();
    _havreBagConnections.Clear();
    _dropTracking.Clear();
    _catchConnection = {};
    _returnLoopConnection = {};
    _barrierConnection = {};
    if (_worldFinger) eng::DOKill(_worldFinger->transform());
    if (_imgWorldFinger) eng::DOKill(*_imgWorldFinger);
    if (Instance == this) Instance = nullptr;
    if (GAME) GAME->isTutorialCompleted = nullptr;
    OVBehaviour::OnDestroy();
}

bool GameTutorial::PlayerInGrid() const {
    return ReturnToGridTrigger::Instance && ReturnToGridTrigger::Instance->isPlayerInGrid;
}

HavreBag* GameTutorial::havreBag() const { return GAME ? GAME->havreBag.get() : nullptr; }

bool GameTutorial::PlayerInHavreBag() const {
    const HavreBag* bag = havreBag();
    return bag && bag->isPlayerInHavreBag();
}

void GameTutorial::ShowArrowGridOnEnteringHavreBag() {
    if (HavreBag* bag = havreBag())
        _havreBagConnections += bag->onEnterHavreBag.Connect([this] {
            if (arrowGrid) arrowGrid->SetActive(true);
            ShowAnimFingerInventory(false);  // it led here; the arrow takes over
        });
}

// ---- steps

void GameTutorial::InitStep(Step step, bool updateCurrentStep) {
    eng::Log::Warning(fmt::format("Init {}", ToString(step)));
    // Set before the start routines run, since one of them may complete its step at once: with the
    // node already broken, StartStep2 goes through CompleteStep and on into StartStep3 before this
    // call returns.
    if (updateCurrentStep) _currentStep = step;
    ShowHint(step);
    onStepChange.Invoke(step);
    switch (step) {
        case Step::One_CatchMonster: StartStep1(); break;
        case Step::One_MergeMonsterWithMonster: StartStep4(); break;
        case Step::Two_DestroyResource: StartStep2(); break;
        case Step::Three_MergeMonsterWithResource: StartStep3(); break;
        case Step::NONE:
        case Step::Completed: break;
    }
}

void GameTutorial::CompleteStep(Step step) {
    eng::Log::Warning(fmt::format("Complete {}", ToString(step)));
    SaveStep(step);
    // Completed has no finish routine to announce it. _currentStep is left alone here; it becomes
    // Completed through InitStep or Start.
    if (step == Step::Completed) {
        ShowHint(step);  // its hint goes at once
        onStepChange.Invoke(step);
    }
    switch (step) {
        case Step::One_CatchMonster: CompleteStep1(); break;
        case Step::One_MergeMonsterWithMonster: FinishStep4(); break;
        case Step::Two_DestroyResource: CompleteStep2(); break;
        case Step::Three_MergeMonsterWithResource: CompleteStep3(); break;
        case Step::NONE:
        case Step::Completed: break;
    }
}

void GameTutorial::ShowHint(Step step) {
    I18nText* text = hint.get();
    if (!text) return;
    const char* key = nullptr;
    switch (step) {
        case Step::One_CatchMonster: key = "tutorial.catch"; break;
        case Step::One_MergeMonsterWithMonster: key = "tutorial.mergeMonsters"; break;
        case Step::Two_DestroyResource: key = "tutorial.breakNode"; break;
        case Step::Three_MergeMonsterWithResource: key = "tutorial.mergeCrystal"; break;
        case Step::NONE:
        case Step::Completed: break;
    }
    // Once the first barrier is open the tutorial is over, whatever step was under way.
    if (IsCompleted()) key = nullptr;
    eng::GameObject& panel = text->transform().parent() ? text->transform().parent()->gameObject() : text->gameObject();
    if (key) text->SetKey(key);
    panel.SetActive(key != nullptr);
    // A passing note: it leaves the view to the game, and comes back when the scene changes.
    if (_hintHide) StopRoutine(_hintHide);
    // The earlier countdown is dropped first, or it would hide the new hint when the old one's
    // time is up.
    _hintHide = {};
    if (key) {
        eng::Ref<eng::GameObject> shown(&panel);
        _hintHide = InvokeCallback(kHintSeconds, [this, shown] {
            _hintHide = {};
            if (shown) shown->SetActive(false);
        });
    }
}

// Step 1: catch the wild Pompom.

void GameTutorial::StartStep1() {
    if (wallStepOne) wallStepOne->SetActive(true);
    // Remembered before the catch, so that StartStep4 can tell the player's own Pompom from the
    // caught one when both are on the grids.
    if (GridManager::Instance) firstPlayerPompomMonster = GridManager::Instance->GetFirstPompomInGridForTutorial();
    FollowWildPompom();
    if (arrowMonster) arrowMonster->SetActive(true);
}

void GameTutorial::FollowWildPompom() {
    MonsterBehaviour* wild = firstWildPompomMonster.get();
    if (MonsterSpawnPoint* point = firstWildPompomSpawnPoint.get()) {
        MonsterBehaviour* current = point->currentMonster.get();
        // A wild monster that vanished stunned is replaced by the point's next one.
        if (current && current != wild) wild = current;
    }
    // Update calls this each frame during the step, so the handler is connected again only when
    // the monster has changed.
    if (wild == _catchListened.get() && wild) return;
    firstWildPompomMonster = wild;
    _catchListened = wild;
    _catchConnection = {};
    if (!wild) return;
    _catchConnection = wild->onCatch.Connect([this](MonsterBehaviour*) {
        if (_currentStep == Step::One_CatchMonster) CompleteStep(Step::One_CatchMonster);
    });
}

void GameTutorial::CompleteStep1() {
    // The wall of step one is left standing here; FinishStep4 takes it down after the merge.
    _catchConnection = {};
    if (arrowMonster) arrowMonster->SetActive(false);
    InitStep(Step::One_MergeMonsterWithMonster, true);
}

// Step 4: merge the caught monster with the team's Pompom.

void GameTutorial::StartStep4() {
    _step4MergeDone = false;
    InvokeCallback(0.2f, [this] {
        // The step may be over, or the player back at the grid, by the time the 0.2 s have passed;
        // the finger to the inventory is of no use then.
        if (_currentStep != Step::One_MergeMonsterWithMonster || PlayerInGrid()) return;
        ShowAnimFingerInventory(true);
        ShowArrowGridOnEnteringHavreBag();
    });
    // A run resumed at this step did not pass through StartStep1, so the player's Pompom may still
    // have to be found.
    if (!firstPlayerPompomMonster && GridManager::Instance)
        firstPlayerPompomMonster = GridManager::Instance->GetFirstPompomInGridForTutorial();
    // Both partners are listened to, because onMergeGive comes from the one that gives itself, and
    // the player may drag either onto the other.
    auto listen = [this](MergeGridObjectMergeable* object) {
        if (!object) return;
        _stepConnections += object->onMergeGive.Connect(
            [this](MergeGridObjectMergeable*, MergeGridObjectMergeable*) { OnMonstersMerged(); });
    };
    auto* mine = dynamic_cast<MergeGridObjectMergeable*>(firstPlayerPompomMonster.get());
    listen(mine);
    const auto pompoms = GridObjects(MergeFamily::MonsterPompom, 0);
    MergeGridObjectMergeable* partner = nullptr;
    // With two or more Pompoms on the grids the caught one is taken to be among them: from {A, B}
    // with A as the player's own, B is the partner and its monster becomes the one the finger
    // starts from. With fewer, the partner is the grid object that holds the wild monster on
    // record.
    if (pompoms.size() > 1) {
        for (MergeGridObjectMergeable* p : pompoms)
            if (p != mine) {
                partner = p;
                break;
            }
        if (partner)
            if (auto* monster = dynamic_cast<MergeGridObjectMergeable_Monster*>(partner))
                firstWildPompomMonster = monster->GetMonster(true);
    } else if (MonsterBehaviour* wild = firstWildPompomMonster.get()) {
        partner = wild->GetComponentInParent<MergeGridObjectMergeable>(true);
    }
    listen(partner);
    _returnLoopConnection = ReturnToGridTrigger::onReturnToGrid.Connect([this] { MergeMonstersFingerLoop(); });
    // A run that starts on the grid gets its guide at once.
    if (PlayerInGrid()) MergeMonstersFingerLoop();
}

void GameTutorial::OnMonstersMerged() {
    // Inside the haven bag the step stays current after the merge, so the flag keeps a second
    // merge from connecting another exit handler.
    if (_currentStep != Step::One_MergeMonsterWithMonster || _step4MergeDone) return;
    _step4MergeDone = true;
    if (!PlayerInHavreBag()) {
        CompleteStep(Step::One_MergeMonsterWithMonster);
        return;
    }
    // Saved now, so a player who quits inside the haven bag keeps the step; the walls and the
    // next step wait for the way out.
    SaveStep(Step::One_MergeMonsterWithMonster);
    // Turns the finger off here: ShowAnimFingerInventory changes true to false while the player is
    // in the haven bag.
    ShowAnimFingerInventory(true);
    if (HavreBag* bag = havreBag())
        _havreBagConnections += bag->onExitHavreBag.Connect([this] {
            if (_currentStep == Step::One_MergeMonsterWithMonster) CompleteStep(Step::One_MergeMonsterWithMonster);
        });
}

void GameTutorial::FinishStep4() {
    if (wallStepOne) wallStepOne->SetActive(false);
    _returnLoopConnection = {};
    if (PlayerInHavreBag()) ShowAnimFingerInventory(true);
    _havreBagConnections.Clear();
    // The hooks of this step are cleared before InitStep, as the next step adds its own to the
    // same collection; clearing afterwards would remove those.
    _stepConnections.Clear();
    StopStep();
    InitStep(Step::Two_DestroyResource, true);
}

void GameTutorial::MergeMonstersFingerLoop() {
    if (_currentStep != Step::One_MergeMonsterWithMonster) return;
    MonsterBehaviour* wild = firstWildPompomMonster.get();
    // With no monster to start from there is nothing to show: the catch is saved, the wall and the
    // finger are taken away, and the step stays current.
    if (!wild) {
        SaveStep(Step::One_CatchMonster);
        if (wallStepOne) wallStepOne->SetActive(false);
        if (_worldFinger) _worldFinger->SetActive(false);
        StopStep();
        return;
    }
    if (!_worldFinger) return;
    // Coming back to the grid in mid-flight starts the loop over; without this the old flight and
    // the new one would both move the finger.
    if (_corFingerTraj) StopRoutine(_corFingerTraj);
    _worldFinger->SetActive(true);
    _worldFinger->transform().SetPosition(wild->transform().position());
    MergeGridObject* mine = firstPlayerPompomMonster.get();
    FlyFinger(mine ? WorldFingerTarget(mine) : nullptr, Step::One_MergeMonsterWithMonster,
              &GameTutorial::MergeMonstersFingerLoop);
}

// Step 2: break the resource node.

void GameTutorial::StartStep2() {
    if (wallStepTwo) wallStepTwo->SetActive(true);
    if (arrowResource) arrowResource->SetActive(true);
    _dropTracking += ResourceDrop::onPickResourceDrop.Connect([this](MergeGridObjectMergeable* o) { TrackDrop(o); });
    if (ResourceZone* node = firstResourceZone.get()) {
        _stepConnections += node->onDeath.Connect([this] {
            if (_currentStep != Step::Two_DestroyResource) return;
            if (arrowResource) arrowResource->SetActive(false);
            CompleteStep(Step::Two_DestroyResource);
        });
        _stepConnections += node->onDrop.Connect([this](eng::GameObject* drop) { PlaceArrowOnDrop(drop); });
        // The team may have broken it on the way during an earlier step: waiting for it to grow
        // back and break again would keep the player walled in for nothing.
        if (node->isDestroyed()) CompleteStep(Step::Two_DestroyResource);
    }
}

void GameTutorial::CompleteStep2() {
    if (arrowResource) arrowResource->SetActive(false);
    if (wallStepTwo) wallStepTwo->SetActive(false);
    _stepConnections.Clear();
    // StartStep3 tracks picks again if the grids hold no crystal; with this connection left in
    // place a pick would then be counted twice.
    _dropTracking.Clear();
    InitStep(Step::Three_MergeMonsterWithResource, true);
}

void GameTutorial::TrackDrop(MergeGridObjectMergeable* picked) {
    if (!picked) return;
    resourceDrops.emplace_back(picked);
    if ((_currentStep == Step::Two_DestroyResource || _currentStep == Step::Three_MergeMonsterWithResource) &&
        picked->family() == MergeFamily::Crystal) {
        ++nbCrystalCollectedT0;
        onCollectTutoCrystal.Invoke(picked);
    }
}

void GameTutorial::PlaceArrowOnDrop(eng::GameObject* drop) {
    if (!drop || !arrowPrefab) return;
    // Held by reference through the delay, because the drop may be gone by then; the arrow is made
    // its child and so moves with it.
    eng::Ref<eng::GameObject> target(drop);
    InvokeCallback(0.51f, [this, target] {
        eng::GameObject* d = target.get();
        if (!d || !arrowPrefab) return;
        const eng::quat rotation = arrowPrefab->rootRotation();
        eng::GameObject* arrow = arrowPrefab.Instantiate(
            scene(), d->transform().position() + eng::vec3(0, kArrowAboveDrop, 0), rotation, &d->transform());
        if (arrow) arrow->transform().SetLocalScale(eng::vec3(kArrowOnDropScale));
    });
}

// Step 3: merge a crystal into the starting monster.

void GameTutorial::StartStep3() {
    // Rebuilt from the grids, not from the earlier picks: a resumed run has no picks on record,
    // and a crystal may have been used up since. Two tier 0 crystals on the grids make the count
    // 2.
    resourceDrops.clear();
    for (MergeGridObjectMergeable* crystal : GridObjects(MergeFamily::Crystal, 0)) resourceDrops.emplace_back(crystal);
    nbCrystalCollectedT0 = static_cast<int>(resourceDrops.size());
    // Without a tier 0 Fennominion there is no monster to merge, so the step completes at once.
    // The return matters: by then CompleteStep3 has cleared the hooks and Completed is current,
    // and the code below would connect new ones.
    if (!FirstFennominionT0()) {
        CompleteStep(Step::Three_MergeMonsterWithResource);
        eng::Log::Warning("Cant retrieve Feno monster;");
        return;
    }
    // Dragging the monster onto the crystal merges them as well, the monster giving itself.
    for (MergeGridObjectMergeable* feno : GridObjects(MergeFamily::MonsterFennominion, 0))
        _stepConnections += feno->onMergeGive.Connect([this](MergeGridObjectMergeable*, MergeGridObjectMergeable* to) {
            // The monster may also give itself to something else, such as another monster; the
            // family of the receiver tells a merge with a crystal apart.
            if (_currentStep != Step::Three_MergeMonsterWithResource || !to || to->family() != MergeFamily::Crystal)
                return;
            ShowAnimFingerInventory(true);
            CompleteStep(Step::Three_MergeMonsterWithResource);
        });
    // With no crystal on the grids the step waits for a pick; TrackDrop then announces the
    // crystal, and its merge is listened to from there on. Crystals already present are hooked up
    // at once.
    if (resourceDrops.empty()) {
        _dropTracking +=
            ResourceDrop::onPickResourceDrop.Connect([this](MergeGridObjectMergeable* o) { TrackDrop(o); });
        _stepConnections += onCollectTutoCrystal.Connect([this](MergeGridObjectMergeable* crystal) {
            ListenCrystalMerge(crystal);
            ShowAnimFingerInventory(true);
        });
    } else {
        ShowAnimFingerInventory(true);
        for (const auto& crystal : resourceDrops) ListenCrystalMerge(crystal.get());
    }
    ShowArrowGridOnEnteringHavreBag();
    _returnLoopConnection = ReturnToGridTrigger::onReturnToGrid.Connect([this] {
        if (resourceDrops.empty())
            eng::Log::Warning("Not enough resourceDrop wtf");
        else
            CrystalFingerLoop();
    });
    if (PlayerInGrid() && !resourceDrops.empty()) CrystalFingerLoop();
}

void GameTutorial::ListenCrystalMerge(MergeGridObjectMergeable* crystal) {
    if (!crystal) return;
    _stepConnections += crystal->onMergeGive.Connect([this](MergeGridObjectMergeable*, MergeGridObjectMergeable*) {
        // Several crystals may be hooked up; after the first merge the step has changed and later
        // ones do nothing.
        if (_currentStep != Step::Three_MergeMonsterWithResource) return;
        ShowAnimFingerInventory(true);
        CompleteStep(Step::Three_MergeMonsterWithResource);
    });
}

void GameTutorial::CompleteStep3() {
    resourceDrops.clear();
    _havreBagConnections.Clear();
    _stepConnections.Clear();
    _dropTracking.Clear();
    _returnLoopConnection = {};
    if (GridManager::Instance && GridManager::Instance->bin) GridManager::Instance->bin->gameObject().SetActive(true);
    StopStep();
    // Makes Completed current without saving it: the saved flag read by IsCompleted is set when
    // the first barrier opens, or is found open in Awake.
    InitStep(Step::Completed, true);
}

void GameTutorial::CrystalFingerLoop() {
    if (_currentStep != Step::Three_MergeMonsterWithResource || !_worldFinger) return;
    if (_corFingerTraj) StopRoutine(_corFingerTraj);
    MergeGridObjectMergeable* crystal = nullptr;
    // Searched from the back so that the latest tier 0 entry wins: from {A tier 0, B tier 0, C
    // tier 1} the finger starts at B. Entries whose object is gone are skipped; with none left the
    // finger starts where it last was.
    for (auto it = resourceDrops.rbegin(); it != resourceDrops.rend() && !crystal; ++it)
        if (MergeGridObjectMergeable* c = it->get(); c && c->tier() == 0) crystal = c;
    MergeGridObjectMergeable* feno = FirstFennominionT0();
    if (!feno) {
        eng::Log::Error("Cant find FenoT0... Canceling tuto anim...");
        return;
    }
    _worldFinger->SetActive(true);
    if (crystal) _worldFinger->transform().SetPosition(WorldFingerTarget(crystal)->transform().position());
    FlyFinger(WorldFingerTarget(feno), Step::Three_MergeMonsterWithResource, &GameTutorial::CrystalFingerLoop);
}

// ---- finger

eng::GameObject* GameTutorial::WorldFingerTarget(MergeGridObject* object) const {
    if (!object) return nullptr;
    eng::GameObject* visual = object->visualObject();
    return visual ? visual : &object->gameObject();
}

void GameTutorial::FlyFinger(eng::GameObject* destination, Step step, void (GameTutorial::*again)()) {
    if (!_imgWorldFinger) return;
    eng::Image& image = *_imgWorldFinger;
    eng::DOKill(image);
    eng::Ref<eng::GameObject> target(destination);
    // One round is fade in, flight, fade out and then again, the calling loop, which starts the
    // next round. The round breaks off when the step has changed or when the target or the image
    // is gone.
    eng::DOFade(image, 1.0f, kFingerFadeIn).OnComplete([this, target, step, again] {
        if (_currentStep != step || !target) return;
        _corFingerTraj = StartRoutine(BezierTrajectory(_worldFinger, target, kFingerFly, [this, step, again] {
            // Cleared on arrival, so the next round does not try to stop a flight that has ended.
            _corFingerTraj = {};
            if (_currentStep != step || !_imgWorldFinger) return;
            eng::DOFade(*_imgWorldFinger, 0.0f, kFingerFadeOut).OnComplete([this, again] { (this->*again)(); });
        }));
    });
}

void GameTutorial::ShowAnimFingerInventory(bool enable) {
    // Inside the haven bag its menu covers the inventory button: the finger would point at the
    // menu's shop instead.
    if (enable && PlayerInHavreBag()) enable = false;
    if (enable && GAME)
        if (auto* front = dynamic_cast<MenuFront*>(GAME->menuFront.get()))
            if (UIBtnInventory* button = front->uiBtnInventory.get()) button->Display();
    if (animFingerPressInventoryBtn) animFingerPressInventoryBtn->SetActive(enable);
}

// Puts the fingers away and kills their tweens. _currentStep and the event connections are left to
// the caller.
void GameTutorial::StopStep() {
    if (fingerParent) eng::DOKill(fingerParent->transform());
    if (eng::Image* finger = iFinger.get()) {
        eng::DOKill(*finger);
        finger->SetAlpha(0.0f);
        finger->gameObject().SetActive(false);
    }
    if (_worldFinger) {
        _worldFinger->SetActive(false);
        eng::DOKill(_worldFinger->transform());
    }
    if (_imgWorldFinger) eng::DOKill(*_imgWorldFinger);
}

// Takes its references by value and tests them again, since both objects may go away between
// frames. onComplete is called whether the time runs out or an object is missing, so a caller's
// loop can go on from there.
eng::Routine GameTutorial::BezierTrajectory(eng::Ref<eng::GameObject> objToMove, eng::Ref<eng::GameObject> destination,
                                            float duration, std::function<void()> onComplete) {
    if (!objToMove || !destination) {
        if (onComplete) onComplete();
        co_return;
    }
    const eng::vec3 p0 = objToMove->transform().position();
    const eng::vec3 start = destination->transform().position();
    // The curve's middle point lies halfway across and 3 units above the starting height. From (0,
    // 0, 0) to (4, 0, 2) it is (2, 3, 1), and at half time the object is at (2, 1.5, 1). The
    // variable start holds the destination's position at take-off.
    const eng::vec3 p1((p0.x + start.x) * 0.5f, p0.y + 3.0f, (p0.z + start.z) * 0.5f);
    float t = 0.0f;
    // A duration of 0 skips the loop, so the division below is not reached. s stays below 1: with
    // a duration of 1 s and frames of 0.25 s it takes 0, 0.25, 0.5 and 0.75, and the flight stops
    // just short of the destination.
    while (t < duration && destination && objToMove) {
        // Read anew each frame, so the flight follows a destination that moves, while the middle
        // point stays as it was.
        const eng::vec3 p2 = destination->transform().position();
        const float s = t / duration;
        objToMove->transform().SetPosition((1 - s) * ((1 - s) * p0 + s * p1) + s * ((1 - s) * p1 + s * p2));
        t += eng::Time::deltaTime;
        co_await eng::NextFrame{};
    }
    if (onComplete) onComplete();
}

}  // namespace menagerie
