#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app.h"
#include "assets/resources.h"
#include "assets/type_registry.h"
#include "assets_tool.h"
#include "core/screen.h"
#include "core/time.h"
#include "game/core/currency_manager.h"
#include "game/core/game.h"
#include "game/services/ads_manager.h"
#include "game/services/local_mediation.h"
#include "game/services/ov_manager.h"
#include "game/ui/currency_widgets.h"
#include "game/ui/menu_gallery.h"
#include "game/ui/menus.h"
#include "prefs/pref_store.h"
#include "scene/scene.h"
#include "ui/button.h"
#include "ui/text.h"

namespace menagerie {

// The menus scene as the game loads it (every menu template, the services root, the currency
// manager), without its gallery, and with a Game wired to its menus, on a fresh in-memory store.
struct MenusFixture {
    eng::TypeRegistry types;
    std::unique_ptr<eng::AssetDatabase> db;
    std::unique_ptr<eng::PrefStore> store = eng::PrefStore::OpenInMemory();
    eng::Prefs::Scope prefsScope{*store};
    std::unique_ptr<eng::Scene> scene;
    std::unique_ptr<eng::App> app;
    Game* game = nullptr;
    std::vector<States> states;  // every state the flow announced

    explicit MenusFixture(bool withGame = true, const std::function<void(eng::Scene&)>& before = {}) {
        RegisterAppTypes(types);
        db = std::make_unique<eng::AssetDatabase>(types);
        eng::Time::Reset();
        scene = std::make_unique<eng::Scene>("Menus");
        app = std::make_unique<eng::App>(*scene);
        eng::Scene::LoadBatch batch(*scene);
        const eng::SceneLoadResult r = db->LoadScene("Menus", *scene);
        EXPECT_TRUE(r.ok);
        if (MenuGallery* g = scene->FindObjectOfType<MenuGallery>(true)) g->SetEnabled(false);
        if (withGame) {
            // As in the Game scene: the front layer is always on, its open button hidden on the grid
            // (the menus scene shows it for the pictures).
            scene->Find("/Canvas/MenuFront")->SetActive(true);
            scene->Find("/Canvas/MenuFront/Safe/Inventory/Open")->SetActive(false);
            eng::GameObject& g = scene->CreateObject("Game");
            game = &g.AddComponent<Game>();
            game->menuHome = Get<MenuHome>();
            game->menuGame = Get<MenuGame>();
            game->menuWin = Get<MenuWin>();
            game->menuLose = Get<MenuLose>();
            game->menuHavreBag = Get<MenuHavreBag>();
            game->menuFront = Get<MenuFront>();
            game->newMonPopup = Get<NewMonPopup>();
            game->onStateChange.Connect([this](States s) { states.push_back(s); }).Release();
        }
        if (before) before(*scene);
    }
    ~MenusFixture() {
        app.reset();
        scene.reset();
        eng::Time::Reset();
    }

    template <class T>
    T* Get() const {
        return scene->FindObjectOfType<T>(true);
    }
    eng::Button* ButtonAt(const std::string& path) const {
        eng::GameObject* g = scene->Find(path);
        return g ? g->GetComponent<eng::Button>() : nullptr;
    }
    bool Shown(const std::string& path) const {
        eng::GameObject* g = scene->Find(path);
        return g && g->activeInHierarchy();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) app->Frame(1.0 / 60.0);
    }
    bool Until(const std::function<bool()>& done, double limit = 60.0) {
        for (int i = 0; i < static_cast<int>(limit * 60.0); ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }

    AdsManager& ads() const { return *OVManager::Instance->adsManager(); }
    LocalMediation& mediation() const { return scene->GetSystem<LocalMediation>(); }
    // Past the first refused request of the run, with no interval: the next interstitial shows.
    void ArmInterstitials() {
        ads().delayInterstitialOverride = 0.0f;
        ads().ShowInterstitial(nullptr);
        ASSERT_TRUE(Until([&] { return ads().IsInterstitial(false); }));
    }
    void RewardedReady() {
        ASSERT_TRUE(Until([&] { return ads().IsRewardBasedVideo(); }));
    }
    // Closes the full-screen ad on screen as the player would (after its end for a reward).
    void CloseAd() {
        mediation().CloseAd();
        Frames(1);
    }
    int Balance(CurrencyType t) const { return CurrencyManager::Instance->GetCurrency(t); }
};

}  // namespace menagerie
