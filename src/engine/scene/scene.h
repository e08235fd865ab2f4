// The scene owns every object and component, runs their hooks phase by phase (the app's frame
// function calls the phases in order), defers destruction to the end of the frame, and hosts the
// per-scene engine systems (physics, navigation, animation, tweens...).
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "routine/routine.h"
#include "scene/component.h"
#include "scene/game_object.h"
#include "scene/object.h"
#include "scene/transform.h"

namespace eng {

class Scene;

// An engine system that lives as long as its scene. Hooks run in the frame order documented in
// app/frame.cpp.
class SceneSystem {
public:
    explicit SceneSystem(Scene& scene) : _scene(&scene) {}
    virtual ~SceneSystem() = default;
    SceneSystem(const SceneSystem&) = delete;
    SceneSystem& operator=(const SceneSystem&) = delete;

    virtual void FixedStep(float /*dt*/) {}  // after every component's FixedUpdate
    virtual void AfterFixedStep() {}         // reports of that step
    virtual void Update() {}                 // after every component's Update
    virtual void AfterRoutines() {}          // after timed routines (tweens run here)
    virtual void LateUpdate() {}             // after every component's LateUpdate
    virtual void EndOfFrame() {}             // after destroyed objects are torn down
    virtual void OnApplicationPause(bool /*paused*/) {}

    Scene& scene() const { return *_scene; }

private:
    Scene* _scene;
};

// Something that can build a tree of objects: a designer template, a test fixture.
class ObjectTemplate {
public:
    virtual ~ObjectTemplate() = default;
    virtual GameObject* Instantiate(Scene& scene, Transform* parent) const = 0;
};

class Scene {
public:
    explicit Scene(std::string name = "Scene");
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return _name; }

    // The scene the app is running (the last one constructed that is still alive).
    static Scene* Active() { return s_active; }

    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    GameObject* Instantiate(const ObjectTemplate& templ, Transform* parent = nullptr) {
        return templ.Instantiate(*this, parent);
    }
    // Deferred to the end of the frame; the object answers until then.
    void Destroy(GameObject& object);
    void Destroy(Component& component);

    // "/Root/Child" (or "Root/Child"); inactive objects are found too.
    GameObject* Find(std::string_view path) const;
    // The first object with that name anywhere, depth-first over the roots.
    GameObject* FindByName(std::string_view name, bool includeInactive = true) const;
    // In creation (or unparenting) order.
    const std::vector<Transform*>& roots() const;

    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : _components)
            if (c && (includeInactive || c->gameObject().activeInHierarchy()))
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    // Scans every component: not for code that runs every frame (see ObjectsOfType).
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : _components)
            if (c && (includeInactive || c->gameObject().activeInHierarchy()))
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }

    // FindObjectsOfType for code that asks every frame (drawing, snapshots): the list is kept and
    // found again only once components were added or torn down or objects were activated or
    // deactivated since. Valid until the next call for the same type.
    template <typename T>
    const std::vector<T*>& ObjectsOfType(bool includeInactive = false) const {
        const std::type_index type(typeid(T));
        TypeList<T>* list = nullptr;
        for (const auto& l : _typeLists)
            if (l->type == type && l->includeInactive == includeInactive) list = static_cast<TypeList<T>*>(l.get());
        if (!list) {
            auto owned = std::make_unique<TypeList<T>>(type, includeInactive);
            list = owned.get();
            _typeLists.push_back(std::move(owned));
        }
        if (list->version != _structureVersion) {
            list->items.clear();
            for (Component* c : _components)
                if (c && (includeInactive || c->gameObject().activeInHierarchy()))
                    if (auto* t = dynamic_cast<T*>(c)) list->items.push_back(t);
            list->version = _structureVersion;
        }
        return list->items;
    }

    template <typename T>
    T& GetSystem() {
        if (T* s = FindSystem<T>()) return *s;
        auto owned = std::make_unique<T>(*this);
        T& ref = *owned;
        _systems.push_back({std::type_index(typeid(T)), std::move(owned)});
        return ref;
    }
    template <typename T>
    T* FindSystem() const {
        for (const auto& [type, system] : _systems)
            if (type == std::type_index(typeid(T))) return static_cast<T*>(system.get());
        return nullptr;
    }

    RoutineScheduler& routines() { return _routines; }

    // While a batch lives, creation and enable hooks are held back, so a loader can set every
    // field and reference first; they run when the outermost batch ends.
    class LoadBatch {
    public:
        explicit LoadBatch(Scene& scene) : _scene(scene) { ++_scene._loadDepth; }
        ~LoadBatch() { _scene.EndLoadBatch(); }
        LoadBatch(const LoadBatch&) = delete;
        LoadBatch& operator=(const LoadBatch&) = delete;

    private:
        Scene& _scene;
    };
    bool loading() const { return _loadDepth > 0; }

    // Frame phases, called by the app in order.
    void RunFixedUpdate();
    void RunSystemsFixedStep(float dt);
    void RunSystemsAfterFixedStep();
    void RunUpdate();  // pending Start calls, then every Update
    void RunSystemsUpdate();
    void RunRoutines();
    void RunSystemsAfterRoutines();
    void RunLateUpdate();
    void RunEndOfFrame();  // teardown of destroyed objects, then systems' end of frame
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();

    size_t objectCount() const { return _objectCount; }
    size_t componentCount() const;
    bool quitting() const { return _quitting; }

private:
    friend class GameObject;
    friend class Component;

    void RegisterComponent(Component& c);
    void ActivateComponent(Component& c);
    void DeactivateComponent(Component& c);
    void OnObjectActivation(GameObject& g, bool nowActive);
    void EndLoadBatch();
    void Teardown();
    void ForgetTornDown();
    void CollectSubtree(GameObject& g, std::vector<GameObject*>& out);
    // Constant time: a removed root leaves a hole, closed once when the roots are next read.
    void AddRoot(Transform& t);
    void RemoveRoot(Transform& t);

    struct TypeListBase {
        TypeListBase(std::type_index t, bool inactive) : type(t), includeInactive(inactive) {}
        virtual ~TypeListBase() = default;
        std::type_index type;
        bool includeInactive;
        uint64_t version = ~0ull;
    };
    template <typename T>
    struct TypeList final : TypeListBase {
        using TypeListBase::TypeListBase;
        std::vector<T*> items;
    };
    mutable std::vector<std::unique_ptr<TypeListBase>> _typeLists;
    uint64_t _structureVersion = 0;  // components added or torn down, objects (de)activated

    std::string _name;
    std::vector<std::unique_ptr<GameObject>> _owned;
    mutable std::vector<Transform*> _roots;  // null where a root was removed
    mutable size_t _rootHoles = 0;
    std::vector<Component*> _components;  // creation order; null where removed until compacted
    std::vector<GameObject*> _pendingDestroy;
    std::vector<Component*> _pendingComponentDestroy;
    std::vector<Ref<Component>> _batchComponents;
    std::vector<std::pair<std::type_index, std::unique_ptr<SceneSystem>>> _systems;
    RoutineScheduler _routines;
    size_t _objectCount = 0;
    int _loadDepth = 0;
    bool _componentsDirty = false;
    bool _quitting = false;
    bool _tearingDown = false;
    Scene* _previousActive = nullptr;

    static inline Scene* s_active = nullptr;
};

}  // namespace eng
