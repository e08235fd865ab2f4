// One frame of a fight at its busiest: the avatar walks with a team of twelve through a pack of
// wild monsters that chase it, dash and hop at it, while a hundred shots fly (the game's own
// templates: navigation, physics, animators, skills, shots, their effects).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/assets_tool.h"
#include "assets/resources.h"
#include "assets/type_registry.h"
#include "core/log.h"
#include "core/random.h"
#include "core/time.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"
#include "game/merge/merge_family.h"
#include "game/world/monster_behaviour.h"
#include "game/world/monster_bullet.h"
#include "game/world/player.h"
#include "game/world/player_movement.h"
#include "game_assets.h"
#include "nav/nav_mesh_agent.h"
#include "nav/nav_system.h"
#include "physics/collider.h"
#include "physics/layers.h"
#include "physics/rigidbody.h"
#include "prefs/pref_store.h"
#include "scene/scene.h"
#include "scene/transform.h"
#include "ui/joystick.h"

namespace {

using namespace menagerie;

// Names double as folder and template names in the paths below. Both loops pick with i % 7, so
// that number has to follow the length of this list.
constexpr const char* kFamilies[] = {"MonsterPompom",  "MonsterFennominion", "MonsterRacoonter", "MonsterDevilain",
                                     "MonsterPelimbo", "MonsterKitteno",     "MonsterLileaf"};
constexpr int kShotsInFlight = 100;
constexpr float kDt = 1.0f / 60.0f;
// The avatar walks at 5 m/s on a circle of 3 m round (0, 0, 3).
constexpr float kCircle = 3.0f;
// Angular rate is speed over radius: 5 / 3 is about 1.67 radians a second, so a lap takes about
// 3.8 s or 226 frames.
constexpr float kTurnRate = 5.0f / kCircle;

// Sets up the fight in an inner block, warms it up for 180 steps, then times further steps of the
// same kind. A step turns the joystick, refills the air with shots and runs one frame. The
// counters tell whether the fight was really going on while it was timed: who had a target, how
// many shots flew and how much damage the pack took.
void BM_CombatFrame(benchmark::State& state) {
    // Declared outside the inner block so that the database and the in-memory save outlive the
    // scene and the app that use them.
    bench::GameAssets assets(5);
    eng::AssetDatabase& db = assets.db;
    {
        eng::Scene scene{"Bench"};
        eng::App app{scene};
        eng::NavMeshGeometry ground;
        ground.AddQuad({-60, 0, -60}, {60, 0, -60}, {60, 0, 60}, {-60, 0, 60});
        scene.GetSystem<eng::NavSystem>().BuildNavMesh(ground, {});

        Player* player = nullptr;
        eng::Joystick* stick = nullptr;
        std::vector<MonsterBehaviour*> allies, wild;
        // The argument counts both sides: 60 means 12 allies and 48 wild monsters. It must be
        // above 12, because targets are picked modulo the size of the pack.
        const int wildCount = static_cast<int>(state.range(0)) - 12;
        {
            eng::Scene::LoadBatch batch(scene);
            scene.CreateObject("Managers").AddComponent<DataManager>();
            db.LoadTemplate<eng::GameObject>("prefabs/monster/ManagerMonsterRank")->Instantiate(scene, nullptr);
            eng::GameObject& g = scene.CreateObject("Game");
            auto& game = g.AddComponent<Game>();
            stick = &scene.CreateObject("Joystick", &g.transform()).AddComponent<eng::Joystick>();
            game.joystick.Reset(&stick->gameObject());
            eng::GameObject& floor = scene.CreateObject("Ground");
            // The collider's top face lies at y = 0 and spans 120 by 120, the same area as the
            // navigation quad, so walking and physics agree on the ground.
            floor.transform().SetPosition({0, -0.5f, 0});
            floor.layer = eng::PhysicsLayers::NameToLayer("Ground");
            floor.AddComponent<eng::BoxCollider>().size = {120, 1, 120};
            eng::GameObject& a =
                *db.LoadTemplate<eng::GameObject>("prefabs/player/Player")->Instantiate(scene, nullptr);
            player = a.GetComponent<Player>();
            player->maxHealth = 1e9f;
            for (int i = 0; i < 12; ++i) {
                // Mixes families and tiers: i = 8 gives
                // prefabs/monster/grid/MonsterFennominion/T2.
                const std::string path =
                    std::string("prefabs/monster/grid/") + kFamilies[i % 7] + "/T" + std::to_string(i % 3);
                eng::GameObject* m = db.LoadTemplate<eng::GameObject>(path)->Instantiate(scene, nullptr);
                m->transform().SetPosition({0, 0, -1.0f - static_cast<float>(i)});
                allies.push_back(m->GetComponent<MonsterBehaviour>());
            }
            // The pack stands in rings round the avatar's small circle: nearly all see it at once.
            for (int i = 0; i < wildCount; ++i) {
                // Angles are spread evenly while the radius cycles through 2, 3.5, 5 and 6.5. With
                // 48 monsters, i = 5 stands at 0.65 radians and radius 3.5, about (2.8, 0, 5.1).
                const float angle = 6.2832f * static_cast<float>(i) / static_cast<float>(wildCount);
                const float radius = 2.0f + 1.5f * static_cast<float>(i % 4);
                eng::GameObject* m =
                    db.LoadTemplate<eng::GameObject>(std::string("prefabs/monster/wild/") + kFamilies[i % 7])
                        ->Instantiate(scene, {radius * std::cos(angle), 0, kCircle + radius * std::sin(angle)},
                                      eng::quat(1, 0, 0, 0), nullptr);
                wild.push_back(m->GetComponent<MonsterBehaviour>());
            }
        }
        for (MonsterBehaviour* m : wild) {
            // They take hits all along without being stunned, so the fight goes on (a health
            // that float still counts hits of 1 in).
            m->maxHealth = 1e5f;
            m->FullHeal();
        }
        app.Frame(kDt);
        stick->gameObject().SetActive(true);
        player->index = player->spaceBetweenMonster;
        for (MonsterBehaviour* m : allies) {
            // Allies only have to survive, so they can have far more health than the pack. Near
            // 1e9 neighbouring floats are 64 apart and a hit of 1 would vanish; near 1e5 they are
            // under 0.01 apart, which the damage counter relies on.
            m->maxHealth = 1e9f;
            m->FullHeal();
            player->AddMonsterToFollowPlayer(m);
        }
        // Long, slow shots that pass through what they meet, so a hundred stay in the air.
        const auto shot = db.LoadTemplate<MonsterBulletBase>("prefabs/monster/bullets/MonsterPompom");
        // Only shots owned by allies count towards the hundred; those of the wild monsters come on
        // top. With 93 flying, i runs from 93 to 99 and seven are launched.
        const auto topUp = [&](int frame) {
            int flying = 0;
            for (MonsterBulletBase* b : scene.ObjectsOfType<MonsterBulletBase>()) flying += b->ownerIsAlly();
            for (int i = flying; i < kShotsInFlight; ++i) {
                MonsterBehaviour* caster = allies[static_cast<size_t>(i + frame) % allies.size()];
                // The factor 7 shares no divisor with a pack of 48, so successive shots go to
                // different targets, and adding the frame shifts the pairs over time. On frame 10,
                // shot 95 goes from ally 105 % 12 = 9 to wild monster 675 % 48 = 3.
                MonsterBehaviour* at = wild[static_cast<size_t>(i * 7 + frame) % wild.size()];
                const eng::vec3 from = caster->transform().position() + eng::vec3(0, 0.4f, 0);
                MonsterBulletBase* b =
                    shot.Instantiate(scene, from, eng::quat(1, 0, 0, 0), &OVBehaviour::GAME->transform());
                // The template's values are overridden on this one shot, before ShootBullet sends
                // it off. At speed 4 a range of 30 lasts 7.5 s, or 450 frames, so few need
                // replacing each frame.
                b->range = 30.0f;
                b->moveSpeed = 4.0f;
                b->destroyAfterImpact = false;
                b->ShootBullet(caster, at->transform().position());
            }
            return flying;
        };
        int frame = 0;
        // The stick and the shots are set before the frame runs, so that frame already acts on
        // them. The stick keeps length 1 and only its direction turns, starting along +x; from the
        // origin at constant speed that traces the circle round (0, 0, 3).
        const auto step = [&] {
            const float turn = kTurnRate * static_cast<float>(++frame) * kDt;
            stick->SetAxes(std::cos(turn), std::sin(turn));
            topUp(frame);
            app.Frame(kDt);
        };
        for (int i = 0; i < 180; ++i) step();  // paths planned, the team in line, shots everywhere

        int samples = 0;
        double shooting = 0, chasing = 0, flying = 0, hurt = 0;
        // Sums the health the pack is missing. It is a running total, so the value taken after the
        // warm-up is subtracted at the end to leave only the damage of the timed steps.
        const auto damage = [&] {
            double sum = 0;
            for (MonsterBehaviour* m : wild) sum += m->maxHealth - m->currentHealthPoint();
            return sum;
        };
        const double hurtBefore = damage();
        for (auto _ : state) {
            step();
            // Sampling happens inside the timed loop, so it is limited to one step in thirty to
            // keep its share small.
            if (frame % 30 == 0) {
                ++samples;
                for (MonsterBehaviour* m : allies) shooting += m->currentTarget() != nullptr;
                for (MonsterBehaviour* m : wild) chasing += m->currentTarget() != nullptr;
                flying += static_cast<double>(scene.ObjectsOfType<MonsterBulletBase>().size());
            }
        }
        // The warm-up ends on frame 180 and the first sample falls on frame 210, so a run of fewer
        // than 30 iterations has none and must not divide by zero.
        if (samples) {
            state.counters["alliesShooting"] = shooting / samples;
            state.counters["wildChasing"] = chasing / samples;
            state.counters["shots"] = flying / samples;
        }
        hurt = damage() - hurtBefore;
        state.counters["damagePerFrame"] = hurt / static_cast<double>(state.iterations());
    }
    // Comes after the inner block has destroyed the app and the scene, so nothing in them is still
    // using the catalogue when it is dropped.
    SO_MergeDatas::SetInstance(nullptr);
    eng::Log::SetMinimumLevel(eng::LogLevel::Info);
}
BENCHMARK(BM_CombatFrame)->Arg(60)->Unit(benchmark::kMicrosecond);

}  // namespace
