// A scene with the game's store on a manual clock, to close and reopen around offline elements.
#pragma once
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "app/app.h"
#include "core/clock.h"
#include "core/random.h"
#include "core/time.h"
#include "game/core/data_manager.h"
#include "prefs/pref_store.h"
#include "scene/scene.h"

namespace menagerie {

struct OfflineTestAccess {
    static int64_t lastElapsed(const OfflineElement& e) { return e._lastElapsed; }
};

namespace test {

inline const eng::DateTime kMonday = eng::DateTime::FromCivil(2030, 3, 4, 9, 0, 0, 0, 60);

struct OfflineWorld {
    std::unique_ptr<eng::PrefStore> store = eng::PrefStore::OpenInMemory();
    eng::Prefs::Scope prefsScope{*store};
    std::unique_ptr<eng::Scene> scene;
    std::unique_ptr<eng::App> app;
    // Builds the scene's own objects after the store; run again on every reopening.
    std::function<void(eng::Scene&)> populate;

    OfflineWorld() { eng::Clock::SetManual(kMonday); }
    ~OfflineWorld() {
        app.reset();
        scene.reset();
        eng::Clock::UseSystemClock();
    }
    void Open() {
        eng::Time::Reset();
        eng::Random::InitState(3);
        scene = std::make_unique<eng::Scene>("Offline");
        app = std::make_unique<eng::App>(*scene);
        eng::Scene::LoadBatch batch(*scene);
        scene->CreateObject("Managers").AddComponent<DataManager>();
        if (populate) populate(*scene);
    }
    // Quits, lets `seconds` of real time pass (negative: the clock is moved back) and opens again.
    void CloseFor(double seconds) {
        app->Quit();
        app.reset();
        scene.reset();
        eng::Clock::Advance(seconds);
        Open();
    }
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            app->Frame(1.0f / 60.0f);
            eng::Clock::Advance(1.0 / 60.0);
        }
    }
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s * 60.0f))); }
};

}  // namespace test
}  // namespace menagerie
