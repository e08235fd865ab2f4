// Until the designer-data loader lands, the game scene is assembled here from the same
// components its file will name.
#include "core/log.h"
#include "game/core/currency_manager.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"
#include "game/core/resources_manager.h"
#include "game/services/analytics.h"
#include "game/services/ov_data_manager.h"
#include "game/services/ov_manager.h"
#include "game/ui/menus.h"
#include "scene/scene.h"
#include "session.h"

using namespace menagerie;

// Creates an object under `parent` holding the one menu component M and returns a plain pointer to
// it, for the Game component's fields.
template <class M>
static M* AddMenu(eng::Scene& scene, eng::GameObject& parent, const char* name) {
    return &scene.CreateObject(name, &parent.transform()).AddComponent<M>();
}

bool LoadGameScene(const std::string& name, eng::Scene& scene) {
    // Checked before anything is created, so an unknown name leaves the scene as it was and only
    // logs an error.
    if (name != "Game") {
        eng::Log::Errorf("assets/scenes/{}.scene.json: no such scene", name);
        return false;
    }
    // Stays open until the function returns, so every object below is created and every menu
    // pointer set within the one batch.
    eng::Scene::LoadBatch batch(scene);
    eng::GameObject& root = scene.CreateObject("OVManager");
    root.AddComponent<OVManager>();
    root.AddComponent<OVDataManager>();
    root.AddComponent<AnalyticsManager>();
    root.AddComponent<MmpManager>();
    eng::GameObject& managers = scene.CreateObject("Managers");
    managers.AddComponent<DataManager>();
    managers.AddComponent<ResourcesManager>();
    eng::GameObject& money = scene.CreateObject("CurrencyManager");
    money.AddComponent<CurrencyManager>();
    // One CurrencyItem per currency, all on the object that carries CurrencyManager. A new
    // currency needs an entry in this list to get its item.
    for (auto t : {CurrencyType::Gold, CurrencyType::Gem, CurrencyType::Key})
        money.AddComponent<CurrencyItem>().currencyType = t;
    eng::GameObject& g = scene.CreateObject("Game");
    Game& game = g.AddComponent<Game>();
    // The canvas hangs under the Game object, and the menus and the joystick under the canvas.
    eng::GameObject& canvas = scene.CreateObject("Canvas", &g.transform());
    game.menuGame = AddMenu<MenuGame>(scene, canvas, "MenuGame");
    game.menuHome = AddMenu<MenuHome>(scene, canvas, "MenuHome");
    game.menuLose = AddMenu<MenuLose>(scene, canvas, "MenuLose");
    game.menuWin = AddMenu<MenuWin>(scene, canvas, "MenuWin");
    game.newMonPopup = AddMenu<NewMonPopup>(scene, canvas, "NewMonPopup");
    game.menuFront = AddMenu<MenuFront>(scene, canvas, "MenuFront");
    game.menuHavreBag = AddMenu<MenuHavreBag>(scene, canvas, "MenuHavreBag");
    // The only menu switched off here; the others are left active as created.
    game.menuHavreBag->gameObject().SetActive(false);
    scene.CreateObject("Joystick", &canvas.transform());
    return true;
}
