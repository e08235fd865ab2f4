/*
 * Checks how a dictionary travels through JSON as two parallel lists, one of keys and one of
 * values. Loading pairs them by position and replaces the old contents, but only when the whole
 * text is good. Saving writes the pairs in key order, so equal dictionaries give equal text.
 */
#include <gtest/gtest.h>

#include "core/log.h"
#include "game/util/serialized_dictionary.h"

using namespace menagerie;

TEST(SerializedDictionary, LoadsPairsWhileBothListsHaveOne) {
    eng::LogCapture log;
    SerializedDictionary<std::string, int> d;
    std::string error;
    ASSERT_TRUE(eng::FromJson(R"({"keyData":["a","b","c"],"valueData":[1,2]})", d, &error)) << error;
    EXPECT_EQ(d.size(), 2u);
    EXPECT_EQ(d.at("a"), 1);
    EXPECT_EQ(d.at("b"), 2);
    EXPECT_FALSE(d.contains("c"));
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning,
                             "SerializedDictionary : 3 keys but 2 values; only the first 2 pairs are loaded"));

    // A later equal key replaces the earlier one.
    log.Clear();
    // The dictionary still holds "a" and "b" from the first load; a size of 2 afterwards shows
    // that they were dropped and not merged with "x" and "y".
    ASSERT_TRUE(eng::FromJson(R"({"keyData":["x","y","x"],"valueData":[1,2,3]})", d, &error)) << error;
    EXPECT_EQ(d.size(), 2u);
    EXPECT_EQ(d.at("x"), 3);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(SerializedDictionary, SavesInItsOrderAndReadsBack) {
    SerializedDictionary<std::string, float> d;
    // Inserted out of order on purpose, to show that the text follows the keys and not the
    // insertions.
    d["zone2"] = 2.5f;
    d["zone0"] = 0.5f;
    const std::string text = eng::ToJson(d);
    EXPECT_EQ(text, R"({"keyData":["zone0","zone2"],"valueData":[0.5,2.5]})");
    SerializedDictionary<std::string, float> back;
    ASSERT_TRUE(eng::FromJson(text, back));
    EXPECT_EQ(back, d);

    SerializedDictionary<int, std::string> empty;
    // Missing lists count as empty ones, not as an error.
    ASSERT_TRUE(eng::FromJson("{}", empty));
    EXPECT_TRUE(empty.empty());
}

TEST(SerializedDictionary, BadDataIsRefusedNamingThePlaceAndKeepsWhatWasThere) {
    SerializedDictionary<std::string, int> d;
    d["kept"] = 1;
    std::string error;
    EXPECT_FALSE(eng::FromJson(R"({"keyData":["a"],"valueData":["one"]})", d, &error));
    EXPECT_NE(error.find("valueData[0]"), std::string::npos) << error;
    EXPECT_FALSE(eng::FromJson(R"({"keyData":"a"})", d, &error));
    EXPECT_NE(error.find("keyData"), std::string::npos) << error;
    EXPECT_FALSE(eng::FromJson("{", d, &error));
    // Checked after three different failures: a wrong element, a wrong list and broken JSON.
    EXPECT_EQ(d.size(), 1u);
    EXPECT_EQ(d.at("kept"), 1);
}
