// The base camp's volume that brings the avatar back to the grid: stepping in after having left
// it once, and staying while its slider fills for `enterDelay` seconds, enters the grid; the
// avatar also enters it at the start of every run and after death.
#pragma once
#include <functional>

#include "core/event.h"
#include "game/core/ov_behaviour.h"
#include "scene/object.h"

namespace eng {
class Collider;
class Slider;
class TypeRegistry;
}  // namespace eng

namespace menagerie {

// A hold pad's wait: `slider` (when there is one) fills over `seconds`, then `done` runs; a pad
// without a slider only waits. The wait belongs to `owner`, so killing its tweens cancels it.
void FillThen(eng::Slider* slider, float seconds, eng::Component& owner, std::function<void()> done);

class ReturnToGridTrigger : public OVBehaviour {
public:
    static inline ReturnToGridTrigger* Instance = nullptr;
    static inline eng::Event<> onReturnToGrid;

    eng::Ref<eng::Slider> enterSlider;    // shown over the volume while it fills
    eng::Ref<eng::GameObject> enterZone;  // the visible marker of the volume
    float enterDelay = 1.5f;              // seconds inside before the grid opens [Limit: >= 0]
    bool isPlayerInGrid = false;

    // Joystick hidden, avatar reset at the grid's player point, on the grid.
    void EnterGrid();
    void ForceSetCanEnter(bool value) { _canEnter = value; }
    bool canEnter() const { return _canEnter; }
    bool filling() const { return _filling; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

private:
    friend void RegisterWorldTypes(eng::TypeRegistry&);
    void SetupEvent();
    void ShowFill(bool shown);
    void ScaleMarker(float scale);
    void Filled();

    bool _canEnter = true;
    bool _filling = false;
    eng::ScopedConnection _startConnection;
};

}  // namespace menagerie
