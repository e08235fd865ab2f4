/*
 * Builds a small game scene by hand and runs it for tests. Construction calls Build, which resets
 * the clock, creates the scene with an app on it, and fills it with managers, currencies, the game
 * object and its menus. Tests then advance it through Frames and look at objects through Shown.
 * The store is kept apart from scene and app, so Restart can rebuild both on whatever was saved
 * before.
 */
#pragma once
#include <memory>

#include "app/app.h"
#include "core/time.h"
#include "game/core/currency_manager.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"
#include "game/core/resources_manager.h"
#include "game/services/analytics.h"
#include "game/services/ov_data_manager.h"
#include "game/services/ov_manager.h"
#include "prefs/pref_store.h"
#include "scene/scene.h"

namespace menagerie {

// The core of the game scene, built in code, on a fresh in-memory store.
struct GameFixture {
    std::unique_ptr<eng::PrefStore> store = eng::PrefStore::OpenInMemory();
    // The scope refers to the store, so it is declared after it and destroyed before it.
    eng::Prefs::Scope prefsScope{*store};
    std::unique_ptr<eng::Scene> scene;
    std::unique_ptr<eng::App> app;
    // Both pointers lead into the scene and are set again by Build, so a copy kept across Restart
    // dangles.
    Game* game = nullptr;
    CurrencyManager* currency = nullptr;

    GameFixture() { Build(); }
    ~GameFixture() { Teardown(); }

    void Build() {
        eng::Time::Reset();
        scene = std::make_unique<eng::Scene>("Game");
        app = std::make_unique<eng::App>(*scene);
        // The batch stays open until Build returns, so the currency types and menu fields below
        // are set inside it.
        eng::Scene::LoadBatch batch(*scene);
        eng::GameObject& root = scene->CreateObject("OVManager");
        root.AddComponent<OVManager>();
        root.AddComponent<OVDataManager>();
        root.AddComponent<AnalyticsManager>();
        root.AddComponent<MmpManager>();
        eng::GameObject& managers = scene->CreateObject("Managers");
        managers.AddComponent<DataManager>();
        managers.AddComponent<ResourcesManager>();
        eng::GameObject& money = scene->CreateObject("Currency");
        currency = &money.AddComponent<CurrencyManager>();
        for (auto t : {CurrencyType::Gold, CurrencyType::Gem, CurrencyType::Key})
            money.AddComponent<CurrencyItem>().currencyType = t;
        eng::GameObject& g = scene->CreateObject("Game");
        game = &g.AddComponent<Game>();
        eng::GameObject& canvas = scene->CreateObject("Canvas", &g.transform());
        game->menuGame = Menu(canvas, "MenuGame");
        game->menuHome = Menu(canvas, "MenuHome");
        game->menuLose = Menu(canvas, "MenuLose");
        game->menuWin = Menu(canvas, "MenuWin");
        game->newMonPopup = Menu(canvas, "NewMonPopup");
        scene->CreateObject("Joystick", &canvas.transform());
    }

    // The flow needs only a menu's Display and Hide: a plain component stands in for each.
    OVBehaviour* Menu(eng::GameObject& parent, const char* name) {
        eng::GameObject& m = scene->CreateObject(name, &parent.transform());
        return &m.AddComponent<OVBehaviour>();
    }

    void Teardown() {
        // The app was built on a reference to the scene, so it has to go first.
        app.reset();
        scene.reset();
    }
    // A new app start on the same store.
    void Restart() {
        Teardown();
        Build();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) app->Frame(1.0f / 60.0f);
    }
    bool Shown(const char* path) const {
        // A path that finds nothing gives false, just like an inactive object.
        eng::GameObject* g = scene->Find(path);
        return g && g->activeSelf();
    }
};

}  // namespace menagerie
