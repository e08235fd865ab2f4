#include <benchmark/benchmark.h>

#include <string>

#include "core/screen.h"
#include "core/time.h"
#include "scene/scene.h"
#include "ui/canvas.h"
#include "ui/image.h"
#include "ui/rect_transform.h"
#include "ui/ui_system.h"

namespace {

// A menu-like tree: panels of ten widgets each, spread over the screen. The first widget drawn
// sits under the probe point, so a ray cast looks at nearly every widget before it finds it.
struct Menu {
    eng::Scene scene{"Bench"};
    explicit Menu(int widgets) {
        eng::Time::Reset();
        eng::Screen::width = 540;
        eng::Screen::height = 960;
        eng::GameObject& root = scene.CreateObject("Canvas");
        root.AddComponent<eng::Canvas>();
        eng::Transform* panel = nullptr;
        for (int i = 0; i < widgets; ++i) {
            if (i % 10 == 0) {
                eng::GameObject& p = scene.CreateObject("Panel" + std::to_string(i / 10), &root.transform());
                auto& rt = p.AddComponent<eng::RectTransform>();
                rt.Stretch();
                panel = &p.transform();
            }
            eng::GameObject& g = scene.CreateObject("W" + std::to_string(i), panel);
            auto& rt = g.AddComponent<eng::RectTransform>();
            rt.anchorMin = rt.anchorMax = rt.pivot = eng::vec2(0.0f);
            rt.anchoredPosition = i == 0 ? eng::vec2(10, 10) : eng::vec2(100 + (i * 37) % 400, 100 + (i * 53) % 800);
            rt.sizeDelta = {40, 40};
            g.AddComponent<eng::Image>();
        }
    }
    eng::UISystem& ui() { return scene.GetSystem<eng::UISystem>(); }
};

}  // namespace

// The widget under a point among N widgets, with the frame's tree already gathered.
static void BM_UIRaycast(benchmark::State& state) {
    Menu menu(static_cast<int>(state.range(0)));
    eng::UIRaycastHit hit;
    menu.ui().Raycast({20, 20}, hit);
    for (auto _ : state) {
        const bool found = menu.ui().Raycast({20, 20}, hit);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_UIRaycast)->Arg(500)->Unit(benchmark::kMicrosecond);

// Gathering the tree again (once per frame, or after widgets are enabled) and laying it out.
static void BM_UILayoutRebuild(benchmark::State& state) {
    Menu menu(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        menu.ui().MarkStructureDirty();
        benchmark::DoNotOptimize(menu.ui().Layout().data());
    }
}
BENCHMARK(BM_UILayoutRebuild)->Arg(500)->Unit(benchmark::kMicrosecond);
