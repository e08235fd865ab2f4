/*
 * Connects a component to its object's scene, which does the activation work and runs the
 * routines. Routines are registered under the component's instance id, so they can be stopped as a
 * group. The accessors need an attached component, so they cannot be used in a constructor.
 */
#include "scene/component.h"

#include "core/log.h"
#include "scene/game_object.h"
#include "scene/scene.h"

namespace eng {

Transform& Component::transform() const { return _gameObject->transform(); }
Scene& Component::scene() const { return _gameObject->scene(); }

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    Scene& s = scene();
    // On an inactive object or during loading only the flag changes; no hook is sent from here.
    if (!_gameObject->activeInHierarchy() || s.loading()) return;
    if (enabled)
        s.ActivateComponent(*this);
    else
        s.DeactivateComponent(*this);
}

RoutineId Component::StartRoutine(Routine routine) {
    if (!_running) {
        Log::Warningf("Routine not started: {} on {} is inactive", typeid(*this).name(), _gameObject->Path());
        return {};
    }
    // Set before starting, because the routine runs at once and may itself call StopAllRoutines.
    _hasRoutines = true;
    return scene().routines().Start(std::move(routine), _instanceId);
}

void Component::StopRoutine(RoutineId id) { scene().routines().Stop(id); }

void Component::StopAllRoutines() {
    if (_hasRoutines) scene().routines().StopHost(_instanceId);
}

RoutineId Component::Invoke(float delay, std::function<void()> action, bool unscaled) {
    // On an inactive component the new routine is destroyed unstarted, so `action` is never
    // called.
    return StartRoutine(DelayedInvoke(delay, std::move(action), unscaled));
}

}  // namespace eng
