/*
 * Answers script commands about the running game: it dumps the state, finds where an object or
 * grid cell shows on screen, and moves the avatar. Snapshot assembles one JSON object from scene
 * searches, shared instances and the section builders above it, and leaves out many keys when
 * their source is absent, so a missing key is not the same as zero. The JSON type keeps insertion
 * order, so the order of the assignments is the order of the output. LocateLine goes through
 * LocateObject or the grid lookup and always yields a line, while the warp functions return
 * nothing and report a missing avatar only in the log.
 */
#include "snapshot.h"

#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "camera/camera.h"
#include "camera/virtual_camera.h"
#include "core/log.h"
#include "core/screen.h"
#include "core/time.h"
#include "game/boss/boss_beaten_panel.h"
#include "game/boss/boss_monster.h"
#include "game/camera/cam.h"
#include "game/core/currency_manager.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"
#include "game/egg/incubator_ui.h"
#include "game/merge/merge_query.h"
#include "game/monster/monster_rank.h"
#include "game/resource/drop_base.h"
#include "game/resource/resource_zone.h"
#include "game/services/ads_manager.h"
#include "game/services/no_internet_manager.h"
#include "game/services/ov_manager.h"
#include "game/tutorial/game_tutorial.h"
#include "game/ui/menus.h"
#include "game/world/monster_behaviour.h"
#include "game/world/player.h"
#include "game/zone/base_camp.h"
#include "game/zone/havre_bag.h"
#include "game/zone/world_manager.h"
#include "physics/physics_system.h"
#include "scene/scene.h"
#include "script.h"
#include "session.h"
#include "ui/rect_transform.h"

using namespace menagerie;
using Json = nlohmann::ordered_json;

namespace {

// Returns at the first active object of the type, so a name is listed once even if several such
// objects are showing.
template <class M>
void AddIfShown(eng::Scene& scene, const char* name, Json& menus) {
    for (M* m : scene.ObjectsOfType<M>())
        if (m->gameObject().activeInHierarchy()) {
            menus.push_back(name);
            return;
        }
}

Json Menus(eng::Scene& scene) {
    Json menus = Json::array();
    AddIfShown<MenuHome>(scene, "MenuHome", menus);
    AddIfShown<MenuGame>(scene, "MenuGame", menus);
    AddIfShown<MenuLose>(scene, "MenuLose", menus);
    AddIfShown<MenuWin>(scene, "MenuWin", menus);
    AddIfShown<MenuHavreBag>(scene, "MenuHavreBag", menus);
    AddIfShown<MenuFront>(scene, "MenuFront", menus);
    AddIfShown<NewMonPopup>(scene, "NewMonPopup", menus);
    AddIfShown<BossBeatenPanel>(scene, "BossBeatenPanel", menus);
    AddIfShown<IncubatorUI>(scene, "IncubatorUI", menus);
    // This one is reached through the manager instead of a scene search, and either pointer on the
    // way may be null.
    if (OVManager* ov = OVManager::Instance)
        if (NoInternetManager* n = ov->noInternetManager(); n && n->shown()) menus.push_back("NoInternet");
    return menus;
}

// Millimetres are plenty, and keep the lines short.
double Round3(float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0 + 0.0; }
Json Vec3(const eng::vec3& v) { return Json::array({Round3(v.x), Round3(v.y), Round3(v.z)}); }

Json PlayerState(const Player& p) {
    Json j;
    j["position"] = Vec3(p.transform().position());
    j["health"] = p.currentHealthPoint();
    j["maxHealth"] = p.maxHealth;
    j["inGrid"] = p.isInGrid();
    // The tests run left to right, so a scene without a game or a bag answers false instead of
    // following a null pointer.
    j["inHavreBag"] =
        OVBehaviour::GAME && OVBehaviour::GAME->havreBag && OVBehaviour::GAME->havreBag->isPlayerInHavreBag();
    j["dead"] = p.isDead();
    return j;
}

Json Monsters(eng::Scene& scene) {
    Json all = Json::array();
    for (MonsterBehaviour* m : scene.ObjectsOfType<MonsterBehaviour>()) {
        Json j;
        j["path"] = m->gameObject().Path();
        j["family"] = ToString(m->family);
        j["tier"] = m->familyTier;
        j["state"] = ToString(m->state());
        j["position"] = Vec3(m->transform().position());
        j["health"] = m->currentHealthPoint();
        // The rank is worked out from the multiplier, and both are written from this one value so
        // they agree. The multiplier is not rounded: 1.1f prints as about 1.10000002.
        const float mult = m->StatHandler().baseStatMultiplier();
        j["rank"] = ToString(ManagerMonsterRank::GetRankFromStatMult(mult));
        j["statMultiplier"] = mult;
        all.push_back(std::move(j));
    }
    return all;
}

// The zone a boss stands in: the world zone among its parents, else NONE.
const char* BossZone(const BossMonster& b) {
    // The search includes inactive parents, as a boss listed from a hidden zone must still find
    // that zone.
    const WorldZone* zone = b.GetComponentInParent<WorldZone>(true);
    return ToString(zone ? zone->zone : ZoneEnum::NONE);
}

Json Bosses(eng::Scene& scene) {
    Json all = Json::array();
    for (BossMonster* b : scene.ObjectsOfType<BossMonster>(true)) {  // bosses of hidden zones too
        // A destroyed object stays around until the teardown at the end of the frame, so it is
        // skipped here by hand.
        if (b->gameObject().IsDestroyed()) continue;
        Json j;
        j["path"] = b->gameObject().Path();
        j["zone"] = BossZone(*b);
        j["health"] = b->currentHealthPoint();
        j["maxHealth"] = b->maxHealth;
        // A beaten boss whose object still exists stays in the list with alive set to false.
        j["alive"] = !b->isDead();
        all.push_back(std::move(j));
    }
    return all;
}

Json Resources(eng::Scene& scene) {
    Json all = Json::array();
    for (ResourceZone* z : scene.ObjectsOfType<ResourceZone>(true)) {  // nodes of hidden zones too
        if (z->gameObject().IsDestroyed()) continue;
        Json j;
        j["path"] = z->gameObject().Path();
        j["position"] = Vec3(z->transform().position());
        j["health"] = z->currentHealthPoint();
        j["alive"] = !z->isDead();
        all.push_back(std::move(j));
    }
    return all;
}

// A path ("/Root/Child") or a name alone: the first active object of that name.
eng::GameObject* FindForLocate(eng::Scene& scene, const std::string& object) {
    // A leading slash means a path and goes straight to Find. A plain name tries the active
    // objects first, and if none matches, the same text is handed to Find.
    if (object.starts_with('/')) return scene.Find(object);
    if (eng::GameObject* g = scene.FindByName(object, false)) return g;
    return scene.Find(object);
}

}  // namespace

void Warp(eng::Scene& scene, const ScriptCommand& c) { WarpAvatar(scene, c.at); }

// The second component of the argument is world z, not height: (3, 5) becomes (3, 0, 5) before the
// ground is looked up.
void WarpAvatar(eng::Scene& scene, eng::vec2 groundXZ) {
    Player* player = OVBehaviour::PLAYER;
    if (!player) {
        eng::Log::Warning("warp: no avatar in this scene");
        return;
    }
    // A warp in the first frames of a run must outlast the run's own entry onto the grid.
    player->FinishStartNow();
    // Stand on whatever ground lies under the point.
    eng::vec3 at(groundXZ.x, 0.0f, groundXZ.y);
    eng::RaycastHit hit;
    const eng::LayerMask ground = eng::LayerMask::Layer(eng::PhysicsLayers::NameToLayer("Ground"));
    // The ray runs from y = 100 down to y = -100 and sees only the Ground layer, without triggers.
    // If it hits at 1.5 the avatar is put at that height; if it hits nothing, the height stays 0.
    if (scene.GetSystem<eng::PhysicsSystem>().Raycast({{at.x, 100.0f, at.z}, {0.0f, -1.0f, 0.0f}}, hit, 200.0f, ground,
                                                      eng::QueryTriggerInteraction::Ignore))
        at.y = hit.point.y;
    player->SetPosition(at);
}

std::string Snapshot(Session& session) {
    eng::Scene& scene = session.scene();
    Json j;
    j["cmd"] = "query";
    j["frame"] = eng::Time::frameCount;
    // Game time and real time drift apart, because a frame's step is capped and then scaled. With
    // a cap of 0.3333 and a time scale of 2, a frame of 1 s adds 0.6666 here and 1 to realTime.
    j["time"] = eng::Time::time;
    j["realTime"] = eng::Time::unscaledTime;
    j["timeScale"] = eng::Time::timeScale;
    if (Game* game = OVBehaviour::GAME) j["state"] = ToString(game->state());
    if (DataManager* dm = OVBehaviour::DATAMANAGER) j["level"] = dm->GetLevel();
    if (CurrencyManager* cm = CurrencyManager::Instance) {
        Json c;
        c["Gold"] = cm->GetCurrency(CurrencyType::Gold);
        c["Gem"] = cm->GetCurrency(CurrencyType::Gem);
        c["Key"] = cm->GetCurrency(CurrencyType::Key);
        j["currencies"] = c;
    }
    const std::vector<GridState> grids = QueryGrids(scene);
    if (!grids.empty()) {
        Json all = Json::object();
        for (const GridState& g : grids) {
            Json cells = Json::array();
            for (const GridCellState& c : g.cells) {
                Json cell;
                cell["x"] = c.x;
                cell["y"] = c.y;
                cell["locked"] = c.locked;
                // An empty cell has no family or tier key, and bubble is written only when true,
                // so a reader must treat its absence as false.
                if (!c.empty) {
                    cell["family"] = ToString(c.family);
                    cell["tier"] = c.tier;
                    if (c.wrapped) cell["bubble"] = true;
                }
                cells.push_back(std::move(cell));
            }
            Json grid;
            // A braced pair of numbers becomes a JSON array, so a 4 by 6 grid gives [4,6].
            grid["size"] = {g.size.x, g.size.y};
            grid["level"] = g.level;
            grid["cells"] = std::move(cells);
            // Grids are keyed by name, so a second grid of the same name would replace the first.
            all[g.name] = std::move(grid);
        }
        j["grids"] = std::move(all);
        // The held key exists only alongside grids: null means nothing is held, and no key at all
        // means there is no grid.
        if (const auto held = QueryHeld(scene)) {
            Json h;
            h["family"] = ToString(held->family);
            h["tier"] = held->tier;
            j["held"] = std::move(h);
        } else {
            j["held"] = nullptr;
        }
    }
    if (Player* p = OVBehaviour::PLAYER) {
        j["player"] = PlayerState(*p);
        j["followers"] = p->monsters.size();
    }
    // The test counts hidden monsters but the list is gathered without them, so an empty array
    // means that monsters exist and none is active.
    if (scene.FindObjectOfType<MonsterBehaviour>(true)) j["monsters"] = Monsters(scene);
    if (WorldManager* world = WorldManager::Instance) {
        j["zone"] = ToString(world->currentZone());
        Json shown = Json::array();
        // References that no longer point at a zone are skipped. Only the zone's own active flag
        // counts here, not its parents', and several zones can be listed beside the single current
        // one.
        for (const eng::Ref<WorldZone>& z : world->worlds())
            if (z && z->gameObject().activeSelf()) shown.push_back(ToString(z->zone));
        j["zonesShown"] = std::move(shown);
    }
    if (ManagerBaseCamp* camp = ManagerBaseCamp::Instance; camp && camp->baseCamp())
        j["baseCamp"] = Vec3(camp->baseCamp()->transform().position());
    // Each match overwrites the last, so with several active cameras the latest in kCamTypes is
    // reported, and with none the key is absent.
    if (Cam* cam = OVBehaviour::CAM)
        for (CamType t : kCamTypes)
            if (eng::VirtualCamera* v = cam->GetCam(t); v && v->gameObject().activeSelf()) j["camera"] = ToString(t);
    // Every world has its bosses' list, empty once they are all beaten.
    if (OVBehaviour::PLAYER) j["bosses"] = Bosses(scene);
    if (scene.FindObjectOfType<ResourceZone>(true)) j["resources"] = Resources(scene);
    // Drops lie in the world the avatar walks.
    if (OVBehaviour::PLAYER || scene.FindObjectOfType<DropBase>()) j["drops"] = DropBase::CountOnGround(scene);
    if (GameTutorial* tutorial = GameTutorial::Instance) {
        Json t;
        t["step"] = ToString(tutorial->currentStep());
        t["completed"] = tutorial->IsCompleted();
        j["tutorial"] = std::move(t);
    }
    j["menus"] = Menus(scene);
    if (AdsManager* ads = OVManager::Instance ? OVManager::Instance->adsManager() : nullptr) {
        Json a;
        a["interstitialVisible"] = ads->interstitialVisible;
        a["rewardedVisible"] = ads->rewardedVisible;
        a["bannerVisible"] = ads->IsBannerVisible();
        j["ads"] = a;
    }
    // Without an indent dump writes no line breaks, and it escapes those inside strings, which
    // keeps the answer on one line.
    return j.dump();
}

// A widget is measured by its own rectangle and needs no camera. Anything else needs the main
// camera, so an empty result can mean a missing object or a missing camera.
std::optional<ScreenPoint> LocateObject(eng::Scene& scene, const std::string& object) {
    eng::GameObject* g = FindForLocate(scene, object);
    eng::Camera* cam = eng::Camera::main();
    if (auto* rect = g ? g->GetComponent<eng::RectTransform>() : nullptr) {
        // A widget: the centre of its box on the screen.
        const eng::Rect box = rect->GetScreenRect();
        const eng::vec2 point = box.center();
        // The point is returned even for a hidden widget; only the flag turns false. Just the
        // centre is tested, edges included: on a 1080 by 1920 screen (1080, 1920) passes and
        // (1081, 1920) does not.
        return ScreenPoint{point, g->activeInHierarchy() && box.width > 0 && point.x >= 0 && point.y >= 0 &&
                                      point.x <= static_cast<float>(eng::Screen::width) &&
                                      point.y <= static_cast<float>(eng::Screen::height)};
    }
    if (g && cam) {
        const eng::vec3 world = g->transform().position();
        const eng::vec3 p = cam->WorldToScreenPoint(world);
        return ScreenPoint{eng::vec2(p.x, p.y), cam->IsOnScreen(world)};
    }
    return std::nullopt;
}

std::string LocateLine(eng::Scene& scene, const ScriptCommand& c) {
    Json j;
    j["cmd"] = "locate";
    std::optional<ScreenPoint> at;
    // An object name takes precedence over a grid cell, and a name that is not found does not fall
    // back to the cell.
    if (!c.object.empty()) {
        at = LocateObject(scene, c.object);
        if (!at) eng::Log::Warningf("locate: no object {}", c.object);
    } else if (const auto cell = LocateCell(scene, c.grid, c.cell)) {
        at = ScreenPoint{cell->point, cell->onScreen};
    } else {
        eng::Log::Warningf("locate: no cell [{}, {}] of a grid \"{}\" in this scene", c.cell.x, c.cell.y, c.grid);
    }
    // All three keys are written even on failure. Since (0, 0) is also a real corner of the
    // screen, a reader must check onScreen before using the point.
    j["x"] = at ? at->point.x : 0.0f;
    j["y"] = at ? at->point.y : 0.0f;
    j["onScreen"] = at && at->onScreen;
    return j.dump();
}
