// Base of every game component: the scene-wide service registry, show / hide, delayed callbacks
// and quit-aware destruction.
#pragma once
#include <functional>

#include "routine/routine.h"
#include "scene/component.h"
#include "scene/game_object.h"

namespace menagerie {

class Game;
class DataManager;
class ResourcesManager;
class OVManager;
class Player;
class Cam;

class OVBehaviour : public eng::Component {
public:
    // The registry. Each entry is cleared by its owner's destruction, so it resets with the scene.
    static inline Game* GAME = nullptr;
    static inline DataManager* DATAMANAGER = nullptr;
    static inline ResourcesManager* RESOURCESMANAGER = nullptr;
    static inline OVManager* OVMANAGER = nullptr;
    static inline Player* PLAYER = nullptr;
    static inline Cam* CAM = nullptr;

    // Log categories the services configuration turns on (the services root sets them); every
    // component that logs by category reads them here.
    enum LogCategory : int { GUResourceLoad = 1, GURequests = 2, GUMediation = 4 };
    static inline int activeLogs = 0;
    static bool LogCategoryActive(LogCategory c) { return (activeLogs & c) != 0; }

    static Game* game() { return GAME; }
    static DataManager* dataManager() { return DATAMANAGER; }
    static ResourcesManager* resourcesManager() { return RESOURCESMANAGER; }
    // The services root registers itself as it wakes, so a component created before it still
    // finds it once it exists; until then this logs once and returns null.
    static OVManager* ovManager();
    static Player* player() { return PLAYER; }
    static Cam* cam() { return CAM; }

    // Creation hook; every subclass calls it first.
    void Awake() override;
    // Quit hook.
    void OnApplicationQuit() override { isQuitting = true; }
    // Destruction hook: clean-up is skipped while the whole app shuts down.
    void OnDestroy() override {
        if (!isQuitting) OnDestroyNotQuitting();
    }
    virtual void OnDestroyNotQuitting() {}

    virtual void Display() { gameObject().SetActive(true); }
    virtual void Hide() { gameObject().SetActive(false); }

    // Runs `lambda` once after `delay` seconds (real time if `unscaleTIme`); dies with this object.
    eng::RoutineId InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme = false);
    eng::RoutineId InvokeCallbackRepeating(float delay, float repeatRate, std::function<void()> lambda,
                                           bool unscaleTIme = false);

protected:
    static void SetGame(Game* g) { GAME = g; }
    static void SetDataManager(DataManager* d) { DATAMANAGER = d; }
    static void SetResourcesManager(ResourcesManager* r) { RESOURCESMANAGER = r; }
    static void SetPlayer(Player* p) { PLAYER = p; }
    static void SetCam(Cam* c) { CAM = c; }

    bool isQuitting = false;

private:
    friend class OVManager;
    static inline bool s_warnedMissingRoot = false;  // once per services root, not per process
};

}  // namespace menagerie
