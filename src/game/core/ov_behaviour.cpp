/*
 * Out-of-line parts of the component base: the services root lookup and the delayed callbacks,
 * which run as routines of the component that starts them.
 */
#include "game/core/ov_behaviour.h"

#include "core/log.h"

namespace menagerie {

OVManager* OVBehaviour::ovManager() {
    if (!OVMANAGER) {
        // The flag limits the warning to one, since callers may ask every frame.
        if (!s_warnedMissingRoot) {
            s_warnedMissingRoot = true;
            eng::Log::Warning("OVBehaviour : the services root OVManager is not created yet");
        }
    }
    return OVMANAGER;
}

void OVBehaviour::Awake() {}

eng::RoutineId OVBehaviour::InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme) {
    return StartRoutine(eng::DelayedInvoke(delay, std::move(lambda), unscaleTIme));
}

eng::RoutineId OVBehaviour::InvokeCallbackRepeating(float delay, float repeatRate, std::function<void()> lambda,
                                                    bool unscaleTIme) {
    // The returned id identifies the repeating routine to the caller.
    return StartRoutine(eng::RepeatingInvoke(delay, repeatRate, std::move(lambda), unscaleTIme));
}

}  // namespace menagerie
