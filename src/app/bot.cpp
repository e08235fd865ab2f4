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
#include "game/core/game.h"
#include "game/core/ov_behaviour.h"
#include "game/merge/merge_family.h"
#include "game/merge/merge_query.h"
#include "game/monster/entity_damageable.h"
#include "game/resource/drop_base.h"
#include "game/resource/resource_zone.h"
#include "game/services/ads_manager.h"
#include "game/services/local_mediation.h"
#include "game/services/ov_manager.h"
#include "game/spawn/monster_spawn_point.h"
#include "game/tutorial/game_tutorial.h"
#include "game/world/monster_behaviour.h"
#include "game/world/player.h"
#include "game/world/return_to_grid_trigger.h"
#include "game/zone/cave.h"
#include "game/zone/unlock_zone_condition.h"
#include "game/zone/world_manager.h"
#include "input/input_source.h"
#include "nav/nav_system.h"
#include "scene/game_object.h"
#include "scene/scene.h"
#include "scene/transform.h"
#include "session.h"
#include "snapshot.h"
#include "ui/joystick.h"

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
constexpr double kMergeSettle = 0.5;       // [Units: s] after a drop, before the bot reads the grids
constexpr int kKeptForDrops = 2;           // inventory cells a capture leaves free
constexpr int kBossStrength = 8;           // team tiers + 1 summed: the bot takes on a boss from there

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
    vec3 lastStuckAt{1e9f};

    // Merging: the drag in flight, and pairs that did not merge (a top tier, a rule).
    struct PendingMerge {
        std::string fromGrid;
        eng::ivec2 fromCell;
        std::string grid;
        eng::ivec2 cell;
        GridCellState dragged, onto;
        double settleAt = -1.0;
    };
    std::optional<PendingMerge> pendingMerge;
    std::set<std::tuple<int, int, int, int>> refused;  // family and tier of each side
    int gridMoves = 0;                                 // this visit, so a visit ends

    // Milestones.
    std::vector<eng::Ref<MonsterBehaviour>> stunned;  // capturable on the last frame
    std::vector<std::string> bossesBeaten;
    eng::ScopedConnection deaths;

    std::vector<eng::ScopedConnection> unlocks;
    ZoneEnum zone = ZoneEnum::NONE;

    State(Session& s, BotOptions options) : session(s), o(options) {
        if (o.maxGameSeconds <= 0) o.maxGameSeconds = kDefaultBudget;
        deaths = EntityDamageable::onAnyEntityDeath.Connect([this](EntityDamageable* e) {
            if (auto* boss = dynamic_cast<BossMonster*>(e)) Milestone("boss", {{"path", boss->gameObject().Path()}});
            if (auto* node = dynamic_cast<ResourceZone*>(e)) Milestone("node", {{"path", node->gameObject().Path()}});
        });
        if (GameTutorial* tutorial = GameTutorial::Instance)
            unlocks.push_back(tutorial->onStepChange.Connect([this, tutorial](TutoSteps_OnBoard step) {
                Milestone("tutorial", {{"step", ToString(step)}, {"completed", tutorial->IsCompleted()}});
            }));
        WatchBarriers();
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
        // A path that ends where the avatar stands leads nowhere: head straight for the goal, so
        // the stuck check sees it and sends the bot round.
        Steer(at, corner < path.size() ? path[corner] : goal);
        if (held == vec2(0.0f)) Steer(at, goal);
        CheckStuck(at);
        return false;
    }

    // Whether the avatar can walk there now (a closed barrier cuts the way).
    bool Reachable(const vec3& from, const vec3& to) {
        auto* nav = scene().FindSystem<eng::NavSystem>();
        if (!nav || !nav->world().HasMesh()) return true;
        const eng::NavPath p = nav->world().FindPath(from, to);
        return p.status == eng::NavPathStatus::Complete ||
               (p.status == eng::NavPathStatus::Partial && !p.corners.empty() &&
                FlatDistance(p.corners.back(), to) < 2.5f);
    }

    // The team's strength as the bot judges it before a boss: the sum of the team's tiers + 1.
    int TeamStrength() {
        int strength = 0;
        for (const GridState& g : QueryGrids(scene()))
            if (g.name == "team")
                for (const GridCellState& c : g.cells)
                    if (!c.empty && IsMonsterFamily(c.family)) strength += c.tier + 1;
        return strength;
    }

    static bool StickLocked() {
        Game* game = OVBehaviour::GAME;
        eng::GameObject* stick = game && game->joystick ? game->joystick.get() : nullptr;
        const eng::Joystick* j = stick ? stick->GetComponent<eng::Joystick>() : nullptr;
        return j && !j->enabled();
    }

    // A bot pressing against a wall for seconds gives up on its target.
    void CheckStuck(const vec3& at) {
        // While the stick is switched off (a boss falling, a barrier opening) the avatar waits, as
        // does a person: that is not being stuck.
        if (StickLocked()) {
            stuckCheckAt = 0.0;
            return;
        }
        if (now() < stuckCheckAt) return;
        if (stuckCheckAt > 0 && FlatDistance(at, stuckFrom) < 0.3f && held != vec2(0.0f)) {
            ++stuckCount;
            // Said once a place: the report is for people.
            if (FlatDistance(at, lastStuckAt) > 1.0f)
                eng::Log::Warningf(
                    "Bot : stuck at ({:.1f}, {:.1f}) on the way to ({:.1f}, {:.1f}); going back to the grid", at.x,
                    at.z, pathGoal.x, pathGoal.z);
            lastStuckAt = at;
            if (mode == Mode::Return) detour = at + vec3(stuckCount % 2 ? 4.0f : -4.0f, 0.0f, -3.0f);
            SetMode(Mode::Return);
        }
        stuckFrom = at;
        stuckCheckAt = now() + 2.0;
    }

    // Barriers of zones switched off are not listed until their zone shows: watched as they come.
    std::vector<eng::Ref<UnlockZoneCondition>> watched;
    std::set<std::string> opened;
    void WatchBarriers() {
        for (UnlockZoneCondition* u : scene().ObjectsOfType<UnlockZoneCondition>()) {
            if (std::any_of(watched.begin(), watched.end(), [u](const auto& w) { return w.get() == u; })) continue;
            watched.emplace_back(u);
            unlocks.push_back(u->onZoneUnlock.Connect([this, key = u->lockedZoneID] {
                if (opened.insert(key).second) Milestone("zoneOpened", {{"zone", key}});
            }));
        }
    }

    void Observe() {
        if (eng::Time::frameCount % 30 == 0) WatchBarriers();
        if (WorldManager* w = WorldManager::Instance; w && w->currentZone() != zone) {
            if (zone != ZoneEnum::NONE) Milestone("zone", {{"zone", ToString(w->currentZone())}});
            zone = w->currentZone();
        }
        for (const eng::Ref<MonsterBehaviour>& m : stunned)
            if (m && m->state() == MonsterState::Ally)
                Milestone("capture", {{"family", ToString(m->family)}, {"tier", m->familyTier}});
        stunned.clear();
        for (MonsterBehaviour* m : scene().ObjectsOfType<MonsterBehaviour>())
            if (m->state() == MonsterState::Capturable) stunned.emplace_back(m);
        if (pendingMerge && session.scriptInput().idle() && pendingMerge->settleAt < 0)
            pendingMerge->settleAt = now() + kMergeSettle;  // the merge plays out after the release
        if (pendingMerge && pendingMerge->settleAt >= 0 && now() >= pendingMerge->settleAt) {
            // A merge empties the dragged object's cell and changes the target's; anything else
            // (a swap, a move, a drop beside) is no merge.
            const PendingMerge& m = *pendingMerge;
            std::optional<GridCellState> from, onto;
            for (const GridState& g : QueryGrids(scene()))
                for (const GridCellState& c : g.cells) {
                    if (g.name == m.fromGrid && c.x == m.fromCell.x && c.y == m.fromCell.y) from = c;
                    if (g.name == m.grid && c.x == m.cell.x && c.y == m.cell.y) onto = c;
                }
            if (from && onto && from->empty && !onto->empty &&
                (onto->tier != m.onto.tier || onto->family != m.onto.family)) {
                Milestone("merge", {{"grid", m.grid}, {"family", ToString(onto->family)}, {"tier", onto->tier}});
            } else {
                eng::Log::Infof("Bot : {} tier {} onto {} tier {} did not merge", ToString(m.dragged.family),
                                m.dragged.tier, ToString(m.onto.family), m.onto.tier);
                refused.insert({int(m.dragged.family), m.dragged.tier, int(m.onto.family), m.onto.tier});
            }
            pendingMerge.reset();
        }
    }

    struct Cell {
        const GridState* grid;
        const GridCellState* cell;
    };

    // Whether dragging `a` onto `b` merges them, by the catalogue's rule (either side's).
    static bool Merges(const GridCellState& a, const GridCellState& b) {
        const SO_MergeDatas* datas = SO_MergeDatas::Instance();
        if (!datas) return a.family == b.family && a.tier == b.tier;
        const SO_MergeFamily* fa = datas->GetFamily(a.family, false);
        const SO_MergeFamily* fb = datas->GetFamily(b.family, false);
        return (fa && fa->CanMergeWith(a.tier, b.family, b.tier)) || (fb && fb->CanMergeWith(b.tier, a.family, a.tier));
    }

    // One drag on the grids: two objects that merge (within a grid or across), a monster from
    // the inventory to a free team cell, or, with the inventory full and nothing to merge, the
    // least useful object into the trash bin. False when there is nothing worth doing.
    bool GridMove() {
        const std::vector<GridState> grids = QueryGrids(scene());
        const GridState* team = nullptr;
        const GridState* inventory = nullptr;
        for (const GridState& g : grids) {
            if (g.name == "team") team = &g;
            if (g.name == "inventory") inventory = &g;
        }
        std::vector<Cell> cells;
        for (const GridState* g : {team, inventory})
            if (g)
                for (const GridCellState& c : g->cells)
                    if (!c.locked && !c.empty && !c.wrapped) cells.push_back({g, &c});
        // Monsters first: they are what fights.
        std::stable_sort(cells.begin(), cells.end(), [](const Cell& x, const Cell& y) {
            return IsMonsterFamily(x.cell->family) > IsMonsterFamily(y.cell->family);
        });
        for (size_t i = 0; i < cells.size(); ++i)
            for (size_t j = 0; j < cells.size(); ++j) {
                if (i == j) continue;
                const GridCellState& a = *cells[i].cell;
                const GridCellState& b = *cells[j].cell;
                if (refused.count({int(a.family), a.tier, int(b.family), b.tier}) ||
                    refused.count({int(b.family), b.tier, int(a.family), a.tier}) || !Merges(a, b))
                    continue;
                // The result lands where it is dropped: on the team when one of them is there.
                const bool intoTeam = cells[j].grid == team || cells[i].grid != team;
                const Cell& from = intoTeam ? cells[i] : cells[j];
                const Cell& onto = intoTeam ? cells[j] : cells[i];
                if (Drag(from.grid->name, {from.cell->x, from.cell->y}, onto.grid->name,
                         {onto.cell->x, onto.cell->y})) {
                    pendingMerge = PendingMerge{from.grid->name, {from.cell->x, from.cell->y},
                                                onto.grid->name, {onto.cell->x, onto.cell->y},
                                                *from.cell,      *onto.cell};
                    return true;
                }
            }
        if (!team || !inventory) return false;
        // Monsters waiting in the inventory join the team where there is room.
        const GridCellState* freeCell = nullptr;
        for (const GridCellState& c : team->cells)
            if (!c.locked && c.empty) {
                freeCell = &c;
                break;
            }
        if (freeCell)
            for (const GridCellState& c : inventory->cells)
                if (!c.locked && !c.empty && !c.wrapped && IsMonsterFamily(c.family))
                    return Drag("inventory", {c.x, c.y}, "team", {freeCell->x, freeCell->y});
        return TrashOne(*inventory);
    }

    // A full inventory with nothing to merge stops every capture: the lowest object that is not
    // a monster goes into the bin (the bin itself refuses the last monster).
    bool TrashOne(const GridState& inventory) {
        const GridCellState* worst = nullptr;
        for (const GridCellState& c : inventory.cells) {
            if (c.locked) continue;
            if (c.empty) return false;  // room left: keep everything
            if (c.wrapped || IsMonsterFamily(c.family)) continue;
            if (!worst || c.tier < worst->tier) worst = &c;
        }
        if (!worst) return false;
        const auto cell = LocateCell(scene(), "inventory", {worst->x, worst->y});
        eng::GameObject* binObject = scene().Find("/HavenBag/TrashBin");
        if (!binObject || !binObject->activeInHierarchy()) return false;  // not offered yet
        const auto bin = LocateObject(scene(), "/HavenBag/TrashBin");
        if (!cell || !bin || !cell->onScreen || !bin->onScreen) return false;
        eng::Log::Infof("Bot : the inventory is full with nothing to merge; {} tier {} goes to the bin",
                        ToString(worst->family), worst->tier);
        session.scriptInput().Drag(cell->point, bin->point, 0.5f);
        ++gridMoves;
        return true;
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
        if (pendingMerge) return;
        if (gridMoves < 40 && GridMove()) return;
        const auto go = LocateObject(scene(), "GoButton");
        if (!go || !go->onScreen) eng::Log::Infof("Bot : no go button to tap at {:.1f} s", now());
        if (go && go->onScreen) {
            session.scriptInput().Tap(go->point);
            modeSince = now();  // one tap, then give the button time to act
        }
        (void)player;
    }

    // Free cells of the inventory: a capture needs one, whatever room the team has.
    int FreeInventoryCells() {
        int free = 0;
        for (const GridState& g : QueryGrids(scene()))
            if (g.name == "inventory")
                for (const GridCellState& c : g.cells)
                    if (!c.locked && c.empty) ++free;
        return free;
    }

    void ExploreStep(Player& player) {
        const vec3 at = player.transform().position();
        const bool hurt = player.GetLifeRatio() < 0.35f;
        const int free = FreeInventoryCells();
        // The last cells are kept for drops: monsters that wait for an evolution resource need
        // somewhere to put it.
        const bool room = free > kKeptForDrops;
        if (hurt || free == 0 || now() - modeSince > kMaxExploration) {
            SetMode(Mode::Return);
            return;
        }
        // The nearest reachable thing of each kind; a monster far beyond reach is not worth a path.
        auto nearest = [&](auto&& objects, auto&& wanted, float within = 40.0f) {
            decltype(&**objects.begin()) best = nullptr;
            float bestD = within;
            for (auto* x : objects) {
                if (!x->gameObject().activeInHierarchy() || !wanted(*x)) continue;
                const float d = FlatDistance(at, x->transform().position());
                if (d < bestD && Reachable(at, x->transform().position())) {
                    best = x;
                    bestD = d;
                }
            }
            return best;
        };
        const auto& monsters = scene().ObjectsOfType<MonsterBehaviour>();
        if (room)
            if (MonsterBehaviour* m = nearest(monsters, [](MonsterBehaviour& x) {
                    return x.state() == MonsterState::Capturable && !dynamic_cast<BossMonster*>(&x);
                })) {
                WalkTo(m->transform().position(), 0.0f);  // touching it captures it
                return;
            }
        const bool healthy = player.GetLifeRatio() > 0.8f;
        // A boss once the team looks up to it: at least four monsters' worth.
        if (TeamStrength() >= kBossStrength && healthy)
            if (MonsterBehaviour* b = nearest(
                    monsters,
                    [](MonsterBehaviour& x) {
                        auto* boss = dynamic_cast<BossMonster*>(&x);
                        return boss && !boss->isDefeated() && !boss->isDead();
                    },
                    120.0f)) {
                WalkTo(b->transform().position(), kFightRange + 1.5f);
                return;
            }
        if (DropBase* d = nearest(scene().ObjectsOfType<DropBase>(), [&](DropBase& x) {
                if (x.isPicked || x.isFlying() || x.isDispawning()) return false;
                if (dynamic_cast<HealingDrop*>(&x)) return !healthy;
                return free > 0;
            })) {
            WalkTo(d->transform().position(), 0.0f);
            return;
        }
        if (MonsterBehaviour* m =
                nearest(monsters, [](MonsterBehaviour& x) { return x.state() == MonsterState::Wild; })) {
            WalkTo(m->transform().position(), kFightRange);
            return;
        }
        if (free > kKeptForDrops)
            if (ResourceZone* n =
                    nearest(scene().ObjectsOfType<ResourceZone>(), [](ResourceZone& x) { return !x.isDestroyed(); })) {
                WalkTo(n->transform().position(), kFightRange);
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
    int detours = 0;
    double insideSince = -1.0;

    void ReturnStep(Player& player) {
        ReturnToGridTrigger* trigger = ReturnToGridTrigger::Instance;
        if (!trigger) return;
        // Out of a cave by its own way out first: the camp is not on the cave's ground.
        for (Cave* cave : scene().ObjectsOfType<Cave>())
            if (cave->playerInside() && cave->exit &&
                Reachable(player.transform().position(), cave->exit->transform().position())) {
                WalkTo(cave->exit->transform().position(), 0.0f);
                return;
            }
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
            // Out of the volume and back: each time another way, in case one is walled.
            static const vec3 kWays[] = {{0, 0, -8}, {8, 0, 0}, {-8, 0, 0}, {0, 0, 8}};
            detour = home + kWays[detours++ % 4];
            insideSince = -1.0;
        }
    }

    // A full-screen ad is watched to its end, as the rewards ask.
    static bool AdOnScreen() {
        AdsManager* ads = OVManager::Instance ? OVManager::Instance->adsManager() : nullptr;
        return ads && (ads->interstitialVisible || ads->rewardedVisible);
    }

    // Where the player closes ads (the window), the ad's own button once it has run its length.
    void CloseEndedAd() {
        if (!LocalMediation::playerClosesAds) return;
        const LocalMediation::ShownAd* ad = scene().GetSystem<LocalMediation>().current();
        if (!ad || ad->elapsed < ad->length) return;
        if (const auto close = LocateObject(scene(), "bClose"); close && close->onScreen) {
            eng::Log::Info("Bot : closes the ad");
            session.scriptInput().Tap(close->point);
        }
    }

    // A panel over the game (a beaten boss, a new monster, a won or lost run, the home menu)
    // waits for its button, as a person would tap it.
    double panelTapAt = -1.0;
    bool ClosePanel() {
        for (const char* button : {"ContinueButton", "Ok", "Next", "Retry", "Play"})
            if (const auto b = LocateObject(scene(), button); b && b->onScreen) {
                // A panel pops in and out with a tween: one tap, then time for it to act.
                if (panelTapAt >= 0 && eng::Time::unscaledTime - panelTapAt < 0.8) return true;
                // One finger: the stick is let go before the tap.
                if (held != vec2(0.0f)) {
                    Hold({0.0f, 0.0f});
                    return true;
                }
                eng::Log::Infof("Bot : taps {}", button);
                panelTapAt = eng::Time::unscaledTime;
                session.scriptInput().Tap(b->point);
                return true;
            }
        return false;
    }

    double statusAt = 60.0;
    void Status() {
        if (now() < statusAt) return;
        statusAt = now() + 60.0;
        Player* p = OVBehaviour::PLAYER;
        const vec3 at = p ? p->transform().position() : vec3(0.0f);
        eng::Log::Infof("Bot : {} at ({:.1f}, {:.1f}), health {:.0f}, stick ({:.2f}, {:.2f}), input {}", Name(mode),
                        at.x, at.z, p ? p->currentHealthPoint() : 0.0f, held.x, held.y,
                        session.scriptInput().idle() ? "idle" : "busy");
        if (AdOnScreen()) eng::Log::Info("Bot : an ad is on screen");
    }

    void Step() {
        Status();
        Observe();
        if (!session.scriptInput().idle()) return;
        if (AdOnScreen()) {
            Hold({0.0f, 0.0f});
            CloseEndedAd();
            return;
        }
        if (ClosePanel()) return;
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
