// The top-level menus and panels around play. Each is a scene object whose Display / Hide
// activate and deactivate it; the game flow (Game) switches the home, game, win and lose menus,
// the haven bag shows its own menu, the front layer stays on. Their buttons are wired on creation.
#pragma once
#include <functional>

#include "core/event.h"
#include "game/core/game.h"
#include "game/core/ov_behaviour.h"
#include "scene/object.h"

namespace eng {
class Button;
class TypeRegistry;
}  // namespace eng

namespace menagerie {

class HavreBag;

// What the menu buttons share: a state change asked through an interstitial, at most one at a
// time. A press while a change is pending, or during the black fade, is ignored: the pending
// change would otherwise run twice (once refused at once, once after the ad) and restart play
// twice.
class UIMenu : public OVBehaviour {
public:
    // Asks for an interstitial; `to` is set once it is gone (or at once when none shows).
    // Returns false when the press is ignored.
    bool RequestState(States to);
    bool transitionPending() const { return _pending; }

protected:
    // Wires a button's click to `action`; nothing when the button is not set.
    void OnClick(const eng::Ref<eng::Button>& button, std::function<void()> action);
    void OnDestroyNotQuitting() override { _connections.Clear(); }

private:
    bool _pending = false;
    eng::ConnectionBag _connections;
};

class MenuHome : public UIMenu {
public:
    eng::Ref<eng::Button> bPlay;
    eng::Ref<eng::Button> bSetting;

    void Awake() override;
    // Checks the connection once the frame's updates are done, unless an ad is on screen.
    void LateUpdate() override;
};

class MenuGame : public UIMenu {
public:
    eng::Ref<eng::Button> bBack;
    eng::Ref<eng::Button> bSetting;
    eng::Ref<OVBehaviour> bossBeatenPanel;  // shown by a beaten boss and a zone unlock

    void Awake() override;
};

class MenuWin : public UIMenu {
public:
    eng::Ref<eng::Button> bNext;
    void Awake() override;
};

class MenuLose : public UIMenu {
public:
    eng::Ref<eng::Button> bRetry;
    void Awake() override;
};

class UIBtnInventory;

// Shown while the avatar is inside the haven bag.
class MenuHavreBag : public OVBehaviour {
public:
    eng::Ref<HavreBag> havreBag;  // found beside the Game object when empty
    eng::Ref<eng::Button> bBackToWorld;
    // The player asks to leave the haven bag; the haven bag listens and runs its exit.
    eng::Event<> onBackToWorld;

    void Awake() override;
    // Also hides the front layer's inventory button, and shows it again on Hide.
    void Display() override;
    void Hide() override;

private:
    UIBtnInventory* InventoryButton() const;
    eng::ConnectionBag _connections;
};

// The front layer's button that opens the haven bag: shown during an exploration, hidden on the
// grid and inside the haven bag (as the camera rig is told, Cam::isPlayerInHavreBag). What it
// opens is wired in the scene.
class UIBtnInventory : public OVBehaviour {
public:
    eng::Ref<eng::Button> btnOpen() const { return _btnOpen; }
    void Awake() override;
    void Display() override;
    void OnDestroyNotQuitting() override { _connections.Clear(); }

private:
    friend void RegisterUiTypes(eng::TypeRegistry&);
    friend struct UiTestAccess;
    void SetOpenShown(bool shown);
    eng::Ref<eng::Button> _btnOpen;
    eng::ConnectionBag _connections;
};

// The always-on layer above the menus.
class MenuFront : public OVBehaviour {
public:
    eng::Ref<UIBtnInventory> uiBtnInventory;

    // Leaving the grid asks for an interstitial once the tutorial is done; the exploration does
    // not wait for it.
    void Awake() override;
    void OnDestroyNotQuitting() override { _connections.Clear(); }

private:
    eng::ConnectionBag _connections;
};

class NewMonPopup : public OVBehaviour {
public:
    eng::Ref<eng::Button> bOk;
    void Awake() override;
    void OnDestroyNotQuitting() override { _connections.Clear(); }

private:
    eng::ConnectionBag _connections;
};

// True when interstitials may be offered outside the menus: the fixed switch is off and the
// onboarding tutorial is completed (Game::isTutorialCompleted).
bool AdsAllowedAfterTutorial();

}  // namespace menagerie
