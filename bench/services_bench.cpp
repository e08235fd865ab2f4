#include <benchmark/benchmark.h>

#include "app/app.h"
#include "assets/resources.h"
#include "assets/type_registry.h"
#include "core/log.h"
#include "core/time.h"
#include "game/core/core_types.h"
#include "game/services/ads_manager.h"
#include "game/services/ov_config.h"
#include "game/services/ov_manager.h"
#include "game/services/services_types.h"
#include "game/services/setting_manager.h"
#include "prefs/pref_store.h"
#include "scene/scene.h"

using namespace menagerie;

// One frame of the services root with every manager on it, as the game plays: the facade's
// timers and spinner, the local network's loads and banner refresh, the music, the ad screen
// and the panels waiting hidden.
static void BM_AdsFacadeFrame(benchmark::State& state) {
    eng::Log::SetMinimumLevel(eng::LogLevel::Error);
    eng::TypeRegistry types;
    RegisterCoreTypes(types);
    RegisterServicesTypes(types);
    eng::AssetDatabase assets(types);
    auto store = eng::PrefStore::OpenInMemory();
    eng::Prefs::Scope scope(*store);
    eng::Time::Reset();
    auto config = OVConfig::Load();
    if (config->AndroidInterstitial.empty()) state.SkipWithError("no ad units in the services configuration");
    config->localMediation.bannerRefresh = 1.0f;  // keep the network busy
    eng::Scene scene("Bench");
    eng::App app(scene);
    {
        eng::Scene::LoadBatch batch(scene);
        scene.CreateObject("OVManager").AddComponent<OVManager>().config = config;
    }
    OVManager& ov = *OVManager::Instance;
    for (int i = 0; i < 120; ++i) app.Frame(1.0 / 60.0);
    ov.adsManager()->ShowInterstitial(nullptr, 0.0f);  // the first request of a run only arms the gate
    if (!ov.adsManager()->isEnableInterstitial()) state.SkipWithError("the ads did not start");
    for (auto _ : state) app.Frame(1.0 / 60.0);
    eng::Log::SetMinimumLevel(eng::LogLevel::Info);
    eng::Time::Reset();
}
BENCHMARK(BM_AdsFacadeFrame);
