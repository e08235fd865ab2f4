// The game-flow state machine and the references the rest of the game reads through GAME.
#pragma once
#include <cstdint>
#include <functional>

#include "core/event.h"
#include "game/core/ov_behaviour.h"
#include "scene/object.h"

namespace menagerie {

class MergeGrid;
class HavreBag;

enum class States : int32_t { None = 0, Home = 1, Playing = 2, Lose = 3, Win = 4 };
const char* ToString(States s);

// Marks the root of a map template.
class Map : public OVBehaviour {};

class Game : public OVBehaviour {
public:
    Game();

    States defaultState = States::Playing;  // nothing reads it
    // The menus (MenuGame, MenuHome, ... in game/ui, which builds on this module): the flow needs
    // only their Display and Hide.
    eng::Ref<OVBehaviour> menuGame;
    eng::Ref<OVBehaviour> menuHome;
    eng::Ref<OVBehaviour> menuLose;
    eng::Ref<OVBehaviour> menuWin;
    eng::Ref<OVBehaviour> menuHavreBag;
    eng::Ref<OVBehaviour> menuFront;
    eng::Ref<eng::GameObject> joystick;  // found among the children on creation
    eng::Ref<MergeGrid> mergeGridMonsterTeam;
    eng::Ref<OVBehaviour> newMonPopup;
    eng::Event<States> onStateChange;  // before the menus change
    // Every game as it wakes, so a root made before it (the services root) can follow its flow.
    static inline eng::Event<Game&> onAwake;
    eng::Ref<Map> map;
    eng::Ref<HavreBag> havreBag;
    // Answers whether the onboarding tutorial is completed (the tutorial sets it as it wakes);
    // empty: not completed, so no ads are offered before it.
    std::function<bool()> isTutorialCompleted;
    bool IsTutorialCompleted() const { return isTutorialCompleted && isTutorialCompleted(); }

    States state() const { return _state; }
    void SetState(States value);

    void Win();
    void Lose();
    void HideAllMenus();
    void Reset();
    static bool AB_50sAd() { return false; }
    static bool AB_NoAdsInTuto() { return false; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    States _state = States::None;
};

}  // namespace menagerie
