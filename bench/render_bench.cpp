// Frames of the showcase in a hidden window (a display is needed: run under xvfb-run), and the
// camera rig's per-frame work.
#include <benchmark/benchmark.h>

#include "app/app.h"
#include "camera/camera.h"
#include "camera/camera_brain.h"
#include "camera/camera_noise.h"
#include "camera/framing_transposer.h"
#include "camera/virtual_camera.h"
#include "core/time.h"
#include "platform/window_runner.h"
#include "scene/scene.h"

namespace {

// Extra shapes come from range(0); the frame includes the wait for the (software) GPU.
void BM_WindowShowcaseFrame(benchmark::State& state) {
    std::string error;
    auto frames = eng::OpenShowcaseFrames(540, 960, int(state.range(0)), error);
    if (!frames) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    for (int i = 0; i < 10; ++i) frames->Step(1.0f / 60.0f);  // warm-up: shaders, glyph atlases
    for (auto _ : state) frames->Step(1.0f / 60.0f);
    state.counters["drawCalls"] = frames->drawCalls();
}
BENCHMARK(BM_WindowShowcaseFrame)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);

// Four virtual cameras, one live with a framing body and noise, brain blending between them.
void BM_CameraBrainUpdate(benchmark::State& state) {
    eng::Time::Reset();
    eng::Scene scene("Bench");
    eng::App app(scene);
    eng::GameObject& cam = scene.CreateObject("Main Camera");
    cam.AddComponent<eng::Camera>();
    auto& brain = cam.AddComponent<eng::CameraBrain>();
    brain.defaultBlend = {eng::CameraBlendDefinition::Style::EaseInOut, 0.5f};
    eng::GameObject& target = scene.CreateObject("Target");
    std::vector<eng::VirtualCamera*> vcams;
    for (int i = 0; i < 4; ++i) {
        eng::GameObject& g = scene.CreateObject("Vcam");
        auto& v = g.AddComponent<eng::VirtualCamera>();
        v.follow = target;
        g.AddComponent<eng::FramingTransposer>();
        g.AddComponent<eng::CameraNoise>().amplitudeGain = 1.0f;
        vcams.push_back(&v);
    }
    int frame = 0;
    for (auto _ : state) {
        target.transform().SetPosition({std::sin(frame * 0.01f) * 5.0f, 0, frame * 0.01f});
        if (frame % 60 == 0) vcams[size_t(frame / 60) % vcams.size()]->Prioritize();
        brain.ManualUpdate(1.0f / 60.0f);
        ++frame;
    }
    benchmark::DoNotOptimize(cam.transform().position());
}
BENCHMARK(BM_CameraBrainUpdate);

}  // namespace
