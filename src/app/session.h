// One run of the game: the save, the scene, the app and its clock. The headless simulator and
// the window both drive a Session.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "core/clock.h"
#include "core/event.h"
#include "core/math.h"

namespace eng {
class App;
class AssetDatabase;
class TypeRegistry;
class InputSource;
class ScriptInputSource;
class PrefStore;
class Scene;
}  // namespace eng

struct SessionOptions {
    std::string scene = "Game";
    std::string storePath;  // empty: the player's save
    uint64_t seed = 1;
    double dt = 1.0 / 60.0;
    std::optional<eng::DateTime> clock;  // empty: now
    bool quiet = false;
    std::string holder = "menagerie";  // who holds the save, as a second game is told
};

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // 0 when the run can start; 1 when the save or the scene cannot be had (the message is on
    // standard error already).
    int Open(const SessionOptions& options);

    // One frame of the fixed frame time; the local clock moves with it. While the app is in the
    // background only the clock moves.
    void Frame();
    // The same with a frame time of its own (a replay's).
    void Frame(double dt);
    void Pause();
    void Resume();
    void Quit();
    // Commits the save; called on every way out. 0 when everything reached the file; 1 when the
    // last changes could not be written (one line on standard error says so).
    int Close();
    // The store cannot write now: the changes since its last good commit are only in memory.
    bool saveFailing() const;

    eng::Scene& scene() const { return *_scene; }
    eng::App& app() const { return *_app; }
    eng::PrefStore& store() const { return *_store; }
    double dt() const { return _options.dt; }
    bool quit() const;
    // The sim's finger and joystick; the input module samples it at the start of every frame.
    eng::ScriptInputSource& scriptInput() const { return *_scriptInput; }
    // Another source from now on (the window's device, a replay); null goes back to the script.
    void SetInputSource(std::shared_ptr<eng::InputSource> source);

private:
    SessionOptions _options;
    std::unique_ptr<eng::PrefStore> _store;
    std::unique_ptr<eng::TypeRegistry> _types;
    std::unique_ptr<eng::AssetDatabase> _assets;
    std::unique_ptr<eng::Scene> _scene;
    std::unique_ptr<eng::App> _app;
    std::shared_ptr<eng::ScriptInputSource> _scriptInput;
    std::unique_ptr<eng::ScopedConnection> _inputSampling;
    bool _closed = false;
};
