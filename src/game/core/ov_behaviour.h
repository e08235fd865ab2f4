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

    static Game* game() { return GAME; }
    static DataManager* dataManager() { return DATAMANAGER; }
    static ResourcesManager* resourcesManager() { return RESOURCESMANAGER; }
    // Resolved on demand as well: a component created before the services root still finds it
    // once it exists; until then this logs once and returns null.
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
