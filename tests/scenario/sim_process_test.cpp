/*
 * Runs the game binary in child processes and judges it from outside, by exit status, captured
 * output and the files left on disk. Most tests play a short `sim` run on a save in a fresh
 * temporary folder, then read keys back with the `store` tool in another process, so only what
 * reached the disk counts. Exit 1 stands for a save or scene that can't be used, or a key that
 * isn't there, and exit 2 for a bad command line or script. Tests that kill the game use Spawn and
 * Wait directly, since RunGame returns only once the child has ended.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "process.h"

namespace fs = std::filesystem;

// Two kinds of damage go through the same steps: plain text, and 5015 bytes that begin like a
// database. The game must exit 0 for both, since a damaged save costs the player the old progress
// but not the ability to play.
TEST(SimProcess, DamagedSaveIsMovedAsideNamedAndANewGameStarts) {
    const std::string garbage = "this is not a database, it is a hand-edited mess\n";
    std::vector<std::string> contents{garbage, "SQLite format 3"};
    contents[1].append(5000, '\x01');  // a database header over noise
    for (const std::string& content : contents) {
        TempFolder dir;
        const std::string save = dir.File("save.db");
        WriteFile(save, content);
        ProcessResult r = RunGame({"sim", "--store", save, "--seconds", "0.1"});
        EXPECT_EQ(r.status, 0) << r.err;
        std::string moved;
        // The name given to the moved file isn't fixed, so the folder is searched for it. The
        // prefix ends in a dot, which rules out both the new `save.db` and side files such as
        // `save.db-wal`.
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("save.db.", 0) == 0 &&
                e.path().string().find("wal") == std::string::npos &&
                e.path().string().find("shm") == std::string::npos)
                moved = e.path().string();
        ASSERT_FALSE(moved.empty());
        EXPECT_EQ(ReadFile(moved), content);  // nothing overwritten in place
        // The message has to name both paths, so that the player can tell which save was damaged
        // and where its content went.
        EXPECT_NE(r.err.find(save), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(moved), std::string::npos) << r.err;
        // A count of 1 shows that the run went on to create a working save at the old path and
        // counted its own launch there.
        ProcessResult count = RunGame({"store", "--store", save, "get", "OV_PLAYER_LAUNCH_COUNT"});
        EXPECT_EQ(count.out, "1\n");
    }
}

// Covers three ways a save path can be unusable: a folder that would have to be created inside a
// locked one, a locked folder itself, and a path that runs through a regular file. The checks are
// EXPECTs, so a failure still reaches the chmod at the end.
TEST(SimProcess, UnwritableSaveFolderIsAClearErrorAndExitOne) {
    TempFolder dir;
    const std::string locked = dir.File("locked");
    fs::create_directory(locked);
    chmod(locked.c_str(), 0555);
    // Root writes anywhere: the game runs without root's override, for which the folder is closed.
    ProcessResult r =
        RunGame({"sim", "--store", locked + "/sub/save.db", "--seconds", "0.1"}, "", {}, {.permissionsHold = true});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(locked), std::string::npos) << r.err;
    // Here the folder exists and only the file is missing, so the message can name the exact
    // folder that refuses the write.
    r = RunGame({"sim", "--store", locked + "/save.db", "--seconds", "0.1"}, "", {}, {.permissionsHold = true});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("the folder " + locked + " cannot be written"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(locked + "/save.db"));
    // A regular file can't have children whatever its permissions, so this case fails for root as
    // well and needs no `permissionsHold`.
    WriteFile(dir.File("file"), "x");
    r = RunGame({"sim", "--store", dir.File("file/save.db"), "--seconds", "0.1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(dir.File("file")), std::string::npos) << r.err;
    // Gives the owner write access again before `dir` goes out of scope.
    chmod(locked.c_str(), 0700);
}

// A full device (here a file-size limit) at quit: the run says in one line that the game was not
// saved and exits 1; what was committed before stays sound.
TEST(SimProcess, SaveThatCannotBeWrittenAtQuitExitsOneAndSaysSo) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    // An unlimited first run creates the save, so the limited run below fails while adding to a
    // sound file and not while creating one.
    ASSERT_EQ(RunGame({"sim", "--store", save, "--quiet", "--seconds", "0.1"}).status, 0);
    // The limit is 40 * 1024 = 40960 bytes for each file the child writes. Spawn ignores SIGXFSZ,
    // so passing it shows up as a failed write the game can report, not as a fatal signal.
    const ProcessResult r = RunGame({"sim", "--store", save, "--quiet", "--seconds", "2"}, "",
                                    {"MENAGERIE_FRAME_STAMP=1"}, {.fileSizeLimit = 40 * 1024});
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string line = "the game could not be saved to " + save;
    const size_t at = r.err.find(line);
    ASSERT_NE(at, std::string::npos) << r.err;
    // Searching again from just past the first match proves the message is printed once, not
    // repeated for each failed write.
    EXPECT_EQ(r.err.find(line, at + 1), std::string::npos) << r.err;
    EXPECT_EQ(RunGame({"store", "--store", save, "check"}).status, 0);
    // The frames committed before the limit bit are there, and the next run saves again.
    const int before = std::stoi(RunGame({"store", "--store", save, "get", "SIM_FRAME"}).out);
    EXPECT_GT(before, 0);
    // Two seconds at 1/60 s a frame are 120 frames, so a smaller number shows that the limit
    // stopped the saving before the run was over.
    EXPECT_LT(before, 120);
    EXPECT_EQ(RunGame({"sim", "--store", save, "--quiet", "--seconds", "0.1"}, "", {"MENAGERIE_FRAME_STAMP=1"}).status,
              0);
    EXPECT_GT(std::stoi(RunGame({"store", "--store", save, "get", "SIM_FRAME"}).out), before);
}

// --store naming something that is not our save: refused at once with exit 1, and left as it is.
TEST(SimProcess, StoreThatIsNotASaveOfTheGameIsRefusedAtOnce) {
    TempFolder dir;
    const std::string other = dir.File("photos.sqlite");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE photos(path TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // Taken after sqlite3_close, so these are the final bytes of the foreign database, to be
    // compared once all the commands have been refused.
    const std::string original = ReadFile(other);
    const std::string fifo = dir.File("fifo"), socketPath = dir.File("sock");
    // Opening a FIFO for reading normally blocks until a writer appears, and Wait has no timeout.
    // A game that opened this path before checking its type could therefore hang the test instead
    // of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    // bind creates the socket's entry in the file system; nothing needs to listen on it. The
    // address was zeroed first, so the path ends at its terminating zero although the whole
    // structure's size is passed.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::pair<std::string, std::string> cases[] = {
        {other, "not a save of this game"},
        {fifo, "is a FIFO"},
        {socketPath, "is a socket"},
        {"/dev/zero", "is a character device"},
    };
    // Each of the 4 paths meets 3 commands, 12 runs in all: playing, reading and writing must
    // refuse alike, naming both the path and the reason.
    for (const auto& [store, message] : cases) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"sim", "--store", store, "--seconds", "0.1"},
              std::vector<std::string>{"store", "--store", store, "dump"},
              std::vector<std::string>{"store", "--store", store, "set", "LEVEL1", "2", "--int"}}) {
            const ProcessResult r = RunGame(args);
            EXPECT_EQ(r.status, 1) << args[0] << " " << store;
            EXPECT_NE(r.err.find(store), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        }
    }
    close(sock);
    EXPECT_EQ(ReadFile(other), original);
    // A write-ahead log beside the file would show that the game had begun to use the database
    // before refusing it.
    EXPECT_FALSE(fs::exists(other + "-wal"));
}

// The store tool's reading verbs on a cleanly closed save: they work in a folder the reader may
// not write, and leave no -wal or -shm behind where it may.
TEST(SimProcess, StoreToolReadsAClosedSaveWithoutWritingBesideIt) {
    TempFolder dir;
    const std::string folder = dir.File("saves"), save = folder + "/save.db";
    ASSERT_EQ(RunGame({"sim", "--store", save, "--quiet", "--seconds", "0.1"}).status, 0);
    ASSERT_EQ(RunGame({"store", "--store", save, "set", "PSEUDO1", "Ann", "--string"}).status, 0);
    // Lists whatever lies in the folder besides the save itself, so a leftover of any name fails
    // the comparison, not just `-wal` and `-shm`.
    auto sideFiles = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename() != "save.db") names.push_back(e.path().filename().string());
        return names;
    };
    // The baseline: both earlier runs closed the save cleanly, so a side file found later comes
    // from a reading verb.
    ASSERT_EQ(sideFiles(), std::vector<std::string>{});
    const std::vector<std::vector<std::string>> verbs = {{"dump"}, {"get", "PSEUDO1"}, {"check"}, {"events"}};
    // The writable folder comes first, where a stray file could be created; then the read-only
    // one, where a reader that needs such a file would fail. Only the second pass takes root's
    // override away, as the mode bits would otherwise not bind root.
    for (const bool readOnlyFolder : {false, true}) {
        chmod(folder.c_str(), readOnlyFolder ? 0555 : 0755);
        // `args` is a copy because the common prefix is inserted into it below.
        for (std::vector<std::string> args : verbs) {
            SCOPED_TRACE(args[0] + (readOnlyFolder ? " in a read-only folder" : ""));
            // Three strings go in front, so the verb moves from index 0 to index 3: {"get",
            // "PSEUDO1"} becomes {"store", "--store", save, "get", "PSEUDO1"}. That is why the
            // checks below look at args[3], while the trace above still uses args[0].
            args.insert(args.begin(), {"store", "--store", save});
            const ProcessResult r = RunGame(args, "", {}, {.permissionsHold = readOnlyFolder});
            EXPECT_EQ(r.status, 0) << r.err;
            if (args[3] == "get") {
                EXPECT_EQ(r.out, "Ann\n");
            } else if (args[3] == "dump") {
                EXPECT_NE(r.out.find("\"PSEUDO1\":\"Ann\""), std::string::npos) << r.out;
            }
            EXPECT_EQ(sideFiles(), std::vector<std::string>{});
        }
    }
    chmod(folder.c_str(), 0755);
}

// Two games on one save would each overwrite the other's progress: the second is refused, naming
// the first; editing is refused too, reading is not.
TEST(SimProcess, ASecondGameOnTheSameSaveIsRefusedNamingTheFirst) {
    // The first game's output files go to `io`, apart from the save's folder. `io` must outlive
    // the child, which keeps both files open until it is killed.
    TempFolder dir, io;
    const std::string save = dir.File("save.db");
    // The run is long enough that it is still holding the save when the kill comes.
    const pid_t first = Spawn({"sim", "--store", save, "--quiet", "--seconds", "100000"}, io.path().string());
    // Running once the save counts the launch.
    for (int i = 0; i < 500 && RunGame({"store", "--store", save, "get", "OV_PLAYER_LAUNCH_COUNT"}).out != "1\n"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // execve keeps the process id, so the value fork returned to the test is the one the game
    // reports about itself.
    const std::string holder = "menagerie sim (process " + std::to_string(first) + ")";
    ProcessResult second = RunGame({"sim", "--store", save, "--quiet", "--seconds", "0.1"});
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find(save), std::string::npos) << second.err;
    EXPECT_NE(second.err.find("in use by " + holder), std::string::npos) << second.err;
    ProcessResult edit = RunGame({"store", "--store", save, "set", "LEVEL1", "9", "--int"});
    EXPECT_EQ(edit.status, 1);
    EXPECT_NE(edit.err.find(holder), std::string::npos) << edit.err;
    // Reading works while the first game runs, and the count is still 1: the refused second game
    // didn't record a launch before giving up.
    EXPECT_EQ(RunGame({"store", "--store", save, "get", "OV_PLAYER_LAUNCH_COUNT"}).out, "1\n");
    // SIGKILL can't be caught, so the game gets no chance to release the save itself. Wait then
    // returns only when the process is gone, so the next run can't meet a holder that is still
    // dying.
    kill(first, SIGKILL);
    Wait(first);
    // The holder's end frees the save, however it ended.
    EXPECT_EQ(RunGame({"sim", "--store", save, "--quiet", "--seconds", "0.1"}).status, 0);
    // The killed game and the run just above make 2; the refused one is not counted.
    EXPECT_EQ(RunGame({"store", "--store", save, "get", "OV_PLAYER_LAUNCH_COUNT"}).out, "2\n");
    // `get` exits 1 for a key that isn't there, so the refused edit left no LEVEL1 behind.
    EXPECT_EQ(RunGame({"store", "--store", save, "get", "LEVEL1"}).status, 1);
}

TEST(SimProcess, BadCommandLinesAndScriptsExitTwoNamingTheCulprit) {
    struct Case {
        std::vector<std::string> args;
        // `script` is fed to stdin, and `mention` is the text stderr must contain, so the user
        // learns which option, line or field was wrong.
        std::string script, mention;
    };
    TempFolder dir;
    const std::string save = dir.File("save.db");
    const std::string cut = dir.File("cut.replay"), good = dir.File("good.replay");
    // `cut` has no closing `end` line, and its one frame gives the "after frame 1" in the message.
    // `good` is complete and carries its own seed, which makes it clash with --seed.
    WriteFile(cut, "MENAGERIE-REPLAY 3\nscreen 540 960\nf 0.016 0 0 0 0 0 0 0 0 0\n");
    WriteFile(good, "MENAGERIE-REPLAY 3\nscreen 540 960\nseed 7\nf 0.016 0 0 0 0 0 0 0 0 0\nend 1\n");
    // Several values sit just past a limit. 100 years of 365.25 days are 3155760000 seconds, and
    // the script asks for one more. 2029 and 2030 are not leap years, so neither February 29 nor
    // 30 exists there. Offsets beyond 14 hours are refused on both sides, as is a minute part of
    // 60.
    const Case cases[] = {
        {{"sim", "--speed", "2"}, "", "--speed"},
        {{"sim", "--store", save, "--replay", cut}, "", "cut short after frame 1"},
        {{"sim", "--store", save, "--replay", dir.File("none.replay")}, "", "cannot open"},
        {{"sim", "--store", save, "--replay", good, "--seed", "3"}, "", "drop --seed"},
        {{"sim", "--dt"}, "", "--dt"},
        {{"sim", "--dt", "-1"}, "", "--dt"},
        {{"sim", "--frames", "1.5"}, "", "--frames"},
        {{"sim", "--clock", "yesterday"}, "", "--clock"},
        {{"sim", "--scene", "../../etc/passwd"}, "", "--scene"},
        {{"sim", "--store", save, "--script", "-"},
         "{\"cmd\":\"frames\",\"n\":1}\n{\"cmd\":\"tap\",\"x\":1}\n",
         "line 2"},
        {{"sim", "--store", save, "--script", "-"}, "{\"cmd\":\"warp\"}\n", "line 1"},
        {{"sim", "--store", save, "--script", "-"}, "{\"cmd\":\"screenshot\",\"path\":\"\"}\n", "\"path\""},
        {{"sim", "--store", save, "--script", dir.File("none.jsonl")}, "", "none.jsonl"},
        {{"frobnicate"}, "", "frobnicate"},
        {{"sim", "--store", save, "--store", save}, "", "--store is given twice"},
        {{"sim", "--clock", "2030-02-30T12:00:00Z"}, "", "--clock"},
        {{"sim", "--clock", "2029-02-29T12:00:00Z"}, "", "--clock"},
        {{"sim", "--clock", "2030-01-01T12:00:00+14:30"}, "", "--clock"},
        {{"sim", "--clock", "2030-01-01T12:00:00-15:00"}, "", "--clock"},
        {{"sim", "--clock", "2030-01-01T12:00:00+01:60"}, "", "--clock"},
        {{"sim", "--store", save, "--script", dir.path().string()}, "", "is a folder"},
        {{"sim", "--store", save, "--script", "/dev/zero"}, "", "/dev/zero\" is a device"},
        {{"sim", "--store", save, "--script", "-"}, "{\"cmd\":\"clock\",\"advanceSeconds\":3155760001}\n", "line 1"},
        {{"sim", "--store", save, "--script", "-"}, "{\"cmd\":\"clock\",\"advanceSeconds\":-4e9}\n", "100 years"},
        {{"sim", "--store", save, "--script", "-"}, "{\"cmd\":\"frames\",\"n\":35551e256}\n", "\"n\""},
        {{"sim", "--store", save, "--script", "-"}, "{\"cmd\":\"frames\",\"n\":1.5}\n", "\"n\""},
        {{"sim", "--store", save, "--script", "-"}, "{\"cmd\":\"tap\",\"x\":1e300,\"y\":0}\n", "\"x\""},
        {{"sim", "--store", save, "--script", "-"},
         "{\"cmd\":\"locate\",\"grid\":\"team\",\"cell\":[1e300,0]}\n",
         "\"cell\""},
        {{"sim", "--store", save, "--script", "-"},
         "{\"cmd\":\"locate\",\"grid\":\"team\",\"cell\":[0.5,0]}\n",
         "\"cell\""},
        {{"sim", "--store", save, "--script", "-"}, "{\"cmd\":\"drag\",\"from\":[0,0],\"to\":[-3e38,0]}\n", "\"to\""},
    };
    for (const Case& c : cases) {
        // Cases with an empty script run with /dev/null as stdin.
        ProcessResult r = RunGame(c.args, c.script);
        EXPECT_EQ(r.status, 2) << c.mention;
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << r.err;
    }
    // Real dates at the edges are taken.
    for (const char* clock : {"2028-02-29T12:00:00Z", "2030-01-01T12:00:00+14:00", "2030-01-01T12:00:00-14:00"})
        EXPECT_EQ(RunGame({"sim", "--store", dir.File("c.db"), "--quiet", "--clock", clock}).status, 0) << clock;
    // A line past 1 MB is refused unread, and a bad line is shown only by its start.
    const std::string longLine = "{\"cmd\":\"query\",\"pad\":\"" + std::string(1100 * 1024, 'x') + "\"}\n";
    // Unlike `longLine`, which is refused for its length of more than 1100 * 1024 bytes, this line
    // is short enough to be read and fails because it isn't JSON.
    const std::string junk = "{" + std::string(5000, 'y') + "\n";
    for (const std::string& script :
         {"{\"cmd\":\"frames\",\"n\":1}\n" + longLine, "{\"cmd\":\"frames\",\"n\":1}\n" + junk}) {
        ProcessResult r = RunGame({"sim", "--store", save, "--script", "-"}, script);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err.substr(0, 300);
        EXPECT_NE(r.err.find(script.substr(24, 150)), std::string::npos) << r.err.substr(0, 300);
        // Together with the quote above this bounds the message from both sides: enough of the
        // line to recognise it, but not its thousands of characters.
        EXPECT_LT(r.err.size(), 1000u) << r.err.substr(0, 300);
    }
    EXPECT_NE(RunGame({"sim", "--store", save, "--script", "-"}, "{\"cmd\":\"frames\",\"n\":1}\n" + longLine)
                  .err.find("longer than 1 MB"),
              std::string::npos);
    // A script is checked before anything runs: nothing was saved.
    EXPECT_FALSE(fs::exists(save));
}

// --frames counts frames, after --seconds: a start-up measure needs exactly one.
TEST(SimProcess, FramesRunThatManyFramesAfterTheSeconds) {
    // SIM_FRAME is kept in the save and carries on from run to run, so the second run starts
    // counting from the first one's 1. Frames are stamped here by setting MENAGERIE_FRAME_STAMP.
    TempFolder dir;
    const std::string save = dir.File("save.db");
    ASSERT_EQ(RunGame({"sim", "--store", save, "--quiet", "--frames", "1"}, "", {"MENAGERIE_FRAME_STAMP=1"}).status, 0);
    EXPECT_EQ(RunGame({"store", "--store", save, "get", "SIM_FRAME"}).out, "1\n");
    ASSERT_EQ(RunGame({"sim", "--store", save, "--quiet", "--seconds", "0.05", "--frames", "4"}, "",
                      {"MENAGERIE_FRAME_STAMP=1"})
                  .status,
              0);
    EXPECT_EQ(RunGame({"store", "--store", save, "get", "SIM_FRAME"}).out, "8\n") << "1 + 3 frames of 1/60 s + 4";
}

// All 15 rounds use the same save, so each game must continue from whatever the previous kill
// left. A round checks three things: the store is sound, the two stamped keys agree, and the frame
// number hasn't gone back.
TEST(SimProcess, KilledAtRandomFramesTheSaveIsSoundAndWhole) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    // The fixed seed repeats the same delays on each run with the same library, though the frame a
    // kill lands on still depends on the machine's speed.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delayMs(30, 400);
    int last = 0;
    for (int round = 0; round < 15; ++round) {
        TempFolder io;
        const pid_t pid = Spawn({"sim", "--store", save, "--quiet", "--seconds", "100000"}, io.path().string(), "",
                                {"MENAGERIE_FRAME_STAMP=1"});
        // The kill lands that long after this run's first committed frame: a slow machine or a
        // sanitizer build may take longer than the whole window to load the scene.
        const ProcessResult before = RunGame({"store", "--store", save, "get", "SIM_FRAME"});
        // Bounds the wait, so a game that never commits a frame leads to the checks below rather
        // than an endless loop.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            const ProcessResult now = RunGame({"store", "--store", save, "get", "SIM_FRAME"});
            // Comparing with `before` and not with zero matters from the second round on, when the
            // save already holds a frame number from an earlier run.
            if (now.status == 0 && now.out != before.out) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
        kill(pid, SIGKILL);
        // Wait returns the negative signal number for a killed child. A game that had ended or
        // crashed by itself would give another value, so this also proves it was running until the
        // kill.
        EXPECT_EQ(Wait(pid), -SIGKILL);
        ProcessResult check = RunGame({"store", "--store", save, "check"});
        ASSERT_EQ(check.status, 0) << check.out << check.err;
        ProcessResult frame = RunGame({"store", "--store", save, "get", "SIM_FRAME"});
        ProcessResult stamp = RunGame({"store", "--store", save, "get", "SIM_FRAME_CHECK"});
        // No frame number means its companion must be missing too: the pair is stored together or
        // not at all.
        if (frame.status == 1) {  // killed before the first frame ended
            EXPECT_EQ(stamp.status, 1);
            continue;
        }
        const int n = std::stoi(frame.out);
        // The second key is derived from the first, for example 701 for frame 100. A kill that let
        // only one of the two reach the disk would leave numbers that don't fit.
        EXPECT_EQ(std::stoi(stamp.out), n * 7 + 1) << "round " << round;
        EXPECT_GE(n, last);  // committed frames are never lost
        last = n;
    }
    // Rounds that find no frame skip the comparisons, so without this the test could pass having
    // compared nothing.
    EXPECT_GT(last, 0);
}

// The first launch's first few frames, when the save is being created: a kill there must never
// leave a save the game cannot open again.
TEST(SimProcess, KilledDuringTheFirstLaunchTheGameStartsAgain) {
    std::mt19937 rng(777);
    std::uniform_int_distribution<int> delayMs(0, 100);
    // Each round has a new folder, so the save is created afresh 12 times. The delay of 0 to 100
    // ms runs from the fork, without waiting for a frame, so that kills can land during start-up.
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        TempFolder dir, io;
        const std::string save = dir.File("save.db");
        const pid_t pid = Spawn({"sim", "--store", save, "--quiet", "--seconds", "100000"}, io.path().string());
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
        kill(pid, SIGKILL);
        // The child must be gone before the next run, which would otherwise be refused because the
        // save is in use.
        Wait(pid);
        const ProcessResult again = RunGame({"sim", "--store", save, "--quiet", "--seconds", "0"});
        ASSERT_EQ(again.status, 0) << again.err;
        // Exit 0 alone isn't enough: the game also exits 0 after moving a damaged save aside and
        // starting over. The word's absence shows that the interrupted creation wasn't taken for
        // damage.
        EXPECT_EQ(again.err.find("damaged"), std::string::npos) << again.err;
        ASSERT_EQ(RunGame({"store", "--store", save, "check"}).status, 0);
    }
}

TEST(SimProcess, SceneThatDoesNotLoadExitsOneNamingTheFile) {
    TempFolder assets;
    fs::create_directories(assets.File("scenes"));
    // The file is valid JSON with a value its field doesn't accept, so the error has to come from
    // building the scene and must name both file and field.
    WriteFile(assets.File("scenes/Broken.scene.json"),
              R"({"objects":[{"name":"G","components":[{"type":"Game","fields":{"defaultState":"Sideways"}}]}]})");
    TempFolder dir;
    ProcessResult r = RunGame({"sim", "--store", dir.File("s.db"), "--scene", "Broken", "--seconds", "0.1"}, "",
                              {"MENAGERIE_ASSETS=" + assets.path().string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Broken.scene.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("defaultState"), std::string::npos) << r.err;
    // A well-formed scene name without a file is a load failure with exit 1, whereas a name such
    // as "../../etc/passwd" is refused as a bad command line with exit 2.
    r = RunGame({"sim", "--store", dir.File("s.db"), "--scene", "Missing", "--seconds", "0.1"}, "",
                {"MENAGERIE_ASSETS=" + assets.path().string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Missing"), std::string::npos) << r.err;
}

TEST(SimProcess, TheGameSceneRunsAndTheSaveRemembersLaunches) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    // The query comes after five frames, so it reports a scene that has started, and `quit` ends
    // the run from inside the script. No --scene is given, so this also covers the scene the game
    // picks by default.
    const std::string script = "{\"cmd\":\"frames\",\"n\":5}\n{\"cmd\":\"query\"}\n{\"cmd\":\"quit\"}\n";
    ProcessResult r = RunGame({"sim", "--store", save, "--quiet", "--script", "-"}, script);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"state\":\"Playing\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"menus\":[\"MenuGame\""), std::string::npos) << r.out;
    r = RunGame({"sim", "--store", save, "--quiet", "--script", "-"}, script);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(RunGame({"store", "--store", save, "get", "OV_PLAYER_LAUNCH_COUNT"}).out, "2\n");
    // Launches and games are counted separately; each of the two runs adds one to both.
    EXPECT_EQ(RunGame({"store", "--store", save, "get", "OV_PLAYER_GAME_COUNT"}).out, "2\n");
    EXPECT_EQ(RunGame({"store", "--store", save, "get", "LEVEL1"}).status, 1);  // never written: level 1 by default
}
