/*
 * Checks the layer table behind the static PhysicsLayers calls: name and index lookup, the
 * collision matrix, masks, tags and loading from JSON. The table is shared state, so a test that
 * loads its own data changes what later tests would see unless the fixture puts the defaults back.
 * One group pins the built-in table, one compares it with the shipped asset file, and the last two
 * feed in small JSON texts, good and bad. A good load replaces the table; a refused one must log
 * its reason and leave the table as it was.
 */
#include <gtest/gtest.h>

#include "core/log.h"
#include "physics/layers.h"

using namespace eng;

namespace {
struct LayersTest : ::testing::Test {
    // Runs even after a failed ASSERT, so a test that stops halfway through a load still hands the
    // default table to the next one.
    void TearDown() override { PhysicsLayers::ResetToDefaults(); }
};
}  // namespace

TEST_F(LayersTest, DefaultTableNamesTheGameLayers) {
    EXPECT_EQ(PhysicsLayers::NameToLayer("Default"), 0);
    EXPECT_EQ(PhysicsLayers::NameToLayer("UI"), 5);  // blocking masks default to 32
    for (const char* name :
         {"Monster", "PlayerMonster", "PlayerBullet", "Player", "Ground", "GridSlot", "Ignore Raycast"})
        EXPECT_GE(PhysicsLayers::NameToLayer(name), 0) << name;
    // An unknown name gives -1, not 0, because 0 is a real layer, "Default".
    EXPECT_EQ(PhysicsLayers::NameToLayer("Nope"), -1);
    EXPECT_EQ(PhysicsLayers::LayerToName(PhysicsLayers::NameToLayer("PlayerBullet")), "PlayerBullet");
    // Index 3 is in range but has no name, and 40 lies beyond the 32 layers; both give an empty
    // string.
    EXPECT_EQ(PhysicsLayers::LayerToName(3), "");
    EXPECT_EQ(PhysicsLayers::LayerToName(40), "");

    const int bullet = PhysicsLayers::NameToLayer("PlayerBullet");
    const int ally = PhysicsLayers::NameToLayer("PlayerMonster");
    const int player = PhysicsLayers::NameToLayer("Player");
    const int detector = PhysicsLayers::NameToLayer("PlayerDetector");
    // The team walks in a line in front of its own shots: they fly past it and the avatar.
    EXPECT_FALSE(PhysicsLayers::LayersCollide(bullet, ally));
    EXPECT_FALSE(PhysicsLayers::LayersCollide(bullet, player));
    EXPECT_TRUE(PhysicsLayers::LayersCollide(bullet, PhysicsLayers::NameToLayer("Monster")));
    EXPECT_FALSE(PhysicsLayers::LayersCollide(bullet, bullet));
    EXPECT_TRUE(PhysicsLayers::LayersCollide(detector, player));
    EXPECT_FALSE(PhysicsLayers::LayersCollide(detector, 0));
    // A sight volume sees the avatar and monsters, never the ground, props, shots or other sights.
    const int sight = PhysicsLayers::NameToLayer("Sight");
    // Stops here on -1, which would otherwise go into LayersCollide below as a layer index.
    ASSERT_GE(sight, 0);
    for (const char* seen : {"Player", "Monster", "PlayerMonster"})
        EXPECT_TRUE(PhysicsLayers::LayersCollide(sight, PhysicsLayers::NameToLayer(seen))) << seen;
    for (const char* unseen : {"Default", "Ground", "PlayerBullet", "PlayerDetector", "Sight"})
        EXPECT_FALSE(PhysicsLayers::LayersCollide(sight, PhysicsLayers::NameToLayer(unseen))) << unseen;

    // An unknown name adds no bit: the three names give just bits 8 and 9, 256 + 512 = 768.
    const LayerMask mask = PhysicsLayers::GetMask({"Monster", "Unknown", "Player"});
    EXPECT_EQ(mask.value, (1u << 9) | (1u << 8));
    EXPECT_FALSE(PhysicsLayers::DefaultRaycastLayers().Contains(2));
    EXPECT_TRUE(PhysicsLayers::DefaultRaycastLayers().Contains(0));
    EXPECT_TRUE(PhysicsLayers::IsTag("Player"));
    EXPECT_TRUE(PhysicsLayers::IsTag("Monster"));
}

TEST_F(LayersTest, ShippedLayerFileLoadsAndMatchesTheDefaults) {
    std::string path = MENAGERIE_ASSETS_DIR;
    path.append("/physics/layers.json");
    // Copies of the masks and names are taken before the load, since loading overwrites the table
    // they come from.
    std::vector<uint32_t> defaults;
    for (int i = 0; i < 32; ++i) defaults.push_back(PhysicsLayers::CollisionMask(i));
    std::vector<std::string> names;
    for (int i = 0; i < 32; ++i) names.push_back(PhysicsLayers::LayerToName(i));
    ASSERT_TRUE(PhysicsLayers::LoadFromFile(path));
    // Compares index by index, so two layers that swapped places in the file fail even if the set
    // of names is the same.
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(PhysicsLayers::CollisionMask(i), defaults[i]) << "layer " << i;
        EXPECT_EQ(PhysicsLayers::LayerToName(i), names[i]) << "layer " << i;
    }
}

TEST_F(LayersTest, DesignerDataSetsNamesAndMatrix) {
    const uint32_t before = PhysicsLayers::Version();
    ASSERT_TRUE(PhysicsLayers::LoadFromJson(R"({
        "layers": {"0": "Default", "3": "Hero", "4": "Foe", "9": "Probe"},
        "meetsOnly": {"Probe": ["Hero"]},
        "ignoreCollisions": [["Foe", "Foe"]],
        "tags": ["Hero"]
    })",
                                            "test.json"));
    EXPECT_GT(PhysicsLayers::Version(), before);
    EXPECT_EQ(PhysicsLayers::NameToLayer("Hero"), 3);
    // The loaded names replace the defaults instead of adding to them.
    EXPECT_EQ(PhysicsLayers::NameToLayer("Monster"), -1);
    EXPECT_TRUE(PhysicsLayers::LayersCollide(9, 3));
    EXPECT_TRUE(PhysicsLayers::LayersCollide(3, 9));  // symmetric
    // "meetsOnly" cuts Probe off from layers outside its list, while a pair no rule mentions, such
    // as 3 and 4, goes on colliding.
    EXPECT_FALSE(PhysicsLayers::LayersCollide(9, 0));
    EXPECT_FALSE(PhysicsLayers::LayersCollide(4, 4));
    EXPECT_TRUE(PhysicsLayers::LayersCollide(3, 4));
    // "Untagged" is known although the JSON does not list it; the default tag "Player" is gone.
    EXPECT_TRUE(PhysicsLayers::IsTag("Untagged"));
    EXPECT_TRUE(PhysicsLayers::IsTag("Hero"));
    EXPECT_FALSE(PhysicsLayers::IsTag("Player"));

    // Set as (3, 4) and read as (4, 3): a change made at run time must be symmetric too.
    PhysicsLayers::IgnoreLayerCollision(3, 4);
    EXPECT_TRUE(PhysicsLayers::GetIgnoreLayerCollision(4, 3));
}

TEST_F(LayersTest, BadDesignerDataIsRefusedWithItsFieldAndChangesNothing) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"{", "not valid JSON"},
        {R"({"layers": {"0": "Default"}, "colour": 1})", "unknown field \"colour\""},
        {R"({"layers": {"32": "Far"}})", "\"32\" is not a layer index"},
        {R"({"layers": {"1": "A", "2": "A"}})", "the name \"A\" is used twice"},
        {R"({"layers": {"1": ""}})", "must be a non-empty name"},
        {R"({"layers": {"1": "A"}, "ignoreCollisions": [["A", "B"]]})",
         "\"ignoreCollisions\"[0] names the unknown layer \"B\""},
        {R"({"layers": {"1": "A"}, "meetsOnly": {"Z": []}})", "\"meetsOnly\" names the unknown layer \"Z\""},
        {R"({"layers": {"1": "A"}, "ignoreCollisions": [["A"]]})", "must be a pair of layer names"},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case, so a message logged by one cannot satisfy the check of
        // the next.
        LogCapture log;
        EXPECT_FALSE(PhysicsLayers::LoadFromJson(c.text, "bad.json")) << c.text;
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("PhysicsLayers : bad.json: ") + "")) << c.text;
        EXPECT_TRUE(log.Contains(c.message)) << c.text;
        // Several cases hold valid layers before the bad field. If those were applied before the
        // refusal, "PlayerBullet" would no longer be 11.
        EXPECT_EQ(PhysicsLayers::NameToLayer("PlayerBullet"), 11);
    }
    LogCapture log;
    EXPECT_FALSE(PhysicsLayers::LoadFromFile("/nonexistent/layers.json"));
    EXPECT_TRUE(log.Contains("/nonexistent/layers.json: cannot be read"));
}
