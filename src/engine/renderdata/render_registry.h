// The scene's list of live visuals and lights, kept by the components themselves, so the window
// walks what is drawn instead of every component of the scene.
#pragma once
#include <vector>

#include "core/math.h"
#include "scene/scene.h"

namespace eng {

class Renderer;
class Light;

class RenderRegistry : public SceneSystem {
public:
    using SceneSystem::SceneSystem;

    color ambientLight{0.45f, 0.45f, 0.5f, 1.0f};

    // Active and enabled, in the order they were enabled.
    const std::vector<Renderer*>& renderers() const { return _renderers; }
    const std::vector<Light*>& lights() const { return _lights; }

    void Add(Renderer& r) { _renderers.push_back(&r); }
    void Remove(Renderer& r) { std::erase(_renderers, &r); }
    void Add(Light& l) { _lights.push_back(&l); }
    void Remove(Light& l) { std::erase(_lights, &l); }

private:
    std::vector<Renderer*> _renderers;
    std::vector<Light*> _lights;
};

}  // namespace eng
