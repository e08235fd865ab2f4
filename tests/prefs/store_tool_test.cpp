/*
 * Runs the store command-line tool in process against a save in a scratch folder and checks its
 * exit code, output and error text. The tests expect 0 for success, 1 when the key or save to be
 * read is absent or damaged, and 2 for a wrong command line. Where the starting data comes from
 * PrefStore, an inner scope destroys the store before the tool opens the same file. Damage is made
 * by writing raw bytes into the file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/clock.h"
#include "core/log.h"
#include "prefs/pref_store.h"
#include "store_tool.h"
#include "support/temp_folder.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

struct Result {
    int code;
    std::string out;
    std::string err;
};

class StoreTool : public ::testing::Test {
protected:
    // Declared before path, because members are initialised in declaration order and path is built
    // from this folder.
    TempFolder dir{"prefs"};
    std::string path = dir.File("save.db");
    LogCapture log;

    // With withStore set, {"get", "LEVEL1"} becomes store --store <path> get LEVEL1. Passing false
    // hands the arguments over untouched, for tests that need to control the whole line.
    Result Run(std::vector<std::string> args, bool withStore = true) {
        if (withStore) args.insert(args.begin(), {"store", "--store", path});
        std::ostringstream out, err;
        const int code = RunStoreTool(args, out, err);
        return {code, out.str(), err.str()};
    }
};

}  // namespace

TEST_F(StoreTool, SetGetDeleteAndDump) {
    // The type option comes last here and first in the next call: both orders must work.
    EXPECT_EQ(Run({"set", "LEVEL1", "3", "--int"}).code, 0);
    EXPECT_EQ(Run({"set", "--float", "PlayerMaxHP1", "0.1"}).code, 0);
    EXPECT_EQ(Run({"set", "PSEUDO1", "Zoë \"x\"", "--string"}).code, 0);
    EXPECT_EQ(Run({"set", "NEG1", "-5", "--int"}).code, 0);
    EXPECT_EQ(Run({"set", "WHOLE1", "2", "--float"}).code, 0);
    // Everything after -- is taken as a plain argument, so --string has to come before it and the
    // value may itself begin with dashes.
    EXPECT_EQ(Run({"set", "--string", "DASHED1", "--", "--not-an-option"}).code, 0);

    EXPECT_EQ(Run({"get", "LEVEL1"}).out, "3\n");
    EXPECT_EQ(Run({"get", "PlayerMaxHP1"}).out, "0.1\n");
    EXPECT_EQ(Run({"get", "PSEUDO1"}).out, "Zoë \"x\"\n");  // the value alone, not quoted
    EXPECT_EQ(Run({"get", "DASHED1"}).out, "--not-an-option\n");
    // Keys come out in byte order, which puts PSEUDO1 before PlayerMaxHP1 because capital S sorts
    // before small l. The float 2 prints as 2.0, which tells it apart from an integer.
    EXPECT_EQ(
        Run({"dump"}).out,
        R"({"DASHED1":"--not-an-option","LEVEL1":3,"NEG1":-5,"PSEUDO1":"Zoë \"x\"","PlayerMaxHP1":0.1,"WHOLE1":2.0})"
        "\n");

    const Result absent = Run({"get", "ABSENT1"});
    EXPECT_EQ(absent.code, 1);
    EXPECT_EQ(absent.out, "");
    EXPECT_NE(absent.err.find("ABSENT1"), std::string::npos);

    EXPECT_EQ(Run({"delete", "LEVEL1"}).code, 0);
    EXPECT_EQ(Run({"get", "LEVEL1"}).code, 1);
    // Deleting a key that is already gone counts as success, unlike getting it.
    EXPECT_EQ(Run({"delete", "LEVEL1"}).code, 0);

    // The file is the one the game reads.
    auto store = PrefStore::Open(path, nullptr);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("NEG1"), -5);
    // Exact equality holds because the tool's parsed 0.1 and the literal 0.1f are the same nearest
    // float.
    EXPECT_EQ(store->GetFloat("PlayerMaxHP1"), 0.1f);
}

TEST_F(StoreTool, BadCommandLinesExitTwoNamingTheProblem) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"store"}, "missing command"},
        {{"store", "frob"}, "unknown command frob"},
        {{"store", "--bogus", "dump"}, "unknown option --bogus"},
        {{"store", "-x", "dump"}, "unknown option -x"},
        {{"store", "dump", "--store"}, "--store needs a path"},
        {{"store", "--store=", "dump"}, "--store needs a path"},
        {{"store", "--store", "a", "--store", "b", "dump"}, "--store is given twice"},
        {{"store", "get"}, "missing arguments: get KEY"},
        {{"store", "dump", "extra"}, "too many arguments: dump"},
        {{"store", "dump", "--int"}, "--int applies only to set"},
        {{"store", "set", "K", "1"}, "set needs one of --int, --float, --string"},
        {{"store", "set", "K", "1", "--int", "--float"}, "--int and --float"},
        {{"store", "set", "K", "abc", "--int"}, "abc is not a 32-bit integer (--int)"},
        {{"store", "set", "K", "3000000000", "--int"}, "3000000000 is not a 32-bit integer"},
        {{"store", "set", "K", "1.5", "--int"}, "1.5 is not a 32-bit integer"},
        {{"store", "set", "K", "", "--int"}, " is not a 32-bit integer"},
        {{"store", "set", "K", "nan", "--float"}, "nan is not a finite 32-bit float (--float)"},
        {{"store", "set", "K", "1e39", "--float"}, "1e39 is not a finite 32-bit float"},
        {{"store", "set", "K", "0.5x", "--float"}, "0.5x is not a finite 32-bit float"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // Cases that don't mention --store get the scratch path right after "store", so {"store",
        // "frob"} becomes store --store <path> frob. The prefix test also matches the --store=
        // form, leaving the cases about the option itself as written.
        if (std::none_of(args.begin(), args.end(), [](const std::string& a) { return a.starts_with("--store"); }))
            args.insert(args.begin() + 1, {"--store", path});
        SCOPED_TRACE(::testing::PrintToString(args));
        const Result r = Run(args, false);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(fs::exists(path));  // a bad command line touches nothing
    EXPECT_EQ(Run({"--help"}).code, 0);
}

TEST_F(StoreTool, ReadingCommandsNeverCreateOrRepair) {
    for (const char* command : {"dump", "check", "events"}) {
        const Result r = Run({command});
        EXPECT_EQ(r.code, 1) << command;
        EXPECT_NE(r.err.find("there is no save at " + path), std::string::npos) << r.err;
    }
    EXPECT_EQ(Run({"get", "LEVEL1"}).code, 1);
    // With no save there is nothing to delete: that succeeds, and it must not create a file
    // either.
    EXPECT_EQ(Run({"delete", "LEVEL1"}).code, 0);
    EXPECT_FALSE(fs::exists(path));

    { std::ofstream(path, std::ios::binary) << std::string(5000, 'z'); }
    // The braces around the writer close and flush it, so this reads the complete 5000 bytes for
    // the later comparisons.
    const std::string original = ReadFile(path);
    // set and delete are in the list too: a writing command must refuse a damaged save rather than
    // replace it.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{{"check"},
                                                                               {"dump"},
                                                                               {"get", "LEVEL1"},
                                                                               {"events"},
                                                                               {"set", "LEVEL1", "2", "--int"},
                                                                               {"delete", "LEVEL1"}}) {
        SCOPED_TRACE(args[0]);
        const Result r = Run(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("the save " + path + " is damaged"), std::string::npos) << r.err;
        // The other commands must point the user to reset; for check the damage report is enough.
        if (args[0] != "check") {
            EXPECT_NE(r.err.find("reset"), std::string::npos) << r.err;
        }
    }
    EXPECT_EQ(ReadFile(path), original);
    // One entry means the refused commands left no extra file beside the save.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // reset is the one that sets the file aside.
    const Result reset = Run({"reset"});
    EXPECT_EQ(reset.code, 0) << reset.err;
    EXPECT_TRUE(log.Contains(LogLevel::Error, path + ".corrupt-"));
    EXPECT_EQ(Run({"dump"}).out, "{}\n");
    EXPECT_EQ(Run({"check"}).out, "ok\n");
    // The name set aside has a further suffix, so the folder is searched by prefix and the
    // contents are compared with the damaged bytes.
    bool kept = false;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename().string().starts_with("save.db.corrupt-")) kept = ReadFile(entry.path()) == original;
    EXPECT_TRUE(kept);
}

TEST_F(StoreTool, ResetKeepsEventsAndEventsPrintOneLineEach) {
    // The expected output shows how the last two arguments read: 5'000'000 becomes half a second
    // and 60 becomes the offset +01:00.
    Clock::SetManual(DateTime::FromCivil(2026, 12, 22, 21, 42, 26, 5'000'000, 60));
    {
        auto store = PrefStore::Open(path, nullptr);
        ASSERT_TRUE(store);
        // Gives reset a stored value to drop; the dump below must then be empty while both events
        // remain.
        store->SetInt("LEVEL1", 5);
        store->RecordEvent(kAttributionSink, "3_level_reached", {});
        // One parameter of each kind the output must tell apart: 2.0 keeps its decimal, -3 has
        // none, the inner quotes are escaped, and NaN, which JSON cannot express, becomes null.
        store->RecordEvent(kAnalyticsSink, "ad_impression",
                           {{"ad_platform", "local \"net\""},
                            {"value", 0.5},
                            {"whole", 2.0},
                            {"count", -3},
                            {"consent", false},
                            {"bad", std::nan("")}});
        ASSERT_TRUE(store->CommitIfDirty());
    }
    // The clock is shared by the whole process, so the manual time is lifted once the events have
    // been stamped.
    Clock::UseSystemClock();
    EXPECT_EQ(Run({"reset"}).code, 0);
    EXPECT_EQ(Run({"dump"}).out, "{}\n");
    const Result events = Run({"events"});
    EXPECT_EQ(events.code, 0);
    // Events print in the order they were recorded, and parameters keep the order they were given
    // in rather than being sorted.
    EXPECT_EQ(events.out,
              R"({"sink":"attribution","name":"3_level_reached","params":{},"time":"2026-12-22T21:42:26.5+01:00"})"
              "\n"
              R"({"sink":"analytics","name":"ad_impression","params":{"ad_platform":"local \"net\"","value":0.5,)"
              R"("whole":2.0,"count":-3,"consent":false,"bad":null},"time":"2026-12-22T21:42:26.5+01:00"})"
              "\n");
}

TEST_F(StoreTool, CheckReportsADamagedPage) {
    {
        auto store = PrefStore::Open(path, nullptr);
        ASSERT_TRUE(store);
        // 300 values of 200 characters make at least 60,000 bytes of data, well beyond the range
        // overwritten below.
        for (int i = 0; i < 300; ++i) store->SetString("KEY" + std::to_string(i), std::string(200, 'q'));
    }
    EXPECT_EQ(Run({"check"}).code, 0);
    {
        // Opening for both reading and writing keeps the existing contents; output mode alone
        // would empty the file.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        // Overwrites bytes 8192 to 20479 and leaves the start of the file intact, so the damage
        // can't be found from the first bytes alone.
        f.seekp(4096 * 2);
        f << std::string(4096 * 3, '\x5a');
    }
    const Result r = Run({"check"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}
