/*
 * Drives the player's avatar through a small world built in code and checks what a frame-by-frame
 * run leaves behind. Stick input goes in through the world's stick, the frames carry it to the
 * body, and the avatar's position, `isMoving` flag and trail are read back. Followers hang on that
 * trail: each holds an index into `previousPositions`, so movement, capacity and teleports decide
 * where they walk. The remaining tests follow health, from the stored maximum to death and the
 * timed respawn. Steps run in order, since a value set before `Frames` or `Seconds` takes effect
 * only as those frames pass.
 */
#include <gtest/gtest.h>

#include "player_fixture.h"

using namespace menagerie;
using menagerie::test::World;

namespace {

// Distance on the ground plane; height is dropped so that a body settling on the floor does not
// count as a move.
float Flat(const eng::vec3& a, const eng::vec3& b) { return glm::length(eng::vec2(a.x - b.x, a.z - b.z)); }

}  // namespace

TEST(PlayerMovement, TheStickSteersRelativeToTheCameraAndTheAvatarFacesWhereItGoes) {
    World w;
    w.Explore();
    // The camera looks east: pushing the stick up walks east.
    w.camera->transform().SetRotation(eng::LookRotation({1, 0, 0}));
    w.stick->SetAxes(0, 1);
    w.Seconds(1.0f);
    const eng::vec3 p = w.player->transform().position();
    EXPECT_GT(p.x, 3.5f);
    EXPECT_NEAR(p.z, 0.0f, 0.3f);
    EXPECT_GT(w.player->transform().forward().x, 0.95f);
    EXPECT_TRUE(w.player->isMoving);
    w.stick->SetAxes(0, 0);
    w.Frames(3);
    EXPECT_FALSE(w.player->isMoving);
    // The factor (1, 0, 1) removes the vertical part, so only sliding along the ground would fail
    // this.
    EXPECT_NEAR(glm::length(w.player->GetComponent<eng::Rigidbody>()->velocity() * eng::vec3(1, 0, 1)), 0.0f, 1e-3f);
}

TEST(PlayerMovement, AMoveOfExactlyTheThresholdStandsAndOutsidePlayingNothingMoves) {
    World w;
    w.Explore();
    // With speed 1 and no dead zone, speed times stick is the axis value itself, which lets 0.1
    // land exactly on the threshold and 0.2 clearly above it.
    w.movement->playerSpeed = 1.0f;
    w.stick->deadZone = 0.0f;
    w.stick->SetAxes(0, 0.1f);  // 1 x 0.1 = the threshold itself
    w.Seconds(0.5f);
    EXPECT_FALSE(w.player->isMoving);
    EXPECT_LT(glm::length(w.player->transform().position()), 1e-3f);
    w.stick->SetAxes(0, 0.2f);
    w.Seconds(0.5f);
    EXPECT_TRUE(w.player->isMoving);

    const eng::vec3 before = w.player->transform().position();
    // Taken while still playing, because the stick is then pushed sideways: a turn towards the new
    // direction would show against this rotation.
    const eng::quat facing = w.player->transform().rotation();
    w.game->SetState(States::Lose);
    w.stick->SetAxes(1, 0);
    w.Seconds(0.5f);
    EXPECT_LT(Flat(w.player->transform().position(), before), 0.05f) << "the body keeps its (small) velocity only";
    EXPECT_NEAR(glm::dot(w.player->transform().rotation(), facing), 1.0f, 1e-3f) << "no turning either";
}

TEST(Player, FollowersTakeTrailIndicesAndTheTrailIsBoundedAndOnlyRecordedWithThem) {
    World w;
    w.player->spaceBetweenMonster = 4;
    w.Explore();
    w.stick->SetAxes(0, 1);
    w.Seconds(0.5f);
    EXPECT_TRUE(w.player->previousPositions.empty()) << "no followers, no trail";

    std::vector<MonsterBehaviour*> team;
    for (const char* name : {"A", "B", "C", "D"}) team.push_back(&w.Monster(name, {-2, 0, -2}, false));
    w.Frames(1);
    // The first follower takes this index and each later one adds the spacing of 4, giving 4, 8,
    // 12 and 16.
    w.player->index = 4;
    for (MonsterBehaviour* m : team) w.player->AddMonsterToFollowPlayer(m);
    EXPECT_EQ(team[0]->monsterIndex, 4);
    EXPECT_EQ(team[2]->monsterIndex, 12);
    EXPECT_EQ(team[3]->monsterIndex, 16);
    // 4 added to an empty chain, and always far enough for the last one's point.
    EXPECT_EQ(w.player->maxCapacity, 17);
    EXPECT_TRUE(w.player->GetIfMonsterIsWithPlayer(team[1]));

    const eng::vec3 farBehind = team[3]->transform().position();
    w.Frames(6);  // 5 physics steps of trail: not yet long enough for index 16
    EXPECT_EQ(team[3]->transform().position(), farBehind) << "beyond the trail it holds still";
    w.Seconds(2.0f);
    // Seventeen points carry the indices 0 to 16, so the last follower's point is the oldest one
    // kept.
    EXPECT_EQ(w.player->previousPositions.size(), 17u) << "the trail keeps at most maxCapacity points";
    EXPECT_GT(Flat(team[3]->transform().position(), farBehind), 1.0f) << "the last follower walks too";
    // Each follower walks toward its own point of the trail, the nearer ones closer to the avatar.
    const eng::vec3 head = w.player->transform().position();
    EXPECT_LT(Flat(team[0]->transform().position(), head), Flat(team[3]->transform().position(), head));
    EXPECT_LT(Flat(team[0]->transform().position(), *w.player->TrailPoint(4)), 0.5f);

    // A teleport empties the trail: followers stand until it grows again.
    w.player->SetPosition({10, 0, 10});
    EXPECT_TRUE(w.player->previousPositions.empty());
    EXPECT_EQ(team[2]->transform().position(), eng::vec3(10, 0, 10));
}

// Pushing against a wall, the avatar presses on but does not move (held here by its body's
// constraints): the trail must not pile up on its spot, or every follower walks into it.
TEST(Player, PressingAgainstAWallKeepsTheFollowersBehind) {
    World w;
    w.player->spaceBetweenMonster = 4;
    w.Explore();
    MonsterBehaviour& follower = w.Monster("A", {0, 0, -1.5f}, false);
    w.Frames(1);
    w.player->index = 4;
    // Two seconds are about 100 physics steps, far more than 40, so a trail that recorded a
    // standing avatar would have ample time to fill up.
    w.player->maxCapacity = 40;
    w.player->AddMonsterToFollowPlayer(&follower);
    // Rotation about Y stays free, so the avatar can still turn towards the stick while its
    // position is held.
    w.player->GetComponent<eng::Rigidbody>()->constraints = eng::RigidbodyConstraints::FreezePosition |
                                                            eng::RigidbodyConstraints::FreezeRotationX |
                                                            eng::RigidbodyConstraints::FreezeRotationZ;
    w.stick->SetAxes(0, 1);
    w.Seconds(2.0f);
    // Without this check the test would also pass when the avatar was never pushed at all.
    ASSERT_TRUE(w.player->isMoving) << "the stick is held";
    const eng::vec3 at = w.player->transform().position();
    ASSERT_LT(glm::length(at), 0.05f) << "the avatar stayed";
    EXPECT_LE(w.player->previousPositions.size(), 1u) << "points piled up on one spot";
    EXPECT_GT(Flat(follower.transform().position(), at), 1.0f) << "the follower walked into the avatar";
}

TEST(Player, MaximumHealthIsRaisedAndSavedAndABadStoredValueFallsBack) {
    {
        World w(100.0f);
        w.Frames(1);
        w.player->TakeDamage(nullptr, 20.0f);
        w.player->AddMaximumHealth(5.0f);
        EXPECT_FLOAT_EQ(w.player->maxHealth, 105.0f);
        // 100 - 20 + 5 = 85, where a full heal would give 105.
        EXPECT_FLOAT_EQ(w.player->currentHealthPoint(), 85.0f) << "heals by the amount, not to full";
        EXPECT_FLOAT_EQ(w.store->GetFloat("PlayerMaxHP1", 0.0f), 105.0f);
    }
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.0f, -5.0f}) {
        // Created before the world, so that a message logged while the avatar reads its stored
        // value is counted too.
        eng::LogCapture log;
        World w(bad);
        EXPECT_FLOAT_EQ(w.player->maxHealth, 100.0f) << bad;
        EXPECT_FLOAT_EQ(w.player->currentHealthPoint(), 100.0f) << bad;
        EXPECT_EQ(log.Count("Player : the stored PlayerMaxHP"), 1) << bad;
    }
}

TEST(Player, DeathLocksTheAvatarSendsFollowersHomeAndRespawnsOnTheGridPoint) {
    World w;
    eng::GameObject& point = w.scene.CreateObject("PlayerPoint");
    point.transform().SetPosition({3, 0, -2});
    w.player->playerPoint.Reset(&point);
    w.Explore();
    MonsterBehaviour& ally = w.Monster("Ally", {1, 0, 1}, false);
    w.Frames(1);
    w.player->AddMonsterToFollowPlayer(&ally);
    int deaths = 0;
    auto c = w.player->onDeath.Connect([&] { ++deaths; });
    w.player->TakeDamage(nullptr, 1000.0f);
    // A second lethal hit on a dead avatar must not announce another death.
    w.player->TakeDamage(nullptr, 1000.0f);
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(ally.isFollowing) << "followers go home at once";
    EXPECT_FALSE(w.stick->enabled()) << "movement is locked";
    // Still dead at 0.9 s and alive again at 1.2 s, which brackets the respawn delay.
    w.Seconds(0.9f);
    EXPECT_TRUE(w.player->isDead());
    w.Seconds(0.3f);
    EXPECT_FALSE(w.player->isDead());
    EXPECT_FLOAT_EQ(w.player->currentHealthPoint(), 100.0f);
    EXPECT_LT(Flat(w.player->transform().position(), {3, 0, -2}), 0.05f);
    EXPECT_TRUE(w.player->monsters.empty());
    EXPECT_TRUE(w.stick->enabled());
}
