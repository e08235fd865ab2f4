/*
 * Attaches components to objects and keeps the cached active state of the hierarchy up to date.
 * Changes to the object's own flag or its parent both lead to UpdateActiveInHierarchy, which tells
 * the scene and then descends to the children.
 */
#include "scene/game_object.h"

#include "scene/scene.h"

namespace eng {

namespace {
// One counter for all objects, so no two attachments share a stamp.
uint64_t g_componentStamp = 0;
}

GameObject::GameObject(Scene& scene, std::string name) : _scene(&scene), _name(std::move(name)), _transform(*this) {}

GameObject::~GameObject() = default;

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component& ref = *component;
    Attach(std::move(component));
    return ref;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c._gameObject = this;
    _componentStamp = ++g_componentStamp;
    _components.push_back(std::move(component));
    // Comes last, so the scene sees a component that already knows its object and is in its list.
    _scene->RegisterComponent(c);
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    UpdateActiveInHierarchy();
}

void GameObject::UpdateActiveInHierarchy() {
    const Transform* p = _transform.parent();
    // Reads the parent's cached flag, so a parent must be updated before its children. An object
    // switched off itself stays inactive when its parent wakes, and the descent ends there.
    const bool now = _activeSelf && (!p || p->gameObject()._activeInHierarchy);
    if (now == _activeInHierarchy) return;
    // Stored before the scene is told, so hooks already read the new state.
    _activeInHierarchy = now;
    _scene->OnObjectActivation(*this, now);
    // Copy: hooks may reparent children.
    const std::vector<Transform*> children = _transform.children();
    for (Transform* c : children) c->gameObject().UpdateActiveInHierarchy();
}

// Expects the transform to have its new parent already; `wasRoot` describes the state before the
// move.
void GameObject::OnParentChanged(bool wasRoot) {
    const bool isRoot = _transform.parent() == nullptr;
    if (wasRoot && !isRoot) _scene->RemoveRoot(_transform);
    if (!wasRoot && isRoot) _scene->AddRoot(_transform);
    UpdateActiveInHierarchy();
}

std::string GameObject::Path() const {
    std::vector<const GameObject*> chain;
    for (const Transform* t = &_transform; t; t = t->parent()) chain.push_back(&t->gameObject());
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        out += '/';
        out += (*it)->_name;
    }
    return out;
}

}  // namespace eng
