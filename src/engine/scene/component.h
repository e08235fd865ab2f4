// Component: behaviour attached to a GameObject, called by the scene in the documented frame
// order (see app/frame.cpp).
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "routine/routine.h"
#include "scene/object.h"

namespace eng {

class GameObject;
class Transform;
class Scene;
class Collider;    // defined by the physics module
struct Collision;  // defined by the physics module

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    // Lifecycle, in the order the scene calls them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Physics reports, delivered after the fixed step. Stays are made only for components that
    // override OnTriggerStay: this default notes that the component does not listen (so an
    // override should not call it).
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) { _listensToTriggerStay = false; }
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    // A named event from an animation clip; true when this component handled it.
    virtual bool OnAnimationEvent(std::string_view /*handler*/) { return false; }

    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const;
    Scene& scene() const;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const { return _running; }

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Timed routines hosted here stop when the component is disabled, deactivated or destroyed.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    // Calls `action` once after `delay` seconds (real time when `unscaled`).
    RoutineId Invoke(float delay, std::function<void()> action, bool unscaled = false);

    // Stable for the component's whole life; hosts its routines.
    uint64_t instanceId() const { return _instanceId; }
    // False once a stay report reached the default OnTriggerStay.
    bool listensToTriggerStay() const { return _listensToTriggerStay; }

private:
    friend class GameObject;
    friend class Scene;
    GameObject* _gameObject = nullptr;
    uint64_t _instanceId = 0;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _running = false;  // enabled and its object active in the hierarchy, OnEnable sent
    bool _hasRoutines = false;
    bool _tornDown = false;
    bool _listensToTriggerStay = true;
};

}  // namespace eng
