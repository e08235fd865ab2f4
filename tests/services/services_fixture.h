#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "assets/resources.h"
#include "assets/type_registry.h"
#include "audio/audio.h"
#include "core/log.h"
#include "core/time.h"
#include "game/core/core_types.h"
#include "game/services/ads_manager.h"
#include "game/services/analytics.h"
#include "game/services/device_platform.h"
#include "game/services/gdpr_manager.h"
#include "game/services/i18n_manager.h"
#include "game/services/local_mediation.h"
#include "game/services/no_internet_manager.h"
#include "game/services/ov_config.h"
#include "game/services/ov_data_manager.h"
#include "game/services/ov_manager.h"
#include "game/services/services_types.h"
#include "game/services/setting_manager.h"
#include "game/services/sound_manager.h"
#include "haptics/haptics.h"
#include "prefs/pref_store.h"
#include "scene/scene.h"

namespace menagerie {

inline const char* kInterUnit = "unit-inter-7f3a";
inline const char* kRewardedUnit = "unit-rewarded-91bc";
inline const char* kBannerUnit = "unit-banner-c044";

// A configuration with quick, certain ads: the SDK is ready on the first frame, loads take half
// a second, interstitials last 5 s and rewarded ads 15 s.
inline std::shared_ptr<OVConfig> TestConfig() {
    auto c = std::make_shared<OVConfig>();
    c->AndroidInterstitial = kInterUnit;
    c->AndroidRewarded = kRewardedUnit;
    c->AndroidBanner = kBannerUnit;
    c->InterstitialInterval = 20.0f;
    c->mediationSdkKey = "sdk-key-0123456789abcdef";
    c->deviceKey = "device-key-5566";
    c->attributionApiKey = "mmp-key-7788";
    c->localMediation.initTime = 0.0f;
    c->localMediation.loadTime = 0.5f;
    c->localMediation.interstitialLength = 5.0f;
    c->localMediation.rewardedLength = 15.0f;
    c->localMediation.consentDialogState = 1;
    return c;
}

// The designer-data classes and the assets folder, as the game opens them.
struct ServicesAssets {
    eng::TypeRegistry types;
    std::unique_ptr<eng::AssetDatabase> db;
    ServicesAssets() {
        RegisterCoreTypes(types);
        RegisterServicesTypes(types);
        db = std::make_unique<eng::AssetDatabase>(types);
    }
};

// The services root alone, built in code on a fresh in-memory store, on a frame clock of 1/60 s.
struct ServicesFixture {
    ServicesAssets assets;
    std::unique_ptr<eng::PrefStore> store = eng::PrefStore::OpenInMemory();
    eng::Prefs::Scope prefsScope{*store};
    std::shared_ptr<OVConfig> config;
    std::unique_ptr<eng::Scene> scene;
    std::unique_ptr<eng::App> app;
    OVManager* ov = nullptr;

    explicit ServicesFixture(std::shared_ptr<OVConfig> c = TestConfig(), bool build = true) : config(std::move(c)) {
        eng::Haptics::ClearRequests();
        if (build) Build();
    }
    ~ServicesFixture() { Teardown(); }

    // `before` runs inside the load batch, before any creation hook.
    void Build(const std::function<void(eng::GameObject& root)>& before = {}) {
        eng::Time::Reset();
        scene = std::make_unique<eng::Scene>("Services");
        app = std::make_unique<eng::App>(*scene);
        eng::Scene::LoadBatch batch(*scene);
        eng::GameObject& root = scene->CreateObject("OVManager");
        ov = &root.AddComponent<OVManager>();
        ov->config = eng::AssetRef<OVConfig>(config);
        if (before) before(root);
    }
    void Teardown() {
        app.reset();
        scene.reset();
        eng::Time::Reset();
    }
    void Restart() {
        Teardown();
        Build();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) app->Frame(1.0 / 60.0);
    }
    void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
    // Runs frames until `done` holds (at most `limit` seconds); false if it never did.
    bool Until(const std::function<bool()>& done, double limit = 120.0) {
        for (int i = 0; i < static_cast<int>(limit * 60.0); ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }

    AdsManager& ads() const { return *ov->adsManager(); }
    LocalMediation& mediation() const { return scene->GetSystem<LocalMediation>(); }
    OVDataManager& data() const { return *ov->ovDataManager(); }
    AnalyticsManager& analytics() const { return *ov->analyticsManager(); }
    SoundManager& sound() const { return *ov->soundManager(); }
    bool musicPaused() const { return sound().musicSource() && sound().musicSource()->isPaused(); }
    bool musicPlaying() const { return sound().musicSource() && sound().musicSource()->isPlaying(); }

    bool InterstitialReady() const { return mediation().IsInterstitialReady(kInterUnit); }
    bool RewardedReady() const { return mediation().IsRewardedAdReady(kRewardedUnit); }
    // The first refused request of the run is behind us and an interstitial may show now.
    void ArmInterstitials() {
        ads().delayInterstitialOverride = 0.0f;
        Until([&] { return InterstitialReady() && ads().delayInterstitial() <= 0.0f; });
        ads().ShowInterstitial(nullptr);
        Frames(1);
    }

    std::vector<eng::RecordedEvent> Events(std::string_view sink) const {
        std::vector<eng::RecordedEvent> out;
        for (auto& e : store->Events())
            if (e.sink == sink) out.push_back(e);
        return out;
    }
    std::vector<std::string> EventNames(std::string_view sink) const {
        std::vector<std::string> out;
        for (auto& e : Events(sink)) out.push_back(e.name);
        return out;
    }
};

}  // namespace menagerie
