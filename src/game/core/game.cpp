/*
 * Runs the game flow. Start enters Home, which clears the old map and moves straight on to
 * Playing; Win and Lose leave Playing for their own menus. SetState carries out each change: it
 * records the state, tells the listeners, then switches the menus. Start, Win and Lose act on the
 * registered GAME, which Awake sets, and do nothing while it is null.
 */
#include "game/core/game.h"

#include "game/core/data_manager.h"
#include "game/core/resources_manager.h"
#include "scene/scene.h"
#include "ui/joystick.h"

namespace menagerie {

const char* ToString(States s) {
    switch (s) {
        case States::None: return "None";
        case States::Home: return "Home";
        case States::Playing: return "Playing";
        case States::Lose: return "Lose";
        case States::Win: return "Win";
    }
    return "None";
}

Game::Game() = default;

static eng::GameObject* FindDescendant(eng::Transform& t, std::string_view name) {
    for (eng::Transform* c : t.children()) {
        if (c->gameObject().name() == name) return &c->gameObject();
        if (eng::GameObject* g = FindDescendant(*c, name)) return g;
    }
    return nullptr;
}

void Game::Awake() {
    OVBehaviour::Awake();
    SetGame(this);
    // Listeners already find this game in GAME, but a joystick not set beforehand is looked up
    // only after they return.
    onAwake.Invoke(*this);
    if (!joystick) {
        if (auto* stick = gameObject().GetComponentInChildren<eng::Joystick>(true))
            joystick = stick->gameObject();
        else
            joystick = FindDescendant(gameObject().transform(), "Joystick");
    }
}

void Game::Start() {
    if (joystick) joystick->SetActive(false);
    if (GAME) GAME->SetState(States::Home);
}

void Game::OnDestroy() {
    // If another Game has registered since, its entry must stay.
    if (GAME == this) SetGame(nullptr);
    OVBehaviour::OnDestroy();
}

template <class M>
static void DisplayMenu(const eng::Ref<M>& m) {
    if (m) m->Display();
}
template <class M>
static void HideMenu(const eng::Ref<M>& m) {
    if (m) m->Hide();
}

// Setting the current state again does nothing. The new value is stored before the event, so a
// listener that calls state() already gets it.
void Game::SetState(States value) {
    if (value == _state) return;
    _state = value;
    onStateChange.Invoke(value);
    switch (value) {
        case States::Home:
            HideAllMenus();
            DisplayMenu(menuHome);
            Reset();
            // A nested call: one change to Home announces Home, then Playing, and hides the home
            // menu again before it returns.
            SetState(States::Playing);
            break;
        case States::Playing:
            HideAllMenus();
            DisplayMenu(menuGame);
            break;
        case States::Lose:
            HideAllMenus();
            DisplayMenu(menuLose);
            break;
        case States::Win:
            if (RESOURCESMANAGER) RESOURCESMANAGER->mapLast.Reset();
            if (DATAMANAGER) DATAMANAGER->NextLevel();
            HideAllMenus();
            DisplayMenu(menuWin);
            break;
        case States::None: break;
    }
}

// Only a game in Playing can be won, so a second call does not advance the level twice.
void Game::Win() {
    if (GAME && GAME->state() == States::Playing) GAME->SetState(States::Win);
}

void Game::Lose() {
    if (GAME && GAME->state() == States::Playing) GAME->SetState(States::Lose);
}

void Game::HideAllMenus() {
    HideMenu(menuHome);
    HideMenu(menuGame);
    HideMenu(menuLose);
    HideMenu(menuWin);
    HideMenu(newMonPopup);
}

void Game::Reset() {
    if (map) scene().Destroy(map->gameObject());
    if (RESOURCESMANAGER) RESOURCESMANAGER->UnloadUnusedAssets();
}

}  // namespace menagerie
