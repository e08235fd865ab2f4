/*
 * Brings up one run of the game, steps it and takes it down with a last write of the save. Open
 * installs the store, sets the process-wide random, time, screen and clock state, builds the scene
 * and app, connects the commits to the app's events and loads the scene last. Frame, Pause, Resume
 * and Quit need the app that Open creates; Close works after a failed Open too. Because so much of
 * the state is global, two sessions open at once would overwrite each other's.
 */
#include "session.h"

#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "assets/resources.h"
#include "assets/type_registry.h"
#include "assets_tool.h"
#include "core/log.h"
#include "core/random.h"
#include "core/screen.h"
#include "core/time.h"
#include "input/input.h"
#include "physics/layers.h"
#include "prefs/pref_store.h"
#include "scene/scene.h"

Session::Session() = default;

Session::~Session() { Close(); }

// A failure leaves what was already built in place; Close or the destructor releases it.
int Session::Open(const SessionOptions& options) {
    _options = options;
    eng::Log::SetMinimumLevel(options.quiet ? eng::LogLevel::Warning : eng::LogLevel::Info);
    const std::string path = options.storePath.empty() ? eng::DefaultSavePath() : options.storePath;
    std::string error;
    eng::PrefOpenOptions storeOptions;
    storeOptions.holder = options.holder;
    _store = eng::PrefStore::Open(path, &error, storeOptions);
    if (!_store) {
        std::fprintf(stderr, "menagerie: %s\n", error.c_str());
        return 1;
    }
    if (!_store->MovedAsidePath().empty())
        std::fprintf(stderr, "menagerie: the save %s was damaged; it was moved to %s and a new game starts\n",
                     path.c_str(), _store->MovedAsidePath().c_str());
    // Only a raw pointer is installed, so Close has to take it out before the store is freed.
    eng::Prefs::Install(_store.get());

    // Seeded before the scene is loaded, so random draws made during the load follow the seed too.
    eng::Random::InitState(options.seed);
    eng::Time::Reset();
    eng::Screen::width = 540;
    eng::Screen::height = 960;
    // A manual clock that moves with the frames keeps a run reproducible.
    eng::Clock::SetManual(options.clock ? *options.clock : eng::Clock::Now());

    _types = std::make_unique<eng::TypeRegistry>();
    RegisterAppTypes(*_types);
    _assets = std::make_unique<eng::AssetDatabase>(*_types);
    eng::PhysicsLayers::LoadFromFile((_assets->root() / "physics/layers.json").string());

    _scene = std::make_unique<eng::Scene>(options.scene);
    _app = std::make_unique<eng::App>(*_scene);
    eng::Input::Reset();
    _scriptInput = std::make_shared<eng::ScriptInputSource>();
    eng::Input::SetSource(_scriptInput);
    _inputSampling = std::make_unique<eng::ScopedConnection>(eng::Input::SampleEveryFrame(*_app));
    if (std::getenv("MENAGERIE_FRAME_STAMP")) {
        // Test hook: two keys written in the same frame must always be found together, however
        // the process ends.
        _app->onEndOfFrame.ConnectForever([store = _store.get()] {
            const int n = store->GetInt("SIM_FRAME", 0) + 1;
            // On the third frame of a new store the pair is 3 and 3 * 7 + 1 = 22.
            store->SetInt("SIM_FRAME", n);
            store->SetInt("SIM_FRAME_CHECK", n * 7 + 1);
        });
    }
    // These handlers hold the bare store pointer, so the app must be destroyed before the store,
    // as Close does.
    _app->onEndOfFrame.ConnectForever([store = _store.get()] { store->CommitIfDirty(); });
    _app->onPause.ConnectForever([store = _store.get()](bool) { store->CommitIfDirty(); });
    _app->onQuit.ConnectForever([store = _store.get()] { store->CommitIfDirty(); });
    const eng::SceneLoadResult loaded = eng::Resources::LoadScene(options.scene, *_scene);
    if (!loaded.ok) {
        std::fprintf(stderr, "menagerie: the scene %s could not be loaded (%zu problems, listed above)\n",
                     options.scene.c_str(), loaded.errors);
        return 1;
    }
    // Writes what the load itself changed, before any frame has run.
    _store->CommitIfDirty();
    return 0;
}

void Session::Frame() { Frame(_options.dt); }

// The clock moves after the app's frame, so code inside the frame reads the time at which it
// began.
void Session::Frame(double dt) {
    if (!_app->paused() && !_app->quit()) _app->Frame(dt);
    eng::Clock::Advance(dt);
}

void Session::SetInputSource(std::shared_ptr<eng::InputSource> source) {
    if (source)
        eng::Input::SetSource(std::move(source));
    else
        eng::Input::SetSource(_scriptInput);
}

void Session::Pause() { _app->Pause(); }
void Session::Resume() { _app->Resume(); }
void Session::Quit() { _app->Quit(); }
// False as well while there is no app, before Open or after Close.
bool Session::quit() const { return _app && _app->quit(); }

bool Session::saveFailing() const { return _store && !_store->CommitError().empty(); }

// A second call returns 0 whatever the first returned, so the caller must keep the first status.
int Session::Close() {
    if (_closed) return 0;
    _closed = true;
    if (_store) _store->CommitIfDirty();
    // Destroying the scene runs the destruction hooks, which may still write.
    _inputSampling.reset();
    // The app was built on the scene and the asset database on the types, so each goes before what
    // it was given.
    _app.reset();
    _scene.reset();
    _assets.reset();
    _types.reset();
    eng::Input::Reset();
    int rc = 0;
    if (_store) {
        // The store has retried every frame; this is the last chance.
        if (!_store->CommitIfDirty()) {
            std::fprintf(
                stderr, "menagerie: the game could not be saved to %s (%s); the changes since the last save are lost\n",
                _store->Path().c_str(), _store->CommitError().c_str());
            rc = 1;
        }
        // A store that something else has installed since is left in place.
        if (eng::Prefs::Installed() == _store.get()) eng::Prefs::Install(nullptr);
    }
    _store.reset();
    eng::Clock::UseSystemClock();
    return rc;
}
