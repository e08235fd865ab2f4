// The scene's list of live visuals and lights, kept by the components themselves, so the window
// walks what is drawn instead of every component of the scene.
#pragma once
#include <unordered_map>
#include <vector>

#include "core/math.h"
#include "scene/scene.h"

namespace eng {

class Renderer;
class Light;

// Members in the order they were added. Adding and removing cost the same however many there
// are (a subtree of thousands switched off at once must not rescan the list for each): a removed
// member leaves a hole, and the holes are closed once, when the list is next read.
template <typename T>
class EnabledList {
public:
    void Add(T& item) {
        auto [it, fresh] = _index.try_emplace(&item, _items.size());
        if (fresh) _items.push_back(&item);
    }
    void Remove(T& item) {
        auto it = _index.find(&item);
        if (it == _index.end()) return;
        _items[it->second] = nullptr;
        _index.erase(it);
        ++_holes;
    }
    const std::vector<T*>& Items() const {
        if (_holes > 0) Compact();
        return _items;
    }

private:
    void Compact() const {
        size_t kept = 0;
        for (T* item : _items)
            if (item) {
                _index[item] = kept;
                _items[kept++] = item;
            }
        _items.resize(kept);
        _holes = 0;
    }
    mutable std::vector<T*> _items;
    mutable std::unordered_map<const T*, size_t> _index;
    mutable size_t _holes = 0;
};

class RenderRegistry : public SceneSystem {
public:
    using SceneSystem::SceneSystem;

    color ambientLight{0.45f, 0.45f, 0.5f, 1.0f};

    // Active and enabled, in the order they were enabled.
    const std::vector<Renderer*>& renderers() const { return _renderers.Items(); }
    const std::vector<Light*>& lights() const { return _lights.Items(); }

    void Add(Renderer& r) { _renderers.Add(r); }
    void Remove(Renderer& r) { _renderers.Remove(r); }
    void Add(Light& l) { _lights.Add(l); }
    void Remove(Light& l) { _lights.Remove(l); }

private:
    EnabledList<Renderer> _renderers;
    EnabledList<Light> _lights;
};

}  // namespace eng
