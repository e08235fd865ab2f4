// A frame of animators: monsters walking and attacking, the avatar's damped locomotion floats.
#include <benchmark/benchmark.h>

#include <string>

#include "anim/animator.h"
#include "core/log.h"
#include "core/time.h"
#include "scene/scene.h"

namespace {

using namespace eng;

struct HitCounter : Component {
    int hits = 0;
    bool OnAnimationEvent(std::string_view handler) override { return handler == "HitTarget" && ++hits > 0; }
};

void BM_AnimatorFrame(benchmark::State& state) {
    Scene scene("Bench");
    std::string path = MENAGERIE_ASSETS_DIR;
    path.append("/anim/monster.controller.json");
    const auto controller = AnimatorController::LoadFile(path);
    std::vector<Animator*> animators;
    for (int i = 0; i < state.range(0); ++i) {
        GameObject& g = scene.CreateObject("Monster");
        g.AddComponent<HitCounter>();
        auto& a = g.AddComponent<Animator>();
        a.controller = controller;
        animators.push_back(&a);
    }
    const int walk = Animator::StringToHash("walk");
    const int attack = Animator::StringToHash("attack");
    AnimatorSystem& system = AnimatorSystem::Of(scene);
    Time::deltaTime = 1.0f / 60.0f;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (size_t i = 0; i < animators.size(); ++i) {
            animators[i]->SetBool(walk, ((frame + i) / 90) % 2 == 0);
            if ((frame + i) % 45 == 0) animators[i]->SetTrigger(attack);
        }
        system.Update();
    }
}
BENCHMARK(BM_AnimatorFrame)->Arg(300)->Unit(benchmark::kMicrosecond);

// Game code that keeps asking for what is not there: a parameter the controller lacks, one of
// another type, an animator with no controller. Each is logged once; the calls after that must
// cost next to nothing.
void BM_AnimatorRepeatedMisuse(benchmark::State& state) {
    Scene scene("Bench");
    std::string path = MENAGERIE_ASSETS_DIR;
    path.append("/anim/monster.controller.json");
    const auto controller = AnimatorController::LoadFile(path);
    std::vector<Animator*> animators;
    for (int i = 0; i < state.range(0); ++i) {
        GameObject& g = scene.CreateObject("Monster");
        auto& a = g.AddComponent<Animator>();
        if (i % 3 != 0) a.controller = controller;
        animators.push_back(&a);
    }
    const LogCapture quiet;  // the first warnings are not what is measured
    for (auto _ : state)
        for (Animator* a : animators) {
            a->SetFloat("SpeedX", 1.0f);
            a->SetTrigger("walk");
            benchmark::DoNotOptimize(a->GetBool("walk"));
        }
}
BENCHMARK(BM_AnimatorRepeatedMisuse)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
