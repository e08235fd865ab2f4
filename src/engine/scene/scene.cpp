/*
 * Keeps a scene's objects and components and drives their lifecycle. CreateObject and
 * RegisterComponent fill _owned, _roots and _components; the Run functions walk _components by
 * index and call hooks on the running ones. Hooks may create or destroy things in the middle of a
 * pass, so the loops tolerate growth and null entries, and Destroy just marks and queues. Teardown
 * later runs the last hooks and frees what was queued. Structural changes bump _structureVersion,
 * which makes ObjectsOfType rebuild its lists.
 */
#include "scene/scene.h"

#include "core/log.h"

namespace eng {

namespace {
uint64_t g_nextInstanceId = 0;
}

Scene::Scene(std::string name) : _name(std::move(name)), _previousActive(s_active) { s_active = this; }

Scene::~Scene() {
    // Set before any hook runs: ActivateComponent then refuses to wake components already marked
    // for destruction.
    _tearingDown = true;
    // Everything goes, with its hooks, before the systems it may still talk to.
    for (Transform* r : roots()) Destroy(r->gameObject());
    // Destroy above only queued the roots, so the list it walked did not change. The hooks run
    // here, while routines and systems still exist.
    Teardown();
    _routines.StopAll();
    while (!_systems.empty()) _systems.pop_back();
    if (s_active == this) s_active = _previousActive;
}

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& g = *owned;
    g._ownedIndex = _owned.size();
    _owned.push_back(std::move(owned));
    ++_objectCount;
    if (parent) {
        g._transform._parent = parent;
        parent->_children.push_back(&g._transform);
        g._activeInHierarchy = parent->gameObject().activeInHierarchy();
    } else {
        AddRoot(g._transform);
    }
    return g;
}

void Scene::AddRoot(Transform& t) {
    t._rootSlot = _roots.size();
    _roots.push_back(&t);
}

void Scene::RemoveRoot(Transform& t) {
    // On a transform that is not a root, _rootSlot is stale or still 0, so the slot must hold this
    // very transform; otherwise another root would be dropped.
    if (t._rootSlot >= _roots.size() || _roots[t._rootSlot] != &t) return;
    _roots[t._rootSlot] = nullptr;
    ++_rootHoles;
}

const std::vector<Transform*>& Scene::roots() const {
    // Closes the holes in order: [A, null, C] becomes [A, C] and C's slot goes from 2 to 1.
    // Callers get the live vector, so removing a root while iterating leaves a null in it and
    // adding one may reallocate it.
    if (_rootHoles > 0) {
        size_t kept = 0;
        for (Transform* r : _roots)
            if (r) {
                r->_rootSlot = kept;
                _roots[kept++] = r;
            }
        _roots.resize(kept);
        _rootHoles = 0;
    }
    return _roots;
}

void Scene::RegisterComponent(Component& c) {
    ++_structureVersion;
    c._instanceId = ++g_nextInstanceId;
    _components.push_back(&c);
    if (_loadDepth > 0) {
        _batchComponents.emplace_back(c);
        return;
    }
    // Awake and OnEnable run before the code that added the component gets control back. On an
    // inactive object they wait for OnObjectActivation.
    if (c._gameObject->activeInHierarchy()) ActivateComponent(c);
}

void Scene::ActivateComponent(Component& c) {
    if (c._destroyPending && _tearingDown) return;
    if (!c._awoken) {
        // Each flag is set before its hook, so a hook that toggles its own object cannot get the
        // same call twice through the nested activation. _enabled is not checked here: a disabled
        // component on an active object is still woken.
        c._awoken = true;
        c.Awake();
    }
    // Awake may have disabled it, deactivated its object or destroyed it.
    if (c._enabled && !c._running && c._gameObject->activeInHierarchy()) {
        c._running = true;
        c.OnEnable();
    }
}

void Scene::DeactivateComponent(Component& c) {
    if (!c._running) return;
    // Cleared before OnDisable, so a nested call returns at once. Routines stop after the hook,
    // which also catches those the hook started.
    c._running = false;
    c.OnDisable();
    c.StopAllRoutines();
}

void Scene::OnObjectActivation(GameObject& g, bool nowActive) {
    ++_structureVersion;
    if (_loadDepth > 0) return;
    // Index loop: a hook may add components to this object.
    for (size_t i = 0; i < g._components.size(); ++i) {
        Component& c = *g._components[i];
        if (nowActive) {
            if (!g._activeInHierarchy) break;  // a hook deactivated it again
            ActivateComponent(c);
        } else {
            DeactivateComponent(c);
        }
    }
}

void Scene::EndLoadBatch() {
    if (--_loadDepth > 0) return;
    std::vector<Ref<Component>> pending;
    // Swapped out first: the depth is already 0, so a hook may open a batch of its own, which
    // fills the emptied list without disturbing this loop.
    pending.swap(_batchComponents);
    for (auto& r : pending) {
        Component* c = r.get();
        if (c && c->_gameObject->activeInHierarchy()) ActivateComponent(*c);
    }
}

void Scene::Destroy(GameObject& object) {
    if (object._destroyPending) return;
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    for (GameObject* g : subtree) {
        g->_destroyPending = true;
        for (auto& c : g->_components) c->_destroyPending = true;
    }
    // The top object alone is queued. Teardown collects the subtree again and so also takes
    // children added in the meantime.
    _pendingDestroy.push_back(&object);
}

void Scene::Destroy(Component& component) {
    if (component._destroyPending) return;
    component._destroyPending = true;
    _pendingComponentDestroy.push_back(&component);
}

void Scene::CollectSubtree(GameObject& g, std::vector<GameObject*>& out) {
    // A parent goes in before its children; Teardown walks the list backwards and relies on this
    // to free children first.
    out.push_back(&g);
    for (Transform* c : g._transform._children) CollectSubtree(c->gameObject(), out);
}

GameObject* Scene::Find(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (Transform* r : roots()) {
        if (r->gameObject().name() != rootName) continue;
        if (slash == std::string_view::npos) return &r->gameObject();
        // If this root lacks the rest of the path, the search goes on to the next root of the same
        // name. "Root/" leaves an empty rest and yields Root itself.
        if (Transform* t = r->Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

static GameObject* FindByNameIn(Transform& t, std::string_view name, bool includeInactive) {
    GameObject& g = t.gameObject();
    if (!includeInactive && !g.activeInHierarchy()) return nullptr;
    if (g.name() == name) return &g;
    for (Transform* c : t.children())
        if (GameObject* found = FindByNameIn(*c, name, includeInactive)) return found;
    return nullptr;
}

GameObject* Scene::FindByName(std::string_view name, bool includeInactive) const {
    for (Transform* r : roots())
        if (GameObject* g = FindByNameIn(*r, name, includeInactive)) return g;
    return nullptr;
}

size_t Scene::componentCount() const {
    size_t n = 0;
    for (Component* c : _components) n += c != nullptr;
    return n;
}

void Scene::RunFixedUpdate() {
    // Fixed up front, so components added by a hook wait for a later pass; indexing survives the
    // vector growing. _started is checked because Start runs in RunUpdate, which may not have
    // reached a new component yet.
    const size_t n = _components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = _components[i];
        if (c && c->_running && c->_started) c->FixedUpdate();
    }
    _routines.ResumeFixedStep();
}

void Scene::RunSystemsFixedStep(float dt) {
    for (size_t i = 0; i < _systems.size(); ++i) _systems[i].second->FixedStep(dt);
}
void Scene::RunSystemsAfterFixedStep() {
    for (size_t i = 0; i < _systems.size(); ++i) _systems[i].second->AfterFixedStep();
}

void Scene::RunUpdate() {
    // Start for everything that became live since the last frame, then Update for those
    // that were live when the pass began.
    for (size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i];
        if (c && c->_running && !c->_started) {
            c->_started = true;
            c->Start();
        }
    }
    // Counted after the Start loop, so components added by a Start call are included. One enabled
    // after the loop had passed its slot still lacks _started and is skipped until the next frame.
    const size_t n = _components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = _components[i];
        if (c && c->_running && c->_started) c->Update();
    }
}

void Scene::RunSystemsUpdate() {
    for (size_t i = 0; i < _systems.size(); ++i) _systems[i].second->Update();
}

void Scene::RunRoutines() { _routines.ResumeFrame(); }

void Scene::RunSystemsAfterRoutines() {
    for (size_t i = 0; i < _systems.size(); ++i) _systems[i].second->AfterRoutines();
}

void Scene::RunLateUpdate() {
    const size_t n = _components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = _components[i];
        if (c && c->_running && c->_started) c->LateUpdate();
    }
    for (size_t i = 0; i < _systems.size(); ++i) _systems[i].second->LateUpdate();
}

void Scene::RunEndOfFrame() {
    Teardown();
    for (size_t i = 0; i < _systems.size(); ++i) _systems[i].second->EndOfFrame();
}

void Scene::SendApplicationPause(bool paused) {
    const size_t n = _components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = _components[i];
        if (c && c->_running) c->OnApplicationPause(paused);
    }
    for (size_t i = 0; i < _systems.size(); ++i) _systems[i].second->OnApplicationPause(paused);
}

void Scene::SendApplicationQuit() {
    _quitting = true;
    const size_t n = _components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = _components[i];
        if (c && c->_running) c->OnApplicationQuit();
    }
}

void Scene::ForgetTornDown() {
    ++_structureVersion;
    // Entries are nulled, not erased, so indexes hold until Teardown compacts the list. _tornDown
    // is read through the pointer, so this must run before the components are freed.
    for (Component*& c : _components)
        if (c && c->_tornDown) c = nullptr;
    _componentsDirty = true;
}

void Scene::Teardown() {
    // Destruction hooks may destroy more; loop until nothing is left.
    while (!_pendingDestroy.empty() || !_pendingComponentDestroy.empty()) {
        std::vector<Component*> comps;
        // Moved to a local list, so whatever a hook destroys is queued for a later turn and does
        // not disturb this loop.
        comps.swap(_pendingComponentDestroy);
        for (Component* c : comps) {
            DeactivateComponent(*c);
            if (c->_awoken) c->OnDestroy();
            c->StopAllRoutines();
        }
        for (Component* c : comps) c->_tornDown = true;
        ForgetTornDown();
        for (Component* c : comps) {
            auto& list = c->_gameObject->_components;
            auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
            if (it != list.end()) list.erase(it);
        }

        std::vector<GameObject*> roots;
        roots.swap(_pendingDestroy);
        // An object destroyed before its parent was goes with the parent's subtree, once.
        std::erase_if(roots, [](GameObject* g) {
            // When a child and then its parent were destroyed, both are queued. The child is
            // dropped here, or it would be collected and released from _owned twice.
            for (Transform* p = g->_transform._parent; p; p = p->_parent)
                if (p->gameObject()._destroyPending) return true;
            return false;
        });
        std::vector<GameObject*> all;
        for (GameObject* g : roots) CollectSubtree(*g, all);
        // Hooks first, while every object of the batch still answers.
        for (GameObject* g : all)
            for (size_t i = 0; i < g->_components.size(); ++i) DeactivateComponent(*g->_components[i]);
        // A second pass, so OnDisable has gone through the whole batch before the first OnDestroy.
        for (GameObject* g : all)
            for (size_t i = 0; i < g->_components.size(); ++i) {
                Component& c = *g->_components[i];
                if (c._awoken) c.OnDestroy();
                c.StopAllRoutines();
            }
        for (GameObject* g : roots) {
            const bool wasRoot = g->_transform._parent == nullptr;
            g->_transform.DetachFromParent();
            if (wasRoot) RemoveRoot(g->_transform);
        }
        for (GameObject* g : all)
            for (auto& c : g->_components) c->_tornDown = true;
        ForgetTornDown();
        // Free deepest first so no child outlives its parent's transform.
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            GameObject* g = *it;
            g->_transform._children.clear();
            g->_transform._parent = nullptr;
            const size_t idx = g->_ownedIndex;
            // The last object fills the gap: freeing slot 1 of 4 moves slot 3 to slot 1 and
            // updates its _ownedIndex. The freed object dies when dead leaves scope, with _owned
            // consistent again.
            std::unique_ptr<GameObject> dead = std::move(_owned[idx]);
            if (idx + 1 != _owned.size()) {
                _owned[idx] = std::move(_owned.back());
                _owned[idx]->_ownedIndex = idx;
            }
            _owned.pop_back();
            --_objectCount;
        }
    }
    if (_componentsDirty) {
        std::erase(_components, nullptr);
        _componentsDirty = false;
    }
}

}  // namespace eng
