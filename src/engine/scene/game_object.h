/*
 * Defines the scene's node: an object that owns its transform and components and answers typed
 * searches over them. Components enter through Attach, and searches walk the component list by
 * dynamic cast, then follow the transform links down or up. Searches through the hierarchy skip
 * inactive objects by default, using a cached flag rather than walking the parents each time. The
 * component-side search templates are defined at the end, where GameObject is complete, so code
 * that calls them must include this header.
 */
#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "scene/component.h"
#include "scene/object.h"
#include "scene/transform.h"

namespace eng {

class Scene;

class GameObject : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    std::string tag = "Untagged";
    int layer = 0;  // [Limit: 0..31]
    bool CompareTag(std::string_view t) const { return tag == t; }

    Transform& transform() { return _transform; }
    const Transform& transform() const { return _transform; }
    Scene& scene() const { return *_scene; }

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    // "/Root/Child/Grandchild"
    std::string Path() const;

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        // Taken before ownership moves. It stays valid as more components are added, because the
        // list holds pointers and the component itself does not move.
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }
    // Takes a component built elsewhere (the asset loader builds them by class name).
    Component& AddComponent(std::unique_ptr<Component> component);

    template <typename T>
    T* GetComponent() const {
        // The cast also matches base classes, so asking for Renderer finds a SpriteRenderer. The
        // first match in order of attachment wins, and disabled components count too.
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Self first, then children depth-first.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        // Leaving here skips the whole subtree, which loses nothing: below an inactive object
        // everything is inactive in the hierarchy.
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* c : _transform.children())
            if (T* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // Self first, then each parent up to the root.
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const Transform* t = &_transform; t; t = t->parent()) {
            const GameObject& g = t->gameObject();
            // Climbs on instead of giving up, because an inactive object can still have active
            // ancestors.
            if (!includeInactive && !g._activeInHierarchy) continue;
            if (T* c = g.GetComponent<T>()) return c;
        }
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }
    // Rises (scene-wide) whenever a component is added to this object; systems that cache
    // something about an object's components compare it.
    uint64_t componentStamp() const { return _componentStamp; }

private:
    friend class Scene;
    friend class Transform;
    friend class Component;

    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        // The same pruning as in the single search; results come parent before children, in order
        // of attachment.
        if (!includeInactive && !_activeInHierarchy) return;
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Transform* c : _transform.children()) c->gameObject().CollectInChildren<T>(out, includeInactive);
    }

    // Both AddComponent forms end here, so ownership, stamp and scene registration are handled in
    // one place.
    void Attach(std::unique_ptr<Component> component);
    void OnParentChanged(bool wasRoot);
    void UpdateActiveInHierarchy();

    Scene* _scene;
    std::string _name;
    // Held by value and built with a reference to this object, so the two share one lifetime.
    Transform _transform;
    // Declared after `_transform` and therefore destroyed before it; the transform still exists
    // while component destructors run.
    std::vector<std::unique_ptr<Component>> _components;
    bool _activeSelf = true;
    // Cached result of `_activeSelf` and the parent's own cached value; UpdateActiveInHierarchy
    // must run after either changes.
    bool _activeInHierarchy = true;
    size_t _ownedIndex = 0;
    // Stays 0 until the first component is attached.
    uint64_t _componentStamp = 0;
};

template <typename T>
T* Component::GetComponent() const {
    return _gameObject->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _gameObject->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return _gameObject->GetComponentInParent<T>(includeInactive);
}

}  // namespace eng
