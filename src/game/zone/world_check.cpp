/*
 * Turns a scene's designer data into a list of plain problem lines. Checks on the links of bosses
 * and barriers run first; then a navigation mesh is built on the spot and a path is sought to each
 * goal from the first base-camp spot, or from the arrival point of the cave the goal is in. What
 * the walk rests on (a surface, a mesh that builds, a start spot) ends the check early when it is
 * absent, with the lines found so far. A goal that fails only adds its line, so one broken join
 * also yields a line for goals beyond it.
 */
#include "game/zone/world_check.h"

#include <optional>

#include <fmt/format.h>

#include "game/boss/boss_monster.h"
#include "game/spawn/monster_spawn_point.h"
#include "game/zone/base_camp.h"
#include "game/zone/cave.h"
#include "game/zone/unlock_zone_condition.h"
#include "game/zone/world_manager.h"
#include "nav/nav_mesh_surface.h"
#include "nav/nav_world.h"
#include "scene/game_object.h"
#include "scene/scene.h"
#include "scene/transform.h"

namespace menagerie {

namespace {

constexpr float kOnGround = 1.0f;     // how far a placed object may stand from the walkable ground [wu]
constexpr float kBarrierSide = 2.0f;  // where a player stands on either side of a barrier [wu]
constexpr float kReached = 0.75f;     // a path ending this close to its goal reaches it [wu]

// Built from the leaf upwards, each parent's name put in front: C under B under A gives "/A/B/C",
// and an object without a parent just "/C".
std::string PathOf(const eng::GameObject& g) {
    std::string path = g.name();
    for (const eng::Transform* t = g.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return "/" + path;
}

// Holds references only, so the mesh and the problem list must outlive it; CheckWorld declares
// both before it.
class Walker {
public:
    Walker(const eng::NavWorld& nav, std::vector<std::string>& problems) : _nav(nav), _problems(problems) {}

    // From `from` to `to`; `what` names the goal in the problem line.
    void Reach(const eng::vec3& from, const eng::vec3& to, const std::string& what) {
        // The path is sought to the snapped point, not to the object's own position, so a small
        // gap between object and ground does not count against the goal.
        const eng::NavHit at = _nav.SamplePosition(to, kOnGround);
        if (!at.found) {
            _problems.push_back(fmt::format("{} does not stand on walkable ground", what));
            return;
        }
        const eng::NavPath path = _nav.FindPath(from, at.position);
        // A partial path passes if its last corner lies within kReached of the snapped goal: 0.5
        // short is reached, 1.0 short is not. The test for no corners comes first because back()
        // on an empty vector is undefined.
        const bool reached = path.status == eng::NavPathStatus::Complete ||
                             (path.status == eng::NavPathStatus::Partial && !path.corners.empty() &&
                              glm::distance(path.corners.back(), at.position) <= kReached);
        if (!reached) _problems.push_back(fmt::format("{} cannot be reached on foot", what));
    }

private:
    const eng::NavWorld& _nav;
    std::vector<std::string>& _problems;
};

}  // namespace

std::vector<std::string> CheckWorld(const WorldManager& manager) {
    std::vector<std::string> problems;
    const eng::GameObject& root = manager.gameObject();
    eng::Scene& scene = const_cast<eng::GameObject&>(root).scene();

    // A zone's boss is removed with its barrier; any other boss needs its own id to stay beaten.
    for (BossMonster* boss : scene.FindObjectsOfType<BossMonster>(true))
        if (!boss->GetComponentInParent<WorldZone>(true) && boss->bossID.empty())
            problems.push_back(fmt::format("boss {} stands in no zone and has no bossID", PathOf(boss->gameObject())));
    for (UnlockZoneCondition* barrier : root.GetComponentsInChildren<UnlockZoneCondition>(true))
        if (!barrier->boss.get())
            problems.push_back(fmt::format("barrier {} has no boss to open it", PathOf(barrier->gameObject())));

    // A scene with no zones (a test stage) has no world to walk through.
    if (root.GetComponentsInChildren<WorldZone>(true).empty()) return problems;
    // Looked for upwards first; a surface below the manager counts only if that search finds none.
    eng::NavMeshSurface* surface = root.GetComponentInParent<eng::NavMeshSurface>(true);
    if (!surface) surface = root.GetComponentInChildren<eng::NavMeshSurface>(true);
    if (!surface) {
        problems.push_back("the world has no NavMeshSurface: nothing can be walked to");
        return problems;
    }
    // Barriers are obstacles, not baked: this mesh is the world with every barrier open.
    eng::NavWorld nav;
    // Built into a local NavWorld, so the mesh is gone when the check returns.
    const eng::NavBuildResult built = nav.Build(surface->Gather(), surface->buildSettings);
    if (!built.ok) {
        problems.push_back("the world's navigation mesh does not build (no walkable ground?)");
        return problems;
    }

    // The first flagged spot found wins; a second one with the flag is walked to below like an
    // ordinary spot.
    const GridSpot* start = nullptr;
    for (GridSpot* spot : root.GetComponentsInChildren<GridSpot>(true))
        if (spot->isFirstSpotOfTheGame && !start) start = spot;
    if (!start) {
        problems.push_back("no base-camp spot is the first spot of the game: nothing to walk from");
        return problems;
    }
    // A start off the ground does not end the check, so failures listed after this line may stem
    // from it.
    const eng::vec3 from = start->transform().position();
    if (!nav.SamplePosition(from, kOnGround).found)
        problems.push_back(fmt::format("first spot {} does not stand on walkable ground", PathOf(start->gameObject())));
    Walker walk(nav, problems);

    // Inside a cave a player starts where its door puts them.
    auto startOf = [&](const eng::GameObject& g) -> std::optional<eng::vec3> {
        // Gives the first spot outside a cave, the exit's tpTarget inside one, and nullopt when
        // the exit or its target is not set.
        const Cave* cave = g.GetComponentInParent<Cave>(true);
        if (!cave) return from;
        const CaveEntrance* exit = cave->exit.get();
        const eng::GameObject* arrival = exit ? exit->tpTarget.get() : nullptr;
        if (!arrival) return std::nullopt;
        return arrival->transform().position();
    };
    auto reach = [&](const eng::GameObject& g, const std::string& what) {
        const std::optional<eng::vec3> begin = startOf(g);
        if (!begin) {
            problems.push_back(fmt::format("{} is in a cave that has no way in", what));
            return;
        }
        walk.Reach(*begin, g.transform().position(), what);
    };

    for (MonsterSpawnPoint* point : root.GetComponentsInChildren<MonsterSpawnPoint>(true))
        reach(point->gameObject(), fmt::format("spawn point {}", PathOf(point->gameObject())));
    for (GridSpot* spot : root.GetComponentsInChildren<GridSpot>(true))
        if (spot != start) reach(spot->gameObject(), fmt::format("spot {}", PathOf(spot->gameObject())));
    for (BossMonster* boss : root.GetComponentsInChildren<BossMonster>(true))
        reach(boss->gameObject(), fmt::format("boss {}", PathOf(boss->gameObject())));
    // Walked from the first spot directly: through reach, a door placed under its own Cave would
    // be measured from the cave's inside.
    for (Cave* cave : root.GetComponentsInChildren<Cave>(true))
        if (const CaveEntrance* door = cave->entrance.get())
            walk.Reach(from, door->transform().position(), fmt::format("cave door {}", PathOf(door->gameObject())));
    for (UnlockZoneCondition* barrier : root.GetComponentsInChildren<UnlockZoneCondition>(true)) {
        const eng::Transform& t = barrier->transform();
        const std::string name = PathOf(barrier->gameObject());
        // The two points lie along the barrier's forward axis: standing at z = 10 and facing +z,
        // it is tested at z = 8 and z = 12. Near and far are named rightly only if forward points
        // into the zone being closed.
        walk.Reach(from, t.position() - t.forward() * kBarrierSide, fmt::format("barrier {} (its near side)", name));
        walk.Reach(from, t.position() + t.forward() * kBarrierSide,
                   fmt::format("barrier {} (its far side: the zones' ground does not join through it)", name));
    }
    return problems;
}

}  // namespace menagerie
