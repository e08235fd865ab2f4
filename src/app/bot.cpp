#include "bot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "camera/camera.h"
#include "core/log.h"
#include "core/time.h"
#include "game/boss/boss_monster.h"
#include "game/core/ov_behaviour.h"
#include "game/merge/merge_query.h"
#include "game/monster/entity_damageable.h"
#include "game/services/ads_manager.h"
#include "game/services/ov_manager.h"
#include "game/spawn/monster_spawn_point.h"
#include "game/world/monster_behaviour.h"
#include "game/world/player.h"
#include "game/world/return_to_grid_trigger.h"
#include "input/input_source.h"
#include "nav/nav_system.h"
#include "scene/game_object.h"
#include "scene/scene.h"
#include "scene/transform.h"
#include "session.h"
#include "snapshot.h"

namespace menagerie {

namespace {

using eng::vec2;
using eng::vec3;
using Json = nlohmann::ordered_json;

constexpr double kDefaultBudget = 600.0;   // [Units: s] game time, without --seconds
constexpr float kArrive = 0.6f;            // [Units: m] close enough to a path corner
constexpr float kFightRange = 3.5f;        // [Units: m] the team fights what the avatar stands near
constexpr double kRepath = 0.5;            // [Units: s] a path is asked again this often
constexpr double kMaxExploration = 120.0;  // [Units: s] then the bot goes back to merge
constexpr double kGridSettle = 1.0;        // [Units: s] the camera reaches the grid before a drag

double Round3(double v) { return std::round(v * 1000.0) / 1000.0 + 0.0; }

bool IsMonsterFamily(MergeFamily f) { return ToString(f).rfind("Monster", 0) == 0; }

float FlatDistance(const vec3& a, const vec3& b) { return glm::length(vec2(a.x - b.x, a.z - b.z)); }

}  // namespace

struct Bot::State {
    enum class Mode { Grid, Explore, Return };

    Session& session;
    BotOptions o;
    Mode mode = Mode::Grid;
    double modeSince = 0.0;

    // Walking.
    std::vector<vec3> path;
    size_t corner = 0;
    vec3 pathGoal{std::numeric_limits<float>::max()};
    double pathAt = -1.0;
    vec2 held{0.0f};  // the joystick as the bot holds it
    vec3 stuckFrom{0.0f};
    double stuckCheckAt = 0.0;
    int stuckCount = 0;

    // Merging: the drag in flight, and pairs that did not merge (a top tier, a rule).
    struct PendingMerge {
        std::string grid;
        eng::ivec2 cell;
        MergeFamily family;
        int tier;
    };
    std::optional<PendingMerge> pendingMerge;
    std::set<std::tuple<std::string, int, int>> refused;  // grid, family, tier
    int gridMoves = 0;                                    // this visit, so a visit ends

    // Milestones.
    std::vector<eng::Ref<MonsterBehaviour>> stunned;  // capturable on the last frame
    std::vector<std::string> bossesBeaten;
    eng::ScopedConnection deaths;

    State(Session& s, BotOptions options) : session(s), o(options) {
        if (o.maxGameSeconds <= 0) o.maxGameSeconds = kDefaultBudget;
        deaths = EntityDamageable::onAnyEntityDeath.Connect([this](EntityDamageable* e) {
            if (auto* boss = dynamic_cast<BossMonster*>(e)) Milestone("boss", {{"path", boss->gameObject().Path()}});
        });
    }

    eng::Scene& scene() { return session.scene(); }
    double now() const { return eng::Time::time; }

    void Milestone(const char* what, Json details = Json::object()) {
        if (!o.report) return;
        Json j;
        j["milestone"] = what;
        j["time"] = Round3(eng::Time::time);
        j["frame"] = eng::Time::frameCount;
        for (auto& [k, v] : details.items()) j[k] = v;
        const std::string line = j.dump();
        std::fwrite(line.data(), 1, line.size(), o.out);
        std::fputc('\n', o.out);
        std::fflush(o.out);
    }

    static const char* Name(Mode m) { return m == Mode::Grid ? "grid" : m == Mode::Explore ? "explore" : "return"; }

    void SetMode(Mode m) {
        if (m == mode) return;
        eng::Log::Infof("Bot : {} -> {} at {:.1f} s", Name(mode), Name(m), now());
        mode = m;
        modeSince = now();
        path.clear();
        pathAt = -1.0;
        gridMoves = 0;
        adWatched = false;
        refused.clear();
        Hold({0.0f, 0.0f});
    }

    void Hold(vec2 axes) {
        if (axes == held) return;
        held = axes;
        session.scriptInput().Joystick(axes.x, axes.y);
    }

    // The joystick steers relative to the camera, as the avatar's movement reads it.
    void Steer(const vec3& from, const vec3& to) {
        vec3 d = to - from;
        d.y = 0.0f;
        if (glm::length(d) < 1e-3f) {
            Hold({0.0f, 0.0f});
            return;
        }
        d = glm::normalize(d);
        vec3 forward(0.0f, 0.0f, 1.0f), right(1.0f, 0.0f, 0.0f);
        if (eng::Camera* cam = eng::Camera::main()) {
            const eng::Transform& t = cam->transform();
            right = t.TransformDirection({1.0f, 0.0f, 0.0f});
            forward = t.TransformDirection({0.0f, 0.0f, 1.0f});
            right.y = forward.y = 0.0f;
            if (glm::length(right) > 1e-3f) right = glm::normalize(right);
            if (glm::length(forward) > 1e-3f) forward = glm::normalize(forward);
        }
        vec2 axes(glm::dot(d, right), glm::dot(d, forward));
        if (glm::length(axes) > 1e-3f) axes = glm::normalize(axes);
        // Whole hundredths: the same decisions read the same in a report.
        Hold({std::round(axes.x * 100.0f) / 100.0f, std::round(axes.y * 100.0f) / 100.0f});
    }

    // Walks toward `goal` along the navigation mesh; true once within `range`.
    bool WalkTo(const vec3& goal, float range) {
        Player* player = OVBehaviour::PLAYER;
        const vec3 at = player->transform().position();
        if (FlatDistance(at, goal) <= range) {
            Hold({0.0f, 0.0f});
            return true;
        }
        if (pathAt < 0 || now() - pathAt > kRepath || FlatDistance(goal, pathGoal) > 1.0f) {
            path.clear();
            corner = 0;
            if (auto* nav = scene().FindSystem<eng::NavSystem>(); nav && nav->world().HasMesh()) {
                eng::NavPath p = nav->world().FindPath(at, goal);
                if (p.status != eng::NavPathStatus::Invalid) path = std::move(p.corners);
            }
            pathAt = now();
            pathGoal = goal;
        }
        while (corner < path.size() && FlatDistance(at, path[corner]) < kArrive) ++corner;
        Steer(at, corner < path.size() ? path[corner] : goal);
        CheckStuck(at);
        return false;
    }

    // A bot pressing against a wall for seconds gives up on its target.
    void CheckStuck(const vec3& at) {
        if (now() < stuckCheckAt) return;
        if (stuckCheckAt > 0 && FlatDistance(at, stuckFrom) < 0.3f && held != vec2(0.0f)) {
            ++stuckCount;
            eng::Log::Warningf("Bot : stuck at ({:.1f}, {:.1f}) on the way to ({:.1f}, {:.1f}); going back to the grid",
                               at.x, at.z, pathGoal.x, pathGoal.z);
            SetMode(Mode::Return);
        }
        stuckFrom = at;
        stuckCheckAt = now() + 2.0;
    }

    void Observe() {
        for (const eng::Ref<MonsterBehaviour>& m : stunned)
            if (m && m->state() == MonsterState::Ally)
                Milestone("capture", {{"family", ToString(m->family)}, {"tier", m->familyTier}});
        stunned.clear();
        for (MonsterBehaviour* m : scene().ObjectsOfType<MonsterBehaviour>())
            if (m->state() == MonsterState::Capturable) stunned.emplace_back(m);
        if (pendingMerge && session.scriptInput().idle()) {
            for (const GridState& g : QueryGrids(scene()))
                if (g.name == pendingMerge->grid)
                    for (const GridCellState& c : g.cells)
                        if (c.x == pendingMerge->cell.x && c.y == pendingMerge->cell.y) {
                            if (!c.empty && c.tier > pendingMerge->tier)
                                Milestone("merge",
                                          {{"grid", g.name}, {"family", ToString(c.family)}, {"tier", c.tier}});
                            else
                                refused.insert({g.name, int(pendingMerge->family), pendingMerge->tier});
                        }
            pendingMerge.reset();
        }
    }

    // One drag on the grids: two equal objects merged, or a monster from the inventory to a free
    // team cell. False when there is nothing worth doing.
    bool GridMove() {
        const std::vector<GridState> grids = QueryGrids(scene());
        for (const GridState& g : grids) {
            if (g.name != "team" && g.name != "inventory") continue;
            std::map<std::pair<int, int>, const GridCellState*> seen;
            for (const GridCellState& c : g.cells) {
                if (c.locked || c.empty || c.wrapped) continue;
                if (refused.count({g.name, int(c.family), c.tier})) continue;
                const auto key = std::make_pair(int(c.family), c.tier);
                auto it = seen.find(key);
                if (it == seen.end()) {
                    seen[key] = &c;
                    continue;
                }
                if (Drag(g.name, {it->second->x, it->second->y}, g.name, {c.x, c.y})) {
                    pendingMerge = PendingMerge{g.name, {c.x, c.y}, c.family, c.tier};
                    return true;
                }
            }
        }
        // Monsters waiting in the inventory join the team where there is room.
        const GridState* team = nullptr;
        const GridState* inventory = nullptr;
        for (const GridState& g : grids) {
            if (g.name == "team") team = &g;
            if (g.name == "inventory") inventory = &g;
        }
        if (!team || !inventory) return false;
        const GridCellState* freeCell = nullptr;
        for (const GridCellState& c : team->cells)
            if (!c.locked && c.empty) {
                freeCell = &c;
                break;
            }
        if (!freeCell) return false;
        for (const GridCellState& c : inventory->cells)
            if (!c.locked && !c.empty && !c.wrapped && IsMonsterFamily(c.family))
                return Drag("inventory", {c.x, c.y}, "team", {freeCell->x, freeCell->y});
        return false;
    }

    bool Drag(const std::string& fromGrid, eng::ivec2 from, const std::string& toGrid, eng::ivec2 to) {
        const auto a = LocateCell(scene(), fromGrid, from);
        const auto b = LocateCell(scene(), toGrid, to);
        if (!a || !b || !a->onScreen || !b->onScreen) return false;
        session.scriptInput().Drag(a->point, b->point, 0.4f);
        ++gridMoves;
        return true;
    }

    // The panel over a grid's next locked cell: Keys when the player has enough, else a rewarded
    // ad (one a visit: a person watches one, not ten).
    bool adWatched = false;
    bool Unlock() {
        for (const char* grid : {"/HavenBag/TeamUnlockCanvas", "/HavenBag/InventoryUnlockCanvas"}) {
            const std::string base = grid;
            if (const auto key = LocateObject(scene(), base + "/UnlockKey/Button"); key && key->onScreen) {
                session.scriptInput().Tap(key->point);
                return true;
            }
        }
        if (adWatched) return false;
        if (const auto ad = LocateObject(scene(), "/HavenBag/TeamUnlockCanvas/UnlockAd/Button"); ad && ad->onScreen) {
            session.scriptInput().Tap(ad->point);
            adWatched = true;
            return true;
        }
        return false;
    }

    void GridStep(Player& player) {
        if (now() - modeSince < kGridSettle) return;
        if (Unlock()) return;
        // A visit ends even if a drag keeps failing somewhere.
        if (gridMoves < 40 && GridMove()) return;
        const auto go = LocateObject(scene(), "GoButton");
        if (!go || !go->onScreen) eng::Log::Infof("Bot : no go button to tap at {:.1f} s", now());
        if (go && go->onScreen) {
            session.scriptInput().Tap(go->point);
            modeSince = now();  // one tap, then give the button time to act
        }
        (void)player;
    }

    // A capture needs a free cell in the inventory, whatever room the team has.
    bool RoomToCapture() {
        for (const GridState& g : QueryGrids(scene()))
            if (g.name == "inventory")
                for (const GridCellState& c : g.cells)
                    if (!c.locked && c.empty) return true;
        return false;
    }

    void ExploreStep(Player& player) {
        const vec3 at = player.transform().position();
        const bool hurt = player.GetLifeRatio() < 0.35f;
        const bool room = RoomToCapture();
        if (hurt || !room || now() - modeSince > kMaxExploration) {
            SetMode(Mode::Return);
            return;
        }
        MonsterBehaviour* capturable = nullptr;
        MonsterBehaviour* wild = nullptr;
        float capturableD = std::numeric_limits<float>::max(), wildD = capturableD;
        for (MonsterBehaviour* m : scene().ObjectsOfType<MonsterBehaviour>()) {
            if (!m->gameObject().activeInHierarchy()) continue;
            const float d = FlatDistance(at, m->transform().position());
            if (m->state() == MonsterState::Capturable && d < capturableD) {
                capturable = m;
                capturableD = d;
            } else if (m->state() == MonsterState::Wild && d < wildD) {
                wild = m;
                wildD = d;
            }
        }
        if (capturable) {
            WalkTo(capturable->transform().position(), 0.0f);  // touching it captures it
            return;
        }
        if (wild) {
            WalkTo(wild->transform().position(), kFightRange);
            return;
        }
        // Nothing out: wait where the next wild monster will come.
        MonsterSpawnPoint* spawn = nullptr;
        float spawnD = std::numeric_limits<float>::max();
        for (MonsterSpawnPoint* p : scene().ObjectsOfType<MonsterSpawnPoint>()) {
            const float d = FlatDistance(at, p->transform().position());
            if (p->gameObject().activeInHierarchy() && d < spawnD) {
                spawn = p;
                spawnD = d;
            }
        }
        if (spawn)
            WalkTo(spawn->transform().position(), 2.0f);
        else
            SetMode(Mode::Return);
    }

    // The volume opens the grid to an avatar that comes in from outside and stands still; one
    // that never left it (sent back out empty-handed) steps out first.
    std::optional<vec3> detour;
    double insideSince = -1.0;

    void ReturnStep(Player& player) {
        ReturnToGridTrigger* trigger = ReturnToGridTrigger::Instance;
        if (!trigger) return;
        const vec3 home = trigger->transform().position();
        if (detour) {
            if (WalkTo(*detour, 0.5f)) detour.reset();
            return;
        }
        if (!WalkTo(home, 0.5f)) {
            insideSince = -1.0;
            return;
        }
        if (insideSince < 0) insideSince = now();
        if (now() - insideSince > 4.0) {
            const vec3 at = player.transform().position();
            detour = at + vec3(0.0f, 0.0f, 7.0f);
            insideSince = -1.0;
        }
    }

    // A full-screen ad is watched to its end, as the rewards ask.
    static bool AdOnScreen() {
        AdsManager* ads = OVManager::Instance ? OVManager::Instance->adsManager() : nullptr;
        return ads && (ads->interstitialVisible || ads->rewardedVisible);
    }

    void Step() {
        Observe();
        if (!session.scriptInput().idle()) return;
        if (AdOnScreen()) {
            Hold({0.0f, 0.0f});
            return;
        }
        Player* player = OVBehaviour::PLAYER;
        if (!player) return;
        if (player->isInGrid()) {
            if (mode != Mode::Grid) SetMode(Mode::Grid);
            GridStep(*player);
            return;
        }
        if (mode == Mode::Grid) SetMode(Mode::Explore);
        if (mode == Mode::Explore)
            ExploreStep(*player);
        else
            ReturnStep(*player);
    }
};

Bot::Bot(Session& session, BotOptions options) : _s(std::make_unique<State>(session, options)) {}
Bot::~Bot() = default;

void Bot::Step() { _s->Step(); }

bool Bot::finished() const { return _s->session.quit() || eng::Time::time >= _s->o.maxGameSeconds; }

}  // namespace menagerie
