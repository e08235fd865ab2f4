/*
 * Checks a key/value save store kept in an SQLite file, mostly by writing through one store,
 * closing it, and judging the result through a second one opened on the same path. Writes change
 * memory first and reach the file with CommitIfDirty or when the store closes, so the order of
 * committing, closing and reopening matters throughout. Crash, permission and size-limit cases run
 * in a forked child that reports by exit code or pipe, since a gtest failure there would not be
 * counted by the parent, which reaps the child before it looks at the file. Damaged files come
 * from a table of functions run through one parameterised test. Raw SQLite connections build
 * foreign or old databases and look at the file without the store's help.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "core/clock.h"
#include "core/log.h"
#include "prefs/pref_store.h"
#include "support/temp_folder.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Uses EXPECT because ASSERT macros need a function returning void. A failed open is therefore
// recorded but still comes back as null, and callers follow with ASSERT_TRUE before they
// dereference.
std::unique_ptr<PrefStore> OpenOrFail(const std::string& path, const PrefOpenOptions& options = {}) {
    std::string error;
    auto store = PrefStore::Open(path, &error, options);
    EXPECT_TRUE(store) << error;
    return store;
}

class PrefStoreTest : public ::testing::Test {
protected:
    // Must stay above path: members are initialised in declaration order, and path is built from
    // dir.
    TempFolder dir{"prefs"};
    std::string path = dir.File("save.db");
};

}  // namespace

TEST_F(PrefStoreTest, ValuesSurviveReopeningTheFile) {
    // Larger than SQLite's biggest page (65,536 bytes), so the value has to be split over several
    // pages and joined again on reading.
    const std::string big(200'000, 'x');
    // The explicit types pick the kind under test: int32_t{3} and int64_t{INT64_MIN} must come
    // back as different kinds. The string with a NUL is built with its length, 3, because a plain
    // literal would end at the zero byte. The keys and values with quotes and SQL in them show
    // that text is stored as data and not run.
    const std::vector<std::pair<std::string, PrefValue>> cases = {
        {"LEVEL1", {int32_t{3}}},
        {"MIN1", {INT32_MIN}},
        {"MAX1", {INT32_MAX}},
        {"PlayerMaxHP1", {0.1f}},
        {"NEGZERO1", {-0.0f}},
        {"HUGE1", {FLT_MAX}},
        {"TINY1", {FLT_TRUE_MIN}},
        {"EMPTY1", {std::string()}},
        {"PSEUDO1", {std::string("Zoë \"the\" 'tamer' 🐉")}},
        {"it's; DROP TABLE prefs; --", {std::string("'); DELETE FROM prefs; --")}},
        {"NUL1", {std::string("a\0b", 3)}},
        {"BIG1", {big}},
        {"AFTER2038", {int64_t{4'102'444'800}}},  // 2100-01-01: wider than 32 bits
        {"WIDEMIN1", {int64_t{INT64_MIN}}},
    };
    {
        auto store = OpenOrFail(path);
        ASSERT_TRUE(store);
        for (const auto& entry : cases) {
            store->Set(entry.first, entry.second);
        }
        store->SetString("GONE1", "soon");
        // Committing here puts GONE1 into the file, so the delete below has to remove a stored row
        // and not merely cancel a pending write.
        ASSERT_TRUE(store->CommitIfDirty());
        store->DeleteKey("GONE1");
        store->SetInt("CHANGED1", 1);
        ASSERT_TRUE(store->CommitIfDirty());
        // CHANGED1 was committed as an integer, so this replaces both the value and its kind.
        store->SetString("CHANGED1", "now text");
        store->SetFloat("SIGN1", 0.0f);
        ASSERT_TRUE(store->CommitIfDirty());
        store->SetFloat("SIGN1", -0.0f);  // equal as numbers, still a change
        EXPECT_TRUE(store->IsDirty());
        // Setting the same text again while SIGN1 is pending must not lose that pending change;
        // SIGN1 is read back with its sign after reopening.
        store->SetString("CHANGED1", "now text");
        ASSERT_TRUE(store->CommitIfDirty());
    }
    auto store = OpenOrFail(path);
    ASSERT_TRUE(store);
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        const auto found = store->Find(key);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->Kind(), value.Kind());
        EXPECT_EQ(*found, value);
    }
    // Asks for the sign bit because -0.0f == 0.0f is true, so an ordinary comparison would pass
    // with the sign lost. The positive default makes an absent key fail too.
    EXPECT_TRUE(std::signbit(store->GetFloat("NEGZERO1", 1.0f)));
    EXPECT_TRUE(std::signbit(store->GetFloat("SIGN1", 1.0f)));
    EXPECT_FALSE(store->HasKey("GONE1"));
    EXPECT_EQ(store->GetString("CHANGED1"), "now text");
    // Another kind under the key reads as the default, as does an absent key.
    EXPECT_EQ(store->GetInt("CHANGED1", -7), -7);
    EXPECT_EQ(store->GetFloat("LEVEL1", 2.5f), 2.5f);
    EXPECT_EQ(store->GetString("LEVEL1", "d"), "d");
    EXPECT_EQ(store->GetInt("ABSENT1", 42), 42);
    // A wide integer is not a 32-bit one; every stored integer reads as a 64-bit one.
    EXPECT_EQ(store->GetInt("AFTER2038", -1), -1);
    // 4,102,444,800 is above INT32_MAX (2,147,483,647), which is why GetInt gave its default for
    // the same key.
    EXPECT_EQ(store->GetInt64("AFTER2038"), 4'102'444'800);
    EXPECT_EQ(store->GetInt64("MIN1"), INT32_MIN);
    // The 14 table rows plus CHANGED1 and SIGN1 make 16; GONE1 must not be counted.
    EXPECT_EQ(store->Entries().size(), cases.size() + 2);
}

TEST_F(PrefStoreTest, NothingReachesTheFileBeforeTheCommit) {
    auto writer = OpenOrFail(path);
    ASSERT_TRUE(writer);
    for (int i = 0; i < 10; ++i) writer->SetInt("K" + std::to_string(i), i);
    writer->RecordEvent(kAnalyticsSink, "ov_level_finished", {});
    EXPECT_EQ(writer->GetInt("K3"), 3);  // reads see writes at once
    EXPECT_TRUE(writer->IsDirty());

    {
        // The reader opens beside the live writer and before any commit, so opening the writer
        // must already have left a usable file. The ten keys and the event are still in the
        // writer's memory alone.
        auto reader = OpenOrFail(path, {.readOnly = true});
        ASSERT_TRUE(reader);
        EXPECT_TRUE(reader->Entries().empty());
        EXPECT_TRUE(reader->Events().empty());
    }
    ASSERT_TRUE(writer->CommitIfDirty());
    EXPECT_FALSE(writer->IsDirty());
    // A fresh reader is opened for the state after the commit; keys and the event must have
    // arrived together.
    auto reader = OpenOrFail(path, {.readOnly = true});
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->Entries().size(), 10u);
    EXPECT_EQ(reader->GetInt("K9"), 9);
    EXPECT_EQ(reader->Events().size(), 1u);
}

// The store is meant to be killed at any moment: a frame is on disk whole or not at all.
TEST_F(PrefStoreTest, KilledProcessLeavesTheLastCommittedFrame) {
    constexpr int kKeys = 40;
    // Everything in a frame carries its number, so a mix of two frames shows up as a mismatch.
    // Frame 5 gives each key 64 times 'f' ('a' + 5) followed by "5". One event is added per frame.
    auto writeFrame = [](PrefStore& store, int frame) {
        store.SetInt("FRAME1", frame);
        for (int k = 0; k < kKeys; ++k)
            store.SetString("KEY" + std::to_string(k), std::string(64, 'a' + frame % 26) + std::to_string(frame));
        store.RecordEvent(kAnalyticsSink, "frame", {{"n", frame}});
    };
    // Opens the file anew and demands one whole frame. Because each frame adds one event, the
    // event count must equal the frame number: fewer means a lost event, more means one written
    // twice. An ASSERT in here leaves the lambda and not the test.
    auto expectFrame = [&](int frame) {
        auto store = OpenOrFail(path);
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->CheckIntegrity().empty());
        EXPECT_TRUE(store->MovedAsidePath().empty());
        ASSERT_EQ(store->GetInt("FRAME1", -1), frame);
        for (int k = 0; k < kKeys; ++k)
            ASSERT_EQ(store->GetString("KEY" + std::to_string(k)),
                      std::string(64, 'a' + frame % 26) + std::to_string(frame));
        EXPECT_EQ(store->Events().size(), static_cast<size_t>(frame));
    };

    // Killed after frame 5 committed and while frame 6 is only in memory.
    {
        int ready[2];
        // The pipe tells the parent when the child has reached the wanted state, so this first
        // kill does not depend on timing.
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto store = PrefStore::Open(path, nullptr);
            // The child leaves through _exit, which skips destructors and exit handlers. Otherwise
            // it could clean up the parent's temporary folder or flush output buffers copied by
            // fork.
            if (!store) _exit(3);
            for (int frame = 1; frame <= 5; ++frame) {
                writeFrame(*store, frame);
                if (!store->CommitIfDirty()) _exit(4);
            }
            // Frame 6 is set but not committed. If any of it leaked into the file, expectFrame(5)
            // would fail.
            writeFrame(*store, 6);
            const char c = 'r';
            if (write(ready[1], &c, 1) != 1) _exit(5);
            // Waits here so that the store is not destroyed, as closing it could commit frame 6.
            for (;;) pause();
        }
        // With the parent's write end closed, a child that dies early makes the read return 0 and
        // the assertion fail, where an open end would leave the read blocked.
        close(ready[1]);
        char c = 0;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        // SIGKILL can't be caught, so no destructor or handler of the child gets to tidy the file.
        kill(child, SIGKILL);
        int status = 0;
        // Waiting for the child to be gone also means its file locks are released before the save
        // is opened again.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        expectFrame(5);
    }

    // Killed at moments nobody chose, most likely in the middle of a commit.
    for (int round = 0; round < 4; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto store = PrefStore::Open(path, nullptr);
            if (!store) _exit(3);
            // Continues from the frame found in the file, which keeps the event count equal to the
            // frame number across rounds: a file at frame 5 gets frame 6 and its sixth event. The
            // loop has no exit of its own and runs until the kill.
            for (int frame = store->GetInt("FRAME1") + 1;; ++frame) {
                writeFrame(*store, frame);
                store->CommitIfDirty();
            }
        }
        // The waits are 20, 37, 54 and 71 ms, so the rounds stop the child at different points.
        usleep(20'000 + round * 17'000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself with " << WEXITSTATUS(status);
        auto store = OpenOrFail(path);
        ASSERT_TRUE(store);
        const int frame = store->GetInt("FRAME1", -1);
        // Closes this store before expectFrame opens the same path. Which frame survived can't be
        // predicted, so it is read first and then checked for completeness.
        store.reset();
        SCOPED_TRACE(frame);
        expectFrame(frame);
    }
}

namespace {

// One way to spoil a save. apply is a plain function pointer, so the lambdas in the table can't
// capture anything. name becomes part of the gtest test name and has to be unique and made of
// letters, digits or underscores.
struct Damage {
    const char* name;
    void (*apply)(const std::string& path);
};
// Found by gtest through argument-dependent lookup, so it must stay in the namespace of Damage.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// The stream is a temporary that is destroyed at the end of the statement, so the bytes are
// flushed and the file closed before the function returns.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Writes 300 values of 200 bytes, 60,000 bytes in all, so the file is long enough to be cut or
// overwritten in the middle. The store is closed on return, before a caller touches the file. A
// failed ASSERT leaves this helper and not the calling test.
void MakeSave(const std::string& path) {
    auto store = PrefStore::Open(path, nullptr);
    ASSERT_TRUE(store);
    for (int i = 0; i < 300; ++i) store->SetString("KEY" + std::to_string(i), std::string(200, 'x'));
    ASSERT_TRUE(store->CommitIfDirty());
}

const Damage kDamages[] = {
    {"NotADatabase", [](const std::string& p) { WriteBytes(p, std::string(3000, '#')); }},
    {"Truncated",
     [](const std::string& p) {
         MakeSave(p);
         // Keeps the first 60 percent: the database header is still whole but describes more pages
         // than the file now has.
         fs::resize_file(p, fs::file_size(p) * 6 / 10);
     }},
    {"TruncatedToAFewBytes",
     [](const std::string& p) {
         MakeSave(p);
         // Ten bytes are less than the 16-byte signature an SQLite file starts with. An empty file
         // is a different case and counts as a new save.
         fs::resize_file(p, 10);
     }},
    {"BrokenPage",
     [](const std::string& p) {
         MakeSave(p);
         // Opening with in and out together keeps the existing content; out alone would empty the
         // file. The write then covers bytes 8,192 to 20,479 and leaves the header at the start
         // intact, so the damage lies deeper than a look at the header would show.
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(4096 * 2);
         f << std::string(4096 * 3, '\xab');
     }},
    {"NotADatabaseWithSideFiles",
     [](const std::string& p) {
         // The two side files carry text of their own so that the test can tell whether they moved
         // along with the main file.
         WriteBytes(p, "garbage");
         WriteBytes(p + "-wal", "old wal");
         WriteBytes(p + "-shm", "old shm");
     }},
};

// Has the same members as PrefStoreTest but its own base, because TEST_P needs a fixture that
// carries a parameter.
class DamagedSave : public ::testing::TestWithParam<Damage> {
protected:
    TempFolder dir{"prefs"};
    std::string path = dir.File("save.db");
};

}  // namespace

TEST_P(DamagedSave, IsMovedAsideAndANewStoreStarts) {
    GetParam().apply(path);
    const std::string original = ReadFile(path);
    // Must be asked before any opening, since the repair moves the side files away from this name.
    const bool hadWal = fs::exists(path + "-wal");

    // Without repair the damage is reported and the file left alone.
    std::string error;
    EXPECT_FALSE(PrefStore::Open(path, &error, {.repairDamaged = false}));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    // Read-only opening must refuse too, although repairing is not switched off here. The
    // comparison below covers both attempts.
    EXPECT_FALSE(PrefStore::Open(path, &error, {.readOnly = true}));
    EXPECT_EQ(ReadFile(path), original);

    // Capturing starts after the two refused openings, so the single line expected below is the
    // one from the repair.
    LogCapture log;
    auto store = PrefStore::Open(path, &error);
    ASSERT_TRUE(store) << error;
    const std::string moved = store->MovedAsidePath();
    ASSERT_FALSE(moved.empty());
    // rfind with position 0 tries only the start of the string, which makes this a starts-with
    // test.
    EXPECT_EQ(moved.rfind(path + ".corrupt-", 0), 0u) << moved;
    EXPECT_EQ(ReadFile(moved), original);
    if (hadWal) {
        EXPECT_EQ(ReadFile(moved + "-wal"), "old wal");
        EXPECT_TRUE(fs::exists(moved + "-shm"));  // scratch memory of the database, rewritten by any reader
    }
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    // The trailing space matters: the new name begins with path as well, but goes on with
    // ".corrupt-", so path alone would also be found inside the moved name.
    EXPECT_NE(log.Lines()[0].text.find(path + " "), std::string::npos) << log.Lines()[0].text;
    EXPECT_NE(log.Lines()[0].text.find(moved), std::string::npos) << log.Lines()[0].text;

    EXPECT_TRUE(store->Entries().empty());
    store->SetInt("LEVEL1", 2);
    ASSERT_TRUE(store->CommitIfDirty());
    // Closes the old store before the reopening. The assignment by itself would open the new store
    // first and destroy the old one afterwards, leaving both on the file for a while.
    store.reset();
    store = OpenOrFail(path);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("LEVEL1"), 2);
    EXPECT_TRUE(store->MovedAsidePath().empty());

    // A second damaged file in the same second gets a name of its own.
    store.reset();
    WriteBytes(path, "more garbage");
    store = OpenOrFail(path);
    ASSERT_TRUE(store);
    // Both damaged files must be kept: the new one under a different name, and the first one with
    // its bytes unchanged.
    EXPECT_NE(store->MovedAsidePath(), moved);
    EXPECT_EQ(ReadFile(moved), original);
    EXPECT_EQ(ReadFile(store->MovedAsidePath()), "more garbage");
}

// The last argument names each case after its Damage entry, so a failure shows "Truncated" and not
// an index.
INSTANTIATE_TEST_SUITE_P(Prefs, DamagedSave, ::testing::ValuesIn(kDamages),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PrefStoreTest, AnEmptyFileIsANewSave) {
    // SQLite treats a file of zero bytes as a valid empty database, so it must not be moved aside
    // as damaged.
    WriteBytes(path, "");
    auto store = OpenOrFail(path);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->MovedAsidePath().empty());
    store->SetInt("LEVEL1", 1);
    EXPECT_TRUE(store->CommitIfDirty());
}

TEST_F(PrefStoreTest, UnusablePlacesGiveAnErrorNamingThem) {
    // An ordinary file sits where the first case needs a folder, so creating plainfile/menagerie
    // can't succeed.
    WriteBytes(dir.File("plainfile"), "x");
    fs::create_directories(dir.File("folder.db"));
    // Opening a FIFO normally waits for the other end. The store has to notice the file type
    // beforehand, or this test would hang.
    ASSERT_EQ(mkfifo(dir.File("fifo.db").c_str(), 0600), 0);
    // Each pair is the path to open and the text its error must contain.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {dir.File("plainfile/menagerie/save.db"), dir.File("plainfile/menagerie")},
        {dir.File("folder.db"), dir.File("folder.db")},
        {"", "no save path"},
        {dir.File("fifo.db"), "is a FIFO"},
        {"/dev/null", "/dev/null is a character device"},
    };
    for (const auto& [where, named] : cases) {
        SCOPED_TRACE(where);
        std::string error;
        EXPECT_FALSE(PrefStore::Open(where, &error));
        EXPECT_NE(error.find(named), std::string::npos) << error;
    }
}

// A folder the player may not write, with no save yet and with one already there. Root writes
// anywhere, so as root the opening runs in a child that has given its rights up.
TEST_F(PrefStoreTest, FolderThatCannotBeWrittenGivesAnError) {
    const std::string locked = dir.File("locked");
    fs::create_directories(locked);
    // The save has to be made while the folder is still writable.
    MakeSave(locked + "/old.db");
    // Others may now enter the outer folder. Without that, a child that has given up root would
    // fail on the way to the locked folder and not at it.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    // The old save itself becomes readable and writable for everyone, so a refusal can only be due
    // to its folder.
    fs::permissions(locked + "/old.db",
                    fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
    const bool root = geteuid() == 0;
    // For an ordinary user the folder loses its own write right. As root it keeps it, and the
    // child's change of user makes it unwritable instead.
    if (!root) fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);

    for (const std::string& file : {locked + "/save.db", locked + "/old.db"}) {
        SCOPED_TRACE(file);
        int messages[2];
        ASSERT_EQ(pipe(messages), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first: once the user id is no longer root, the process may not change
            // its group any more.
            if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
            std::string error;
            auto store = PrefStore::Open(file, &error);
            if (write(messages[1], error.data(), error.size()) < 0) _exit(4);
            // Exit code 0 means the opening was refused as wanted, 1 that it succeeded, and 3 or 4
            // that the child could not do its part.
            _exit(store ? 1 : 0);
        }
        // The read loop ends at end of file, which comes once no write end is open; the parent's
        // own copy would keep it waiting.
        close(messages[1]);
        std::string error;
        char buffer[512];
        // A pipe may hand over the message in pieces, so they are gathered until read returns 0.
        for (ssize_t n; (n = read(messages[0], buffer, sizeof buffer)) > 0;)
            error.append(buffer, static_cast<size_t>(n));
        close(messages[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "opened although the folder cannot be written";
        EXPECT_NE(error.find(file), std::string::npos) << error;
        EXPECT_NE(error.find("the folder " + locked + " cannot be written"), std::string::npos) << error;
    }
    // Gives the folder its write right back so that its contents can be removed during cleanup.
    fs::permissions(locked, fs::perms::owner_all);
}

// A full device or a size limit: the commit says it failed, the changes stay in memory and reach
// the file in full once writing works again.
TEST_F(PrefStoreTest, FailedCommitKeepsTheChangesUntilWritingWorks) {
    MakeSave(path);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead of killing
        auto store = PrefStore::Open(path, nullptr);
        if (!store) _exit(3);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // The soft limit becomes the file's present size, so the file can't grow. The hard limit
        // stays as it was, which lets the process raise the soft one again without special rights.
        const rlimit tight{static_cast<rlim_t>(fs::file_size(path)), limit.rlim_max};
        if (setrlimit(RLIMIT_FSIZE, &tight) != 0) _exit(4);
        int failed = 0;
        // Adds 50 values of 3,000 bytes, 150,000 in all, which is far more than the limit leaves
        // room for. A failed commit does not stop the loop, so unsaved frames pile up in memory.
        for (int frame = 1; frame <= 50; ++frame) {
            store->SetInt("FRAME1", frame);
            store->SetString("BULK" + std::to_string(frame), std::string(3000, 'b'));
            failed += store->CommitIfDirty() ? 0 : 1;
        }
        if (failed == 0 || store->CommitError().empty() || !store->IsDirty()) _exit(5);  // the limit never bit
        // One more change after the failures: the commit that follows must carry both the old
        // pending changes and this one, and clear the error text.
        store->SetInt("AFTER1", 1);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(7);
        if (!store->CommitIfDirty() || !store->CommitError().empty()) _exit(8);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    auto store = OpenOrFail(path);
    ASSERT_TRUE(store);
    // Read by a new process state from the file: the last frame, the last bulk value and the late
    // change must all be there.
    EXPECT_EQ(store->GetInt("FRAME1"), 50);
    EXPECT_EQ(store->GetString("BULK50").size(), 3000u);
    EXPECT_EQ(store->GetInt("AFTER1"), 1);
    EXPECT_TRUE(store->CheckIntegrity().empty());
}

namespace {
// Reads the mark through SQLite itself, so the check does not lean on the store. The connection is
// read-only and can't alter the mark it asks for. The result stays -1 if the file can't be opened
// or the query gives no row.
int ApplicationId(const std::string& path) {
    sqlite3* db = nullptr;
    int id = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        sqlite3_exec(
            db, "PRAGMA application_id",
            [](void* out, int, char** values, char**) {
                *static_cast<int*>(out) = std::atoi(values[0]);
                // Returning 0 lets sqlite3_exec go on; another value would abort the query.
                return 0;
            },
            &id, nullptr);
    // Also reached after a failed open, where SQLite may still have handed out a handle that needs
    // closing. Closing a null handle does nothing.
    sqlite3_close(db);
    return id;
}

// Runs one or more statements separated by semicolons on a connection of its own, creating the
// database if it is absent. The connection is closed before the store opens the file.
void Sql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}
}  // namespace

// Our saves carry their own application id; another program's database is never written into,
// whether it says whose it is or only holds tables that are not ours.
TEST_F(PrefStoreTest, ADatabaseOfAnotherProgramIsRefusedAndLeftAsItIs) {
    constexpr int kOurs = 0x4D4E4752;
    {
        auto store = OpenOrFail(path);
        ASSERT_TRUE(store);
    }
    EXPECT_EQ(ApplicationId(path), kOurs);

    // The message column is the reason the error must give. 1179011410 is 0x46464952 in
    // hexadecimal, the form used in the message. In the last row prefs is one of the store's own
    // table names, so the message lists just the index n and the table notes.
    const struct {
        const char* name;
        const char* sql;
        const char* message;
    } foreign[] = {
        {"tables", "CREATE TABLE contacts(name TEXT); INSERT INTO contacts VALUES('Ann');", "(it holds contacts)"},
        {"marked", "PRAGMA application_id=1179011410", "application id 0x46464952"},
        {"ourTableAndMore", "CREATE TABLE prefs(key, value); CREATE TABLE notes(t); CREATE INDEX n ON notes(t);",
         "(it holds n, notes)"},
    };
    for (const auto& c : foreign) {
        SCOPED_TRACE(c.name);
        const std::string other = dir.File(std::string(c.name) + ".sqlite");
        Sql(other, c.sql);
        const std::string original = ReadFile(other);
        for (const PrefOpenOptions& options : {PrefOpenOptions{}, PrefOpenOptions{.readOnly = true}}) {
            std::string error;
            // Starts as true so that Open has to write false itself; an untouched flag would fail
            // the check.
            bool damaged = true;
            EXPECT_FALSE(PrefStore::Open(other, &error, options, &damaged));
            EXPECT_FALSE(damaged);
            EXPECT_NE(error.find(other), std::string::npos) << error;
            EXPECT_NE(error.find("not a save of this game"), std::string::npos) << error;
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        }
        EXPECT_EQ(ReadFile(other), original);
        // A -wal here would show that the foreign database had been switched to or written in
        // write-ahead mode, even with its main file unchanged.
        EXPECT_FALSE(fs::exists(other + "-wal"));
    }

    // A save from before the mark (our tables, no id) is ours, and is marked when next opened.
    const std::string old = dir.File("old.db");
    Sql(old,
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
        "INSERT INTO prefs VALUES('LEVEL1', 4); PRAGMA user_version=1;");
    auto store = OpenOrFail(old);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("LEVEL1"), 4);
    EXPECT_EQ(ApplicationId(old), kOurs);
}

// A process killed in mid-transaction on a save in rollback mode (a save of an older game) leaves
// a hot journal; the next open rolls it back instead of finding the file unreadable.
TEST_F(PrefStoreTest, AHotRollbackJournalIsRolledBackOnOpen) {
    Sql(path,
        "PRAGMA journal_mode=DELETE; CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) "
        "WITHOUT ROWID; PRAGMA user_version=1; INSERT INTO prefs VALUES('LEVEL1', 1);");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) _exit(3);
        // A tiny cache spills the transaction into the file before it commits.
        sqlite3_exec(db, "PRAGMA cache_size=1; BEGIN; UPDATE prefs SET value=2;", nullptr, nullptr, nullptr);
        // 2,000 rows of 300 characters are about 600,000 bytes, far beyond the tiny cache, so
        // uncommitted pages end up in the main file and their old content in the journal.
        for (int i = 0; i < 2000; ++i)
            sqlite3_exec(db, fmt::format("INSERT INTO prefs VALUES('K{}', '{}')", i, std::string(300, 'k')).c_str(),
                         nullptr, nullptr, nullptr);
        const char c = 'r';
        if (write(ready[1], &c, 1) != 1) _exit(4);
        // The connection must stay open until the kill, because closing it would roll the
        // transaction back and remove the journal.
        for (;;) pause();
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // Confirms that the kill left a journal; without one the checks below would prove nothing
    // about rolling back.
    ASSERT_TRUE(fs::exists(path + "-journal"));
    auto store = OpenOrFail(path);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->MovedAsidePath().empty());
    // 1 is the committed value; 2 would mean that the unfinished UPDATE had survived, and a K0
    // that the inserts had.
    EXPECT_EQ(store->GetInt("LEVEL1"), 1);
    EXPECT_FALSE(store->HasKey("K0"));
    EXPECT_TRUE(store->CheckIntegrity().empty());
}

// Killed at any moment of a first launch, the save is either not there yet or opens as it is.
TEST_F(PrefStoreTest, KilledWhileCreatingANewSaveLeavesNothingUnopenable) {
    for (int round = 0; round < 40; ++round) {
        // A new path per round makes each child go through a first launch.
        const std::string fresh = dir.File("first" + std::to_string(round) + "/save.db");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto store = PrefStore::Open(fresh, nullptr);
            if (!store) _exit(3);
            store->SetInt("OV_PLAYER_LAUNCH_COUNT", 1);
            _exit(store->CommitIfDirty() ? 0 : 4);
        }
        // Spreads the kills over the first 4 ms: round 0 waits 0 µs, round 1 waits 3,919, round 2
        // waits 3,838, and so on down to 841 in round 39.
        usleep(static_cast<useconds_t>((round * 7919) % 4000));
        // The child may already have finished. It can still be signalled without harm, since its
        // process id is not reused until waitpid collects it.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0);
        }
        SCOPED_TRACE(round);
        std::string error;
        // Repair is off so that a half-made file shows up as a failed opening; with repair on it
        // would be moved aside and the test would pass.
        auto store = PrefStore::Open(fresh, &error, {.repairDamaged = false});
        ASSERT_TRUE(store) << error;
        EXPECT_TRUE(store->CheckIntegrity().empty());
    }
}

// Little free room on the device (a 1 MB file-size limit here): the save's log is folded into the
// file often enough that it never needs more, and a long session of commits all land.
TEST_F(PrefStoreTest, TheLogStaysSmallSoALongSessionSavesInLittleRoom) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // The limit holds for each file by itself, so it bounds the -wal as well as the save. It
        // is set before the store opens and covers the whole session.
        limit.rlim_cur = 1024 * 1024;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
        auto store = PrefStore::Open(path, nullptr);
        if (!store) _exit(4);
        uintmax_t largest = 0;
        // 800 commits of a 3,000-byte value push about 2.4 MB through the log, more than twice the
        // limit, while the ten reused slots keep the live data near 30 KB. The session can succeed
        // only if the log is folded back and reused on the way.
        for (int frame = 1; frame <= 800; ++frame) {
            store->SetInt("FRAME1", frame);
            store->SetString("SLOT" + std::to_string(frame % 10),
                             std::string(3000, static_cast<char>('a' + frame % 26)));
            if (!store->CommitIfDirty()) _exit(5);
            std::error_code ec;
            largest = std::max<uintmax_t>(largest, fs::file_size(path + "-wal", ec));
        }
        _exit(largest <= 600 * 1024 ? 0 : 6);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "5: a commit failed, 6: the log grew past 600 KB";
    auto store = OpenOrFail(path);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("FRAME1"), 800);
}

// A -wal lying beside the save that was written for another database (another save of the game,
// another program's) is set aside, not replayed; the save opens as it was.
TEST_F(PrefStoreTest, ALogOfAnotherDatabaseIsSetAsideNotReplayed) {
    LogCapture log;
    {
        auto store = OpenOrFail(path);
        ASSERT_TRUE(store);
        // No explicit commit: the later checks for 3 rely on the store writing its changes when it
        // closes at the end of this block.
        store->SetInt("LEVEL1", 3);
    }
    // Logs of databases still open, so that their -wal is there to copy.
    const std::string otherSave = dir.File("other.db"), otherProgram = dir.File("photos.sqlite");
    auto other = OpenOrFail(otherSave);
    ASSERT_TRUE(other);
    other->SetInt("LEVEL1", 40);
    // The JUNK keys and the value 40 mark the other save, so a replayed log would show as a wrong
    // LEVEL1 or a present JUNK0.
    for (int i = 0; i < 50; ++i) other->SetString("JUNK" + std::to_string(i), std::string(500, 'j'));
    ASSERT_TRUE(other->CommitIfDirty());
    sqlite3* photos = nullptr;
    ASSERT_EQ(sqlite3_open(otherProgram.c_str(), &photos), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(photos,
                           "PRAGMA journal_mode=WAL; CREATE TABLE photos(path TEXT); "
                           "INSERT INTO photos VALUES('a.jpg'); UPDATE photos SET path='b.jpg'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    for (const std::string& source : {otherSave, otherProgram}) {
        SCOPED_TRACE(source);
        // No store is open on path at this point, so the copied log looks like one found beside
        // the save at start.
        fs::copy_file(source + "-wal", path + "-wal", fs::copy_options::overwrite_existing);
        {
            // The read-only opening comes first, while the foreign log is still in place; the
            // writable one below moves it away.
            auto reader = OpenOrFail(path, {.readOnly = true});  // reads the save alone
            ASSERT_TRUE(reader);
            EXPECT_EQ(reader->GetInt("LEVEL1"), 3);
        }
        auto store = OpenOrFail(path);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("LEVEL1"), 3);
        EXPECT_FALSE(store->HasKey("JUNK0"));
        EXPECT_TRUE(store->CheckIntegrity().empty());
        EXPECT_TRUE(log.Contains(LogLevel::Error, "belongs to another database"));
        store.reset();
        int setAside = 0;
        for (const auto& e : fs::directory_iterator(dir.path()))
            setAside += e.path().filename().string().starts_with("save.db-wal.foreign-") ? 1 : 0;
        EXPECT_GE(setAside, 1);
        // Clears the files set aside so that the count for the next source starts from zero.
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().starts_with("save.db-wal.foreign-")) fs::remove(e.path());
    }
    // Closed last because SQLite folds in and removes the -wal when the final connection closes,
    // and the loop copies from it.
    sqlite3_close(photos);
}

// The save's own log, started over by SQLite (first salt one up) and cut off before the game
// recorded the new generation, is still the save's: it is replayed.
TEST_F(PrefStoreTest, ItsOwnLogStartedOverButNotYetRecordedIsReplayed) {
    LogCapture log;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto store = PrefStore::Open(path, nullptr);
        if (!store) _exit(3);
        store->SetInt("LEVEL1", 1);
        if (!store->CommitIfDirty()) _exit(4);
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) _exit(5);
        // The checkpoint moves the 1 into the main file and empties the log; the INSERT then
        // begins a new generation of the log holding the 2. It goes through a second connection,
        // so the store is not told about either step.
        if (sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE); INSERT OR REPLACE INTO prefs VALUES('LEVEL1', 2)",
                         nullptr, nullptr, nullptr) != SQLITE_OK)
            _exit(6);
        _exit(0);  // as a kill would: nothing closed, nothing recorded
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(fs::exists(path + "-wal"));
    auto store = OpenOrFail(path);
    ASSERT_TRUE(store);
    // Tells the two outcomes apart: 2 exists in the log alone, while a log set aside would leave
    // the checkpointed 1.
    EXPECT_EQ(store->GetInt("LEVEL1"), 2);
    EXPECT_FALSE(log.Contains(LogLevel::Error, "belongs to another database"));
}

TEST_F(PrefStoreTest, FileFromANewerGameIsRefusedAndKept) {
    MakeSave(path);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA user_version=7", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const std::string original = ReadFile(path);
    std::string error;
    // Repair is allowed here, so this also shows that a too-new version is not taken for damage
    // and moved aside.
    EXPECT_FALSE(PrefStore::Open(path, &error));
    EXPECT_NE(error.find("newer version"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(path), original);
}

TEST_F(PrefStoreTest, DeleteAllKeepsRecordedEvents) {
    // The clock is shared by the whole process. The last argument is the offset from UTC in
    // minutes: 60 gives the "+01:00" expected in the stored time.
    Clock::SetManual(DateTime::FromCivil(2026, 12, 22, 21, 42, 26, 0, 60));
    {
        auto store = OpenOrFail(path);
        ASSERT_TRUE(store);
        store->SetInt("LEVEL1", 4);
        store->SetInt("OV_PLAYER_LAUNCH_COUNT", 2);
        store->RecordEvent(kAttributionSink, "3_level_reached", {});
        // The first event is already in the file when DeleteAll runs and the second is still
        // pending, so both states have to survive the wipe.
        ASSERT_TRUE(store->CommitIfDirty());
        // One parameter for each kind of value; 1 << 40 needs more than 32 bits, so a narrowed
        // integer would be noticed.
        store->RecordEvent(kAnalyticsSink, "ad_impression",
                           {{"ad_platform", "local"},
                            {"value", 0.25},
                            {"count", 3},
                            {"big", int64_t{1} << 40},
                            {"consent", true},
                            {"nan", std::nan("")}});
        store->DeleteAll();
        store->SetString("LANGUAGE1", "EN");  // written after the wipe, so it stays
        ASSERT_TRUE(store->CommitIfDirty());
    }
    // Undoes the manual time, which would otherwise stay in force for later tests in this process.
    Clock::UseSystemClock();
    auto store = OpenOrFail(path);
    ASSERT_TRUE(store);
    const auto entries = store->Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, "LANGUAGE1");

    const auto events = store->Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (RecordedEvent{"attribution", "3_level_reached", {}, "2026-12-22T21:42:26+01:00"}));
    EXPECT_EQ(events[1].sink, "analytics");
    EXPECT_EQ(events[1].name, "ad_impression");
    const auto& p = events[1].params;
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[0], EventParam("ad_platform", "local"));
    EXPECT_EQ(p[1], EventParam("value", 0.25));
    EXPECT_EQ(p[2], EventParam("count", 3));
    EXPECT_EQ(p[3], EventParam("big", int64_t{1} << 40));
    EXPECT_EQ(p[4], EventParam("consent", true));
    // NaN is not equal to itself, so the last parameter can't be compared like the others. The
    // type is asserted first because std::get throws when the variant holds something else.
    ASSERT_TRUE(std::holds_alternative<double>(p[5].value));
    EXPECT_TRUE(std::isnan(std::get<double>(p[5].value)));
}

TEST(PrefStoreMemory, NonFiniteFloatsAreStoredAsZeroAndCommitsGoOn) {
    auto store = PrefStore::OpenInMemory();
    LogCapture log;
    // SQLite turns a NaN into NULL, which a value column declared NOT NULL refuses, so storing it
    // unchanged could make the whole commit fail.
    store->SetFloat("A1", std::nanf(""));
    store->SetFloat("B1", -INFINITY);
    store->SetInt("C1", 1);
    EXPECT_TRUE(store->CommitIfDirty());
    // The default of 5 separates a stored zero from a key that was never written.
    EXPECT_EQ(store->GetFloat("A1", 5.0f), 0.0f);
    EXPECT_EQ(store->GetFloat("B1", 5.0f), 0.0f);
    EXPECT_EQ(log.Count("SetFloat(A1)"), 1);
    EXPECT_EQ(log.Count("SetFloat(B1)"), 1);
}

TEST(Prefs, ScopeInstallsAndRestores) {
    auto a = PrefStore::OpenInMemory();
    auto b = PrefStore::OpenInMemory();
    // The stores are declared before the scopes and so outlive them; each scope makes its store
    // the current one until it ends.
    Prefs::Scope outer(*a);
    {
        Prefs::Scope inner(*b);
        Prefs::Current().SetInt("X", 1);
    }
    // Compares addresses, so the very same store must be current again and not just one with equal
    // content.
    EXPECT_EQ(&Prefs::Current(), a.get());
    EXPECT_FALSE(a->HasKey("X"));
    EXPECT_TRUE(b->HasKey("X"));
}

TEST(Prefs, DefaultSavePathFollowsXdg) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied into a string because a later setenv may invalidate the pointer from getenv. After
    // this oldXdg serves only to tell whether the variable was set.
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_DATA_HOME", "/data/x", 1);
    EXPECT_EQ(DefaultSavePath(), "/data/x/menagerie/save.db");
    // A relative XDG_DATA_HOME is to be ignored, so the path falls back to HOME just as it does
    // with the variable unset.
    setenv("XDG_DATA_HOME", "relative", 1);
    setenv("HOME", "/home/p", 1);
    EXPECT_EQ(DefaultSavePath(), "/home/p/.local/share/menagerie/save.db");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DefaultSavePath(), "/home/p/.local/share/menagerie/save.db");
    // Restored only if it was set before; otherwise the unsetenv above has already left it as it
    // was. The environment belongs to the whole process, so later tests would see a change.
    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    setenv("HOME", savedHome.c_str(), 1);
}
