// Resource nodes: which parts break at which health and how much each drops, the broken node
// that ignores hits and grows back, and the allies that take a node for a target.
#include <gtest/gtest.h>

#include "core/log.h"
#include "game/resource/possible_drops.h"
#include "resource_fixture.h"

using namespace menagerie;
using menagerie::test::ResourceWorld;

namespace {

struct Node {
    ResourceZone* zone = nullptr;
    std::vector<eng::GameObject*> parts;
    int drops = 0;
    int respawns = 0;
    eng::ScopedConnection onDrop, onRespawn;
};

Node MakeNode(ResourceWorld& w, int parts, int resources, float maxHealth, float respawnDelay = 5.0f) {
    Node n;
    eng::Scene::LoadBatch batch(*w.scene);
    eng::GameObject& g = w.scene->CreateObject("Node");
    g.AddComponent<eng::Rigidbody>().isKinematic = true;
    g.AddComponent<eng::BoxCollider>().size = {1, 1, 1};
    for (int i = 0; i < parts; ++i) {
        eng::GameObject& p = w.scene->CreateObject("Part" + std::to_string(i), &g.transform());
        p.transform().SetLocalPosition({0, 0.5f * static_cast<float>(i), 0});
        n.parts.push_back(&p);
    }
    n.zone = &g.AddComponent<ResourceZone>();
    n.zone->maxHealth = maxHealth;
    n.zone->resourcesAvailable = resources;
    n.zone->respawnDelay = respawnDelay;
    n.zone->resourceDropPrefab = w.Template("CrystalDrop");
    n.zone->vfx_partDestroyed = w.db->LoadTemplate<eng::GameObject>("prefabs/Puff");
    for (eng::GameObject* p : n.parts) n.zone->healthParts.emplace_back(p);
    return n;
}

void Listen(Node& n) {
    n.onDrop = n.zone->onDrop.Connect([&n](eng::GameObject*) { ++n.drops; });
    n.onRespawn = n.zone->onRespawn.Connect([&n] { ++n.respawns; });
}

std::vector<bool> Standing(const Node& n) {
    std::vector<bool> out;
    for (eng::GameObject* p : n.parts) out.push_back(p->activeSelf());
    return out;
}

}  // namespace

TEST(ResourceZone, PartsBreakFromTheLastAsHealthFallsEachDroppingItsShare) {
    // Four pieces over 100 health: the fourth goes at 75, the third at 50, the second at 25, the first at death.
    ResourceWorld w;
    Node n = MakeNode(w, 4, 8, 100.0f);
    w.Frames(1);
    Listen(n);
    n.zone->TakeDamage(nullptr, 24.0f);
    EXPECT_EQ(Standing(n), (std::vector<bool>{true, true, true, true})) << "76 is above 75";
    EXPECT_EQ(n.drops, 0);
    const std::vector<std::vector<bool>> after = {{true, true, true, false},
                                                  {true, true, false, false},
                                                  {true, false, false, false},
                                                  {false, false, false, false}};
    for (int hit = 0; hit < 4; ++hit) {
        SCOPED_TRACE(hit);
        n.zone->TakeDamage(nullptr, hit == 0 ? 1.0f : 25.0f, eng::vec3(1, 0.5f, 0));
        EXPECT_EQ(Standing(n), after[static_cast<size_t>(hit)]);
        EXPECT_EQ(n.drops, 2 * (hit + 1)) << "two resources a part";
        EXPECT_EQ(w.Count("Puff"), hit + 1) << "one break effect a part";
    }
    EXPECT_TRUE(n.zone->isDead());
    EXPECT_EQ(n.zone->state(), ResourceNodeState::Collected);
    EXPECT_EQ(n.zone->resourcesRemaining(), 0);

    // Ten resources over three parts: three each; one blow from full health breaks all three.
    ResourceWorld w2;
    Node m = MakeNode(w2, 3, 10, 30.0f);
    w2.Frames(1);
    Listen(m);
    m.zone->TakeDamage(nullptr, 1000.0f);
    EXPECT_EQ(m.drops, 9) << "the remainder of 10 / 3 is never dropped";
    EXPECT_EQ(Standing(m), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(m.zone->resourcesRemaining(), 1);
    EXPECT_EQ(DropBase::CountOnGround(*w2.scene), 9);
}

TEST(ResourceZone, ABrokenNodeIgnoresHitsThenGrowsBackWithItsFullAmount) {
    ResourceWorld w;
    Node n = MakeNode(w, 3, 3, 30.0f, 2.0f);
    w.Frames(1);
    Listen(n);
    auto* collider = n.zone->gameObject().GetComponent<eng::Collider>();
    n.zone->TakeDamage(nullptr, 30.0f);
    ASSERT_EQ(n.drops, 3);
    EXPECT_FALSE(collider->enabled());
    n.zone->TakeDamage(nullptr, 5.0f);
    w.Seconds(1.0f);
    n.zone->TakeDamage(nullptr, -50.0f);  // not even a heal reaches a broken node
    EXPECT_EQ(n.drops, 3);
    EXPECT_EQ(n.zone->currentHealthPoint(), 0.0f);
    EXPECT_EQ(n.respawns, 0);

    // 2 s after breaking the parts come back one by one, 0.3 s apart, growing from nothing.
    w.Seconds(1.05f);
    EXPECT_EQ(n.zone->state(), ResourceNodeState::Collectable);
    EXPECT_TRUE(collider->enabled());
    EXPECT_EQ(Standing(n), (std::vector<bool>{true, false, false}));
    w.Seconds(0.7f);
    EXPECT_EQ(Standing(n), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(n.zone->isDead()) << "health comes back 0.3 s after the last part";
    EXPECT_EQ(n.respawns, 0);
    w.Seconds(0.2f);
    EXPECT_EQ(n.respawns, 1);
    EXPECT_EQ(n.zone->currentHealthPoint(), 30.0f);
    EXPECT_EQ(n.zone->resourcesRemaining(), 3);
    EXPECT_FLOAT_EQ(n.parts[0]->transform().localScale().x, 1.0f);

    n.zone->TakeDamage(nullptr, 30.0f);
    EXPECT_EQ(n.drops, 6) << "a full amount again";
}

TEST(ResourceZone, ANegativeShareLogsAndBreaksNothingAndANodeWithoutPartsStillDies) {
    ResourceWorld w;
    Node n = MakeNode(w, 2, -4, 10.0f);
    Node bare = MakeNode(w, 0, 5, 10.0f);
    w.Frames(1);
    Listen(n);
    Listen(bare);
    eng::LogCapture log;
    n.zone->TakeDamage(nullptr, 10.0f);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "Prevent infiniteLoop"));
    EXPECT_EQ(Standing(n), (std::vector<bool>{true, true}));
    EXPECT_EQ(n.drops, 0);
    EXPECT_TRUE(n.zone->isDead());
    bare.zone->TakeDamage(nullptr, 10.0f);
    EXPECT_TRUE(bare.zone->isDead());
    EXPECT_EQ(bare.drops, 0);
}

TEST(ResourceZone, AHitTiltsTheNodeAwayAndBackAndDropsLandAroundIt) {
    ResourceWorld w;
    Node n = MakeNode(w, 2, 2, 20.0f);
    n.zone->transform().SetPosition({4, 0, 4});
    w.Frames(1);
    n.zone->TakeDamage(nullptr, 1.0f, eng::vec3(5, 0.5f, 4));  // from +x
    w.Seconds(0.15f);
    // Tilted away from the hit: its up axis leans toward -x, by at most 10 degrees.
    const eng::vec3 up = n.zone->transform().up();
    EXPECT_LT(up.x, -0.05f);
    EXPECT_GT(up.y, std::cos(glm::radians(10.5f)));
    w.Seconds(0.5f);
    EXPECT_NEAR(n.zone->transform().up().y, 1.0f, 1e-4f) << "upright again";

    n.zone->TakeDamage(nullptr, 19.0f);
    w.Seconds(1.0f);
    int seen = 0;
    for (const DropBase* d : w.scene->ObjectsOfType<DropBase>()) {
        const eng::vec3 p = d->transform().position();
        EXPECT_LE(std::hypot(p.x - 4.0f, p.z - 4.0f), 2.5f + 0.1f);
        EXPECT_GE(p.y, 0.2f);
        EXPECT_LE(p.y, 0.27f + 0.25f + 0.3f) << "hovering a little above where it was aimed";
        ++seen;
    }
    EXPECT_EQ(seen, 2);
}

// Allies take a standing node for a target (wild monsters do not), and a hit monster's table
// draws one entry per hit that lands.
TEST(ResourceZone, AlliesAimAtStandingNodesWildMonstersDoNot) {
    ResourceWorld w;
    Node n = MakeNode(w, 1, 1, 10.0f);
    MonsterBehaviour *ally = nullptr, *wild = nullptr;
    {
        eng::Scene::LoadBatch batch(*w.scene);
        ally = &w.scene->CreateObject("Ally").AddComponent<MonsterBehaviour>();
        ally->canRoam = false;
        ally->SetIsWild(false);
        wild = &w.scene->CreateObject("Wild").AddComponent<MonsterBehaviour>();
        wild->canRoam = false;
    }
    w.Frames(1);
    auto* collider = n.zone->gameObject().GetComponent<eng::Collider>();
    wild->OnTriggerEnter(*collider);
    EXPECT_EQ(wild->currentTarget(), nullptr);
    ally->OnTriggerEnter(*collider);
    EXPECT_EQ(ally->currentTarget(), n.zone);
    n.zone->TakeDamage(nullptr, 10.0f);
    EXPECT_EQ(ally->currentTarget(), nullptr) << "a broken node is dropped at once";
}

TEST(PossibleDrops, AHitDrawsOneEntryAndNothingComesOfAnEmptyTableOrEntry) {
    ResourceWorld w;
    auto make = [&](const char* name, std::vector<eng::TemplateRef<DropBase>> table, bool withTable) {
        eng::Scene::LoadBatch batch(*w.scene);
        eng::GameObject& g = w.scene->CreateObject(name);
        g.transform().SetPosition({-5, 0, 5});
        if (withTable) g.AddComponent<PossibleDrops>().possibleDrops = std::move(table);
        auto& m = g.AddComponent<MonsterBehaviour>();
        m.canRoam = false;
        m.maxHealth = 10.0f;
        return &m;
    };
    MonsterBehaviour* none = make("NoTable", {}, false);
    MonsterBehaviour* empty = make("EmptyTable", {}, true);
    MonsterBehaviour* blank = make("BlankEntry", {eng::TemplateRef<DropBase>()}, true);
    MonsterBehaviour* sure = make("Sure", {w.Template("HealDrop")}, true);
    w.Frames(1);
    eng::LogCapture log;
    for (MonsterBehaviour* m : {none, empty, blank}) m->TakeDamage(nullptr, 20.0f);
    EXPECT_EQ(DropBase::CountOnGround(*w.scene), 0);
    for (const eng::LogLine& line : log.Lines())
        EXPECT_LT(line.level, eng::LogLevel::Warning) << "no table is no fault: " << line.text;
    sure->TakeDamage(nullptr, 4.0f);
    sure->TakeDamage(nullptr, 6.0f);  // the stunning hit drops too
    sure->TakeDamage(nullptr, 6.0f);  // a stunned monster takes no hit, so drops nothing
    EXPECT_EQ(DropBase::CountOnGround(*w.scene), 2);
    w.Seconds(0.6f);
    for (const DropBase* d : w.scene->ObjectsOfType<DropBase>()) {
        const eng::vec3 p = d->transform().position();
        EXPECT_LE(std::hypot(p.x + 5.0f, p.z - 5.0f), 2.05f);
    }
}
