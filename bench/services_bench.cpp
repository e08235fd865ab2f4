#include <benchmark/benchmark.h>

#include "app/app.h"
#include "core/log.h"
#include "core/time.h"
#include "game/services/ads_manager.h"
#include "game/services/ov_config.h"
#include "game/services/ov_manager.h"
#include "game/services/setting_manager.h"
#include "prefs/pref_store.h"
#include "scene/scene.h"

using namespace menagerie;

// One frame of the services root with every manager on it: the facade's timers and spinner, the
// local network's loads and banner refresh, the music source and the settings panel shown.
static void BM_AdsFacadeFrame(benchmark::State& state) {
    eng::Log::SetMinimumLevel(eng::LogLevel::Error);
    auto store = eng::PrefStore::OpenInMemory();
    eng::Prefs::Scope scope(*store);
    eng::Time::Reset();
    auto config = OVConfig::Load();
    config->localMediation.bannerRefresh = 1.0f;  // keep the network busy
    eng::Scene scene("Bench");
    eng::App app(scene);
    {
        eng::Scene::LoadBatch batch(scene);
        scene.CreateObject("OVManager").AddComponent<OVManager>().config = config;
    }
    OVManager& ov = *OVManager::Instance;
    for (int i = 0; i < 120; ++i) app.Frame(1.0 / 60.0);
    ov.settingManager()->Show();
    ov.adsManager()->ShowInterstitial(nullptr, 0.0f);  // the first request of a run only arms the gate
    for (auto _ : state) app.Frame(1.0 / 60.0);
    eng::Log::SetMinimumLevel(eng::LogLevel::Info);
    eng::Time::Reset();
}
BENCHMARK(BM_AdsFacadeFrame);
