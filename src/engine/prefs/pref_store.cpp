#include "prefs/pref_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include <fmt/format.h>

#include "core/clock.h"
#include "core/log.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// Bumped when the tables change shape; a file from a newer game is refused, not rewritten.
constexpr int kFormatVersion = 1;
// PRAGMA application_id of our saves ("MNGR"), so that another program's database given by
// mistake is refused instead of being written into.
constexpr int32_t kApplicationId = 0x4D4E4752;
constexpr const char* kOurTables[] = {"prefs", "events", "event_params", "save_id", "wal_owner"};
constexpr int kWalCheckpointPages = 64;
constexpr int kWalSizeLimitBytes = 512 * 1024;

// The kind of a value is its SQLite type: integer, real (a 32-bit float widened) or text.
// No CHECK constraints: they make every upsert open a statement journal, which costs ten times
// the commit itself; the loader skips rows of any other kind instead.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS prefs(
    key TEXT PRIMARY KEY NOT NULL,
    value NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS events(
    id INTEGER PRIMARY KEY,
    sink TEXT NOT NULL,
    name TEXT NOT NULL,
    time TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS event_params(
    event_id INTEGER NOT NULL REFERENCES events(id),
    position INTEGER NOT NULL,
    name TEXT NOT NULL,
    kind TEXT NOT NULL,  -- 'int', 'double', 'string' or 'bool'; value NULL for a NaN double
    value,
    PRIMARY KEY (event_id, position)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS save_id(id TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS wal_owner(save TEXT NOT NULL, salt1 INTEGER NOT NULL, salt2 INTEGER NOT NULL);
INSERT INTO save_id SELECT lower(hex(randomblob(16))) WHERE NOT EXISTS (SELECT 1 FROM save_id);
)sql";

bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Owns one prepared statement.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const char* sql) { _rc = sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(_stmt); }
    Statement(Statement&& o) noexcept : _stmt(std::exchange(o._stmt, nullptr)), _rc(o._rc) {}
    Statement& operator=(Statement&& o) noexcept {
        if (this != &o) {
            sqlite3_finalize(_stmt);
            _stmt = std::exchange(o._stmt, nullptr);
            _rc = o._rc;
        }
        return *this;
    }

    bool Ok() const { return _stmt != nullptr && _rc == SQLITE_OK; }
    int PrepareCode() const { return _rc; }
    sqlite3_stmt* get() const { return _stmt; }

    void BindText(int index, std::string_view text) {
        sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    // Runs a statement that returns no rows and makes it ready for the next binding.
    int Run() {
        const int rc = sqlite3_step(_stmt);
        sqlite3_reset(_stmt);
        sqlite3_clear_bindings(_stmt);
        return rc == SQLITE_ROW ? SQLITE_DONE : rc;
    }

private:
    sqlite3_stmt* _stmt = nullptr;
    int _rc = SQLITE_ERROR;
};

std::string ColumnText(sqlite3_stmt* s, int column) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    if (!p) return {};
    return std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, column)));
}

std::string LocalStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour, local.tm_min, local.tm_sec);
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// Moves `path` and its -wal and -shm to `path`.corrupt-<local time>, never over an existing
// file. The side files go first: a stale -wal left beside a new database would be replayed into it.
bool MoveAside(const std::string& path, std::string& movedTo, std::string& error) {
    const std::string base = path + ".corrupt-" + LocalStamp();
    std::string target = base;
    for (int n = 2; Exists(target) || Exists(target + "-wal") || Exists(target + "-shm"); ++n)
        target = fmt::format("{}-{}", base, n);

    std::vector<std::pair<std::string, std::string>> done;
    for (const char* suffix : {"-wal", "-shm", ""}) {
        const std::string from = path + suffix;
        if (*suffix && !Exists(from)) continue;
        std::error_code ec;
        fs::rename(from, target + suffix, ec);
        if (ec) {
            for (auto it = done.rbegin(); it != done.rend(); ++it) {
                std::error_code ignored;
                fs::rename(it->second, it->first, ignored);
            }
            error = fmt::format("could not move {} to {}: {}", from, target + suffix, ec.message());
            return false;
        }
        done.emplace_back(from, target + suffix);
    }
    movedTo = target;
    return true;
}

enum class OpenStatus { Ok, Damaged, Failed };

struct Attempt {
    OpenStatus status = OpenStatus::Ok;
    std::string message;
};

bool IsSinkKind(std::string_view kind) {
    return kind == "int" || kind == "double" || kind == "string" || kind == "bool";
}

// The two salts of a WAL file's header: they change each time SQLite starts the log over, and
// every valid frame repeats them.
struct WalSalts {
    uint32_t a = 0, b = 0;
    bool valid = false;
    bool operator==(const WalSalts&) const = default;
};

WalSalts ReadWalSalts(const std::string& walPath) {
    const int fd = open(walPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    unsigned char h[32];
    const ssize_t n = pread(fd, h, sizeof h, 0);
    close(fd);
    if (n != static_cast<ssize_t>(sizeof h)) return {};
    auto be32 = [](const unsigned char* p) {
        return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
    };
    const uint32_t magic = be32(h);
    if (magic != 0x377f0682 && magic != 0x377f0683) return {};
    return {be32(h + 16), be32(h + 20), true};
}

// The running game's hold on its save: an OFD write lock on `save.db.lock`, whose text names the
// holder. The kernel drops it when the process ends, however it ends.
class SaveLock {
public:
    SaveLock() = default;
    ~SaveLock() { Release(); }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // "" once held; otherwise why not.
    std::string Acquire(const std::string& savePath, std::string_view holder) {
        _path = savePath + ".lock";
        for (int attempt = 0; attempt < 10; ++attempt) {
            const int fd = open(_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
            if (fd < 0) return fmt::format("cannot create its lock file {}: {}", _path, std::strerror(errno));
            flock whole{};
            whole.l_type = F_WRLCK;
            whole.l_whence = SEEK_SET;
            if (fcntl(fd, F_OFD_SETLK, &whole) != 0) {
                const int e = errno;
                char text[256] = {};
                const ssize_t n = pread(fd, text, sizeof text - 1, 0);
                close(fd);
                std::string who = n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
                while (!who.empty() && (who.back() == '\n' || who.back() == '\r')) who.pop_back();
                if (e == EAGAIN || e == EACCES)
                    return fmt::format("it is in use by {}; close that first",
                                       who.empty() ? std::string("another game") : who);
                return fmt::format("cannot lock {}: {}", _path, std::strerror(e));
            }
            // A holder that just quit removes the file: the lock must be on the one at the path.
            struct stat held {
            }, named{};
            if (fstat(fd, &held) != 0 || stat(_path.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
                held.st_dev != named.st_dev) {
                close(fd);
                continue;
            }
            const std::string text = fmt::format("{} (process {})\n", holder, getpid());
            if (ftruncate(fd, 0) != 0 || pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
                Log::Warningf("PrefStore : could not write who holds {}", _path);
            _fd = fd;
            return {};
        }
        return fmt::format("cannot lock {}: it keeps being replaced", _path);
    }

    void Release() {
        if (_fd < 0) return;
        unlink(_path.c_str());  // while still held, so nobody locks the file on its way out
        close(_fd);
        _fd = -1;
    }

    // Whether some process holds the save now; readers use it to know that its log is live.
    static bool HeldByAnyone(const std::string& savePath) {
        const int fd = open((savePath + ".lock").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return false;
        flock probe{};
        probe.l_type = F_RDLCK;
        probe.l_whence = SEEK_SET;
        const bool held = fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
        close(fd);
        return held;
    }

private:
    int _fd = -1;
    std::string _path;
};

}  // namespace

struct PrefStore::Impl {
    sqlite3* db = nullptr;
    std::string path;
    std::string movedAside;
    bool readOnly = false;
    bool hasTables = true;

    std::map<std::string, PrefValue, std::less<>> values;
    std::set<std::string, std::less<>> dirtyKeys;
    bool clearAll = false;
    std::vector<RecordedEvent> pendingEvents;
    std::unique_ptr<SaveLock> lock;
    std::string saveId;      // this save's own random id (save_id), "" for a reader of an old save
    WalSalts ownerSalts;     // the log generation last recorded in wal_owner
    bool ignoreWal = false;  // a reader's view of the file alone: the -wal beside it is not its own
    bool failing = false;
    std::string commitError;

    Statement upsert, erase, eraseAll, insertEvent, insertParam;

    ~Impl() { Close(); }

    void Close() {
        upsert = {};
        erase = {};
        eraseAll = {};
        insertEvent = {};
        insertParam = {};
        if (db) sqlite3_close(db);
        db = nullptr;
        lock.reset();  // after the close has folded the log in
    }

    std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    Attempt Fail(int rc, std::string_view what) const {
        Attempt a;
        a.status = IsDamage(rc) ? OpenStatus::Damaged : OpenStatus::Failed;
        a.message = a.status == OpenStatus::Damaged ? Error() : fmt::format("{}: {}", what, Error());
        return a;
    }

    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    // A reader of a cleanly closed save (no -wal beside it) opens it as immutable: SQLite would
    // otherwise create a -wal and -shm it can never remove (a reader cannot checkpoint), and
    // cannot create them at all in a folder it may not write. With a -wal the save is in use or
    // was not closed, and that log has to be read (as has a rollback journal, which immutable
    // would ignore).
    int OpenReader(const std::string& file) {
        if (!ignoreWal && (Exists(file + "-wal") || Exists(file + "-journal")))
            return sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        std::string uri = "file:";
        for (const char c : file) {
            if (c == '%' || c == '?' || c == '#')
                uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
            else
                uri += c;
        }
        uri += "?immutable=1";
        return sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
    }

    // Catches files that are not databases, truncated ones and broken pages before anything is
    // read from them. A read-only connection, because closing a writer would checkpoint the -wal
    // into the damaged file and delete it: the evidence has to stay as it was.
    // `recover`: a rollback journal left by a process killed in mid-transaction (a save from
    // an older game, or one whose first launch was cut off) is rolled back first, as any writer
    // would; a reader cannot, and would find the file unreadable for ever. Not with a -wal beside
    // it: closing a writer would fold that into the file.
    // A -wal is replayed into whatever database lies beside it, and SQLite has no way to tell
    // whose it is. Every log generation this game writes records, early on, the save's id and
    // the log's salts in wal_owner; a log whose salts are not the ones recorded, or recorded for
    // another save, came from elsewhere. A save without an id (from before the record) is taken
    // as SQLite would.
    bool WalBelongs(const std::string& file) {
        const WalSalts salts = ReadWalSalts(file + "-wal");
        if (!salts.valid) return true;  // no frames: SQLite starts it over
        // The id comes from the file alone: a log can rewrite any page of the view.
        std::string id;
        {
            Impl alone;
            alone.ignoreWal = true;
            if (alone.OpenReader(file) != SQLITE_OK) return true;  // the damage probe will say why
            Statement hasId(alone.db, "SELECT count(*) FROM sqlite_master WHERE name='save_id'");
            if (!hasId.Ok() || sqlite3_step(hasId.get()) != SQLITE_ROW) return true;
            if (sqlite3_column_int(hasId.get(), 0) == 0) return true;
            Statement read(alone.db, "SELECT id FROM save_id LIMIT 1");
            if (!read.Ok() || sqlite3_step(read.get()) != SQLITE_ROW) return true;
            id = ColumnText(read.get(), 0);
        }
        Impl view;
        if (sqlite3_open_v2(file.c_str(), &view.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            return false;
        sqlite3_busy_timeout(view.db, 2000);
        Statement owner(view.db, "SELECT save, salt1, salt2 FROM wal_owner WHERE rowid=1");
        if (!owner.Ok() || sqlite3_step(owner.get()) != SQLITE_ROW) return false;
        if (ColumnText(owner.get(), 0) != id) return false;
        const auto salt1 = static_cast<uint32_t>(sqlite3_column_int64(owner.get(), 1));
        const auto salt2 = static_cast<uint32_t>(sqlite3_column_int64(owner.get(), 2));
        // SQLite starts a log over with the first salt one up: a game killed between that
        // commit and its record left the generation just after the recorded one.
        return (salt1 == salts.a && salt2 == salts.b) || salt1 + 1 == salts.a;
    }

    // Records the log generation the last commit went into, when it is a new one.
    void RecordWalOwner() {
        if (saveId.empty() || readOnly || !db) return;
        for (int i = 0; i < 3; ++i) {
            const WalSalts now = ReadWalSalts(path + "-wal");
            if (!now.valid || now == ownerSalts) return;
            Statement put(db, "INSERT OR REPLACE INTO wal_owner(rowid, save, salt1, salt2) VALUES(1, ?1, ?2, ?3)");
            if (!put.Ok()) return;
            put.BindText(1, saveId);
            sqlite3_bind_int64(put.get(), 2, now.a);
            sqlite3_bind_int64(put.get(), 3, now.b);
            if (put.Run() != SQLITE_DONE) return;  // in autocommit: its own transaction
            ownerSalts = now;
        }
    }

    static Attempt Probe(const std::string& file, bool recover) {
        if (recover && Exists(file + "-journal") && !Exists(file + "-wal")) {
            Impl writer;
            int rc = sqlite3_open_v2(file.c_str(), &writer.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
            if (rc == SQLITE_OK) {
                sqlite3_extended_result_codes(writer.db, 1);
                sqlite3_busy_timeout(writer.db, 2000);
                rc = writer.Exec("SELECT count(*) FROM sqlite_master");
            }
            if (rc != SQLITE_OK && !IsDamage(rc)) return writer.Fail(rc, "cannot recover the interrupted save");
        }
        Impl probe;
        int rc = probe.OpenReader(file);
        if (rc != SQLITE_OK) return probe.Fail(rc, "cannot open the file");
        sqlite3_extended_result_codes(probe.db, 1);
        sqlite3_busy_timeout(probe.db, 2000);
        Statement check(probe.db, "PRAGMA quick_check");
        if (!check.Ok()) return probe.Fail(check.PrepareCode(), "cannot read the file");
        std::string problems;
        while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
            const std::string line = ColumnText(check.get(), 0);
            if (line == "ok") continue;
            if (!problems.empty()) problems += "; ";
            problems += line;
        }
        if (rc != SQLITE_DONE) return probe.Fail(rc, "cannot read the file");
        if (!problems.empty()) return {OpenStatus::Damaged, problems};
        return {};
    }

    // A new save is set up under another name and renamed into place once it is whole: the
    // switch to WAL happens in rollback mode, and a kill in the middle of it at the save's own
    // name could leave a file that needs a journal rolled back before anyone can read it.
    static Attempt CreateNewSave(const std::string& file) {
        const std::string temp = file + ".new";
        for (const char* suffix : {"-journal", "-wal", "-shm", ""}) {
            std::error_code ignored;
            fs::remove(temp + suffix, ignored);  // what a kill during an earlier attempt left
        }
        {
            Impl fresh;
            int rc = sqlite3_open_v2(temp.c_str(), &fresh.db,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
            if (rc != SQLITE_OK) return fresh.Fail(rc, "cannot create the file");
            sqlite3_extended_result_codes(fresh.db, 1);
            rc = fresh.Exec("PRAGMA journal_mode=WAL");
            if (rc == SQLITE_OK) rc = fresh.Exec("BEGIN IMMEDIATE");
            if (rc == SQLITE_OK) rc = fresh.Exec(kSchema);
            if (rc == SQLITE_OK)
                rc = fresh.Exec(
                    fmt::format("PRAGMA user_version={}; PRAGMA application_id={}", kFormatVersion, kApplicationId)
                        .c_str());
            if (rc == SQLITE_OK) rc = fresh.Exec("COMMIT");
            if (rc != SQLITE_OK) {
                Attempt a = fresh.Fail(rc, "cannot create the file");
                fresh.Close();
                std::error_code ignored;
                for (const char* suffix : {"-journal", "-wal", "-shm", ""}) fs::remove(temp + suffix, ignored);
                return a;
            }
            fresh.Close();  // the last connection folds the -wal into the file and removes it
        }
        std::error_code ec;
        if (Exists(temp + "-wal")) return {OpenStatus::Failed, "cannot create the file: its log was not folded in"};
        fs::remove(temp + "-shm", ec);
        fs::rename(temp, file, ec);
        if (ec) return {OpenStatus::Failed, fmt::format("cannot create the file: {}", ec.message())};
        return {};
    }

    Attempt Connect(const std::string& file, bool memory) {
        if (!memory) {
            std::error_code ec;
            const bool present = fs::exists(file, ec);
            const auto size = present ? fs::file_size(file, ec) : 0;
            if (ec) return {OpenStatus::Failed, fmt::format("cannot read the file: {}", ec.message())};
            if (size > 0 && Exists(file + "-wal") && !(readOnly && SaveLock::HeldByAnyone(file)) && !WalBelongs(file)) {
                if (readOnly) {
                    Log::Warningf("PrefStore : {}-wal does not belong to the save; reading the save without it", file);
                    ignoreWal = true;
                } else {
                    std::string moved = fmt::format("{}-wal.foreign-{}", file, LocalStamp());
                    std::error_code moveError;
                    fs::rename(file + "-wal", moved, moveError);
                    if (moveError)
                        return {OpenStatus::Failed, fmt::format("{}-wal does not belong to the save and could not be "
                                                                "set aside: {}",
                                                                file, moveError.message())};
                    fs::remove(file + "-shm", moveError);  // the index of that log, nothing more
                    Log::Errorf("PrefStore : {}-wal belongs to another database; it was moved to {} and not replayed",
                                file, moved);
                }
            }
            if (size > 0) {
                Attempt a = Probe(file, !readOnly);
                if (a.status != OpenStatus::Ok) return a;
            } else if (!readOnly) {
                Attempt a = CreateNewSave(file);
                if (a.status != OpenStatus::Ok) return a;
            }
        }
        int rc = !memory && readOnly
                     ? OpenReader(file)
                     : sqlite3_open_v2(file.c_str(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, "cannot open the file");
        sqlite3_extended_result_codes(db, 1);
        // The save tool may read while the game writes; wait a little rather than fail.
        sqlite3_busy_timeout(db, 2000);

        // SQLite quietly opens a file it may not write read-only; saving would then fail frame
        // after frame, so say so now.
        if (!memory && !readOnly && sqlite3_db_readonly(db, "main") == 1)
            return {OpenStatus::Failed, "the file is read-only"};
        if (!memory) {
            // Before anything is written (the switch to WAL rewrites the header).
            Attempt a = CheckIdentity();
            if (a.status != OpenStatus::Ok) return a;
        }
        if (!memory && !readOnly) {
            rc = Exec("PRAGMA journal_mode=WAL");
            if (rc != SQLITE_OK) return Fail(rc, "cannot use the file");
            // With WAL, NORMAL makes every commit durable against the process dying at any point
            // (killed, crashed): the commit sits in the -wal file as soon as COMMIT returns, and
            // a torn tail is ignored on the next open. Only a power cut can lose the last few
            // commits, and even then the file stays consistent. FULL would add an fsync to every
            // frame that saved, which costs far more than a frame on phone storage.
            rc = Exec("PRAGMA synchronous=NORMAL");
            if (rc != SQLITE_OK) return Fail(rc, "cannot use the file");
            // SQLite folds the -wal into the file only once it holds 1000 pages (4 MB), so a
            // nearly full phone would stop saving partway. Folding it in after any commit that
            // leaves it past 64 pages (256 KB), and cutting it back once it has been folded in,
            // keeps the save's extra room needs to well under a megabyte.
            rc = Exec(fmt::format("PRAGMA wal_autocheckpoint={}; PRAGMA journal_size_limit={}", kWalCheckpointPages,
                                  kWalSizeLimitBytes)
                          .c_str());
            if (rc != SQLITE_OK) return Fail(rc, "cannot use the file");
        }

        int version = 0;
        {
            Statement s(db, "PRAGMA user_version");
            if (!s.Ok()) return Fail(s.PrepareCode(), "cannot read the file");
            rc = sqlite3_step(s.get());
            if (rc != SQLITE_ROW) return Fail(rc, "cannot read the file");
            version = sqlite3_column_int(s.get(), 0);
        }
        if (version > kFormatVersion)
            return {OpenStatus::Failed,
                    fmt::format("the file was written by a newer version of the game (format {}, this one reads {})",
                                version, kFormatVersion)};

        if (!readOnly) {
            rc = Exec("BEGIN IMMEDIATE");
            if (rc == SQLITE_OK) rc = Exec(kSchema);
            if (rc == SQLITE_OK && version == 0)
                rc = Exec(fmt::format("PRAGMA user_version={}", kFormatVersion).c_str());
            // Saves from before the mark get it now.
            if (rc == SQLITE_OK) rc = Exec(fmt::format("PRAGMA application_id={}", kApplicationId).c_str());
            if (rc == SQLITE_OK) rc = Exec("COMMIT");
            if (rc != SQLITE_OK) {
                Attempt a = Fail(rc, "cannot write the file");
                if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
                return a;
            }
        } else {
            Statement s(
                db,
                "SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN ('prefs','events','event_params')");
            if (!s.Ok()) return Fail(s.PrepareCode(), "cannot read the file");
            rc = sqlite3_step(s.get());
            if (rc != SQLITE_ROW) return Fail(rc, "cannot read the file");
            hasTables = sqlite3_column_int(s.get(), 0) == 3;
        }

        if (hasTables) {
            Attempt a = Load();
            if (a.status != OpenStatus::Ok) return a;
        }
        if (!memory && !readOnly) {
            Statement id(db, "SELECT id FROM save_id LIMIT 1");
            if (id.Ok() && sqlite3_step(id.get()) == SQLITE_ROW) saveId = ColumnText(id.get(), 0);
            // A log created now gets its record before any of the game's changes go into it.
            if (!saveId.empty() && !ReadWalSalts(path + "-wal").valid) {
                Statement start(db, "INSERT OR REPLACE INTO wal_owner(rowid, save, salt1, salt2) VALUES(1, ?1, 0, 0)");
                if (start.Ok()) {
                    start.BindText(1, saveId);
                    start.Run();
                }
            }
            RecordWalOwner();
        }
        if (!readOnly) {
            upsert = Statement(db,
                               "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
            erase = Statement(db, "DELETE FROM prefs WHERE key = ?1");
            eraseAll = Statement(db, "DELETE FROM prefs");
            insertEvent = Statement(db, "INSERT INTO events(sink, name, time) VALUES(?1, ?2, ?3)");
            insertParam = Statement(db,
                                    "INSERT INTO event_params(event_id, position, name, kind, value) "
                                    "VALUES(?1, ?2, ?3, ?4, ?5)");
            for (const Statement* s : {&upsert, &erase, &eraseAll, &insertEvent, &insertParam})
                if (!s->Ok()) return Fail(s->PrepareCode(), "the file does not hold a save");
        }
        return {};
    }

    // Ours: marked with our application id, or unmarked and holding nothing but our tables (a
    // new or empty file, or a save from before the mark). Anything else belongs to someone else.
    Attempt CheckIdentity() {
        Statement id(db, "PRAGMA application_id");
        if (!id.Ok()) return Fail(id.PrepareCode(), "cannot read the file");
        int rc = sqlite3_step(id.get());
        if (rc != SQLITE_ROW) return Fail(rc, "cannot read the file");
        const int32_t appId = sqlite3_column_int(id.get(), 0);
        if (appId == kApplicationId) return {};
        if (appId != 0)
            return {OpenStatus::Failed,
                    fmt::format("the file is a database of another program (application id {:#010x}), not a save of "
                                "this game; it was left as it is",
                                static_cast<uint32_t>(appId))};
        Statement names(db,
                        "SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name");
        if (!names.Ok()) return Fail(names.PrepareCode(), "cannot read the file");
        std::vector<std::string> foreign;
        while ((rc = sqlite3_step(names.get())) == SQLITE_ROW) {
            std::string name = ColumnText(names.get(), 0);
            if (std::find(std::begin(kOurTables), std::end(kOurTables), name) == std::end(kOurTables))
                foreign.push_back(std::move(name));
        }
        if (rc != SQLITE_DONE) return Fail(rc, "cannot read the file");
        if (foreign.empty()) return {};
        std::string list;
        for (size_t i = 0; i < foreign.size() && i < 5; ++i) list += (i ? ", " : "") + foreign[i];
        if (foreign.size() > 5) list += fmt::format(" and {} more", foreign.size() - 5);
        return {OpenStatus::Failed,
                fmt::format("the file is a database of another program (it holds {}), not a save of this game; it "
                            "was left as it is",
                            list)};
    }

    Attempt Load() {
        Statement s(db, "SELECT key, value FROM prefs");
        if (!s.Ok()) return Fail(s.PrepareCode(), "the file does not hold a save");
        int rc;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            std::string key = ColumnText(s.get(), 0);
            switch (sqlite3_column_type(s.get(), 1)) {
                case SQLITE_INTEGER: {
                    const int64_t v = sqlite3_column_int64(s.get(), 1);
                    if (v < INT32_MIN || v > INT32_MAX)
                        values[std::move(key)] = PrefValue{v};
                    else
                        values[std::move(key)] = PrefValue{static_cast<int32_t>(v)};
                    break;
                }
                case SQLITE_FLOAT: {
                    const double v = sqlite3_column_double(s.get(), 1);
                    if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) {
                        Log::Warningf("PrefStore : key {} holds {}, which is not a finite 32-bit float; ignored", key,
                                      v);
                        continue;
                    }
                    values[std::move(key)] = PrefValue{static_cast<float>(v)};
                    break;
                }
                case SQLITE_TEXT: values[std::move(key)] = PrefValue{ColumnText(s.get(), 1)}; break;
                default: Log::Warningf("PrefStore : key {} holds a value of no known kind; ignored", key); break;
            }
        }
        if (rc != SQLITE_DONE) return Fail(rc, "cannot read the file");
        return {};
    }

    bool Dirty() const { return clearAll || !dirtyKeys.empty() || !pendingEvents.empty(); }

    // Writes every pending change; the caller owns the transaction.
    int WritePending() {
        int rc = SQLITE_DONE;
        if (clearAll && (rc = eraseAll.Run()) != SQLITE_DONE) return rc;
        for (const std::string& key : dirtyKeys) {
            const auto it = values.find(key);
            if (it == values.end()) {
                erase.BindText(1, key);
                rc = erase.Run();
            } else {
                upsert.BindText(1, key);
                const auto& v = it->second.value;
                if (const auto* i = std::get_if<int32_t>(&v))
                    sqlite3_bind_int(upsert.get(), 2, *i);
                else if (const auto* wide = std::get_if<int64_t>(&v))
                    sqlite3_bind_int64(upsert.get(), 2, *wide);
                else if (const auto* f = std::get_if<float>(&v))
                    sqlite3_bind_double(upsert.get(), 2, *f);
                else
                    upsert.BindText(2, std::get<std::string>(v));
                rc = upsert.Run();
            }
            if (rc != SQLITE_DONE) return rc;
        }
        for (const RecordedEvent& e : pendingEvents) {
            insertEvent.BindText(1, e.sink);
            insertEvent.BindText(2, e.name);
            insertEvent.BindText(3, e.time);
            if ((rc = insertEvent.Run()) != SQLITE_DONE) return rc;
            const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
            int position = 0;
            for (const EventParam& p : e.params) {
                sqlite3_stmt* s = insertParam.get();
                sqlite3_bind_int64(s, 1, id);
                sqlite3_bind_int(s, 2, position++);
                insertParam.BindText(3, p.name);
                std::visit(
                    [&](const auto& v) {
                        using T = std::decay_t<decltype(v)>;
                        if constexpr (std::is_same_v<T, int64_t>) {
                            insertParam.BindText(4, "int");
                            sqlite3_bind_int64(s, 5, v);
                        } else if constexpr (std::is_same_v<T, double>) {
                            insertParam.BindText(4, "double");
                            sqlite3_bind_double(s, 5, v);  // NaN is kept as NULL
                        } else if constexpr (std::is_same_v<T, std::string>) {
                            insertParam.BindText(4, "string");
                            insertParam.BindText(5, v);
                        } else {
                            insertParam.BindText(4, "bool");
                            sqlite3_bind_int(s, 5, v ? 1 : 0);
                        }
                    },
                    p.value);
                if ((rc = insertParam.Run()) != SQLITE_DONE) return rc;
            }
        }
        return SQLITE_DONE;
    }
};

PrefStore::PrefStore(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

PrefStore::~PrefStore() {
    if (_impl->Dirty() && !_impl->readOnly) CommitIfDirty();
}

std::unique_ptr<PrefStore> PrefStore::Open(const std::string& path, std::string* error, const PrefOpenOptions& options,
                                           bool* damaged) {
    if (damaged) *damaged = false;
    auto fail = [&](std::string message) -> std::unique_ptr<PrefStore> {
        if (error) *error = std::move(message);
        return nullptr;
    };
    if (path.empty()) return fail("no save path was given");

    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (fs::is_directory(status)) return fail(fmt::format("the save {} is a folder, not a file", path));
    // Opening a FIFO blocks until someone writes to it, and a device or socket is never a save.
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        const char* what = fs::is_fifo(status)             ? "a FIFO"
                           : fs::is_socket(status)         ? "a socket"
                           : fs::is_character_file(status) ? "a character device"
                           : fs::is_block_file(status)     ? "a block device"
                                                           : "not a regular file";
        return fail(fmt::format("the save {} is {}, not a file; it was left as it is", path, what));
    }
    if (options.readOnly) {
        if (!fs::exists(status)) return fail(fmt::format("there is no save at {}", path));
    } else {
        const fs::path folder = fs::path(path).parent_path();
        if (!folder.empty()) {
            fs::create_directories(folder, ec);
            if (ec || !fs::is_directory(folder, ec))
                return fail(fmt::format("cannot create the save folder {}: {}", folder.string(),
                                        ec ? ec.message() : "a file of that name is in the way"));
        }
    }

    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->readOnly = options.readOnly;
    Attempt a;
    if (!options.holder.empty() && !options.readOnly) {
        impl->lock = std::make_unique<SaveLock>();
        if (std::string why = impl->lock->Acquire(path, options.holder); !why.empty())
            a = {OpenStatus::Failed, std::move(why)};
    }
    if (a.status == OpenStatus::Ok) a = impl->Connect(path, false);

    if (a.status == OpenStatus::Damaged && options.repairDamaged && !options.readOnly) {
        auto lock = std::move(impl->lock);
        impl = std::make_unique<Impl>();
        impl->lock = std::move(lock);
        impl->path = path;
        std::string moved, moveError;
        if (!MoveAside(path, moved, moveError)) {
            if (damaged) *damaged = true;
            return fail(fmt::format("the save {} is damaged ({}) and could not be set aside: {}; nothing was changed",
                                    path, a.message, moveError));
        }
        Log::Errorf("PrefStore : the save {} is damaged ({}); it was moved to {} and a new empty save was started",
                    path, a.message, moved);
        impl->movedAside = moved;
        a = impl->Connect(path, false);
    }

    switch (a.status) {
        case OpenStatus::Ok: return std::unique_ptr<PrefStore>(new PrefStore(std::move(impl)));
        case OpenStatus::Damaged:
            if (damaged) *damaged = true;
            return fail(fmt::format("the save {} is damaged: {}", path, a.message));
        case OpenStatus::Failed: break;
    }
    // SQLite's own words do not say the usual cause: it needs to create files beside the save.
    std::string folder = fs::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    if (access(folder.c_str(), W_OK) != 0) a.message += fmt::format(" (the folder {} cannot be written)", folder);
    return fail(fmt::format("cannot use the save {}: {}", path, a.message));
}

std::unique_ptr<PrefStore> PrefStore::OpenInMemory() {
    auto impl = std::make_unique<Impl>();
    const Attempt a = impl->Connect(":memory:", true);
    if (a.status != OpenStatus::Ok) {
        // Only running out of memory gets here; a store is still handed out, it just cannot commit.
        Log::Errorf("PrefStore : cannot start a store in memory: {}", a.message);
        impl->Close();
        impl->readOnly = true;
        impl->hasTables = false;
    }
    return std::unique_ptr<PrefStore>(new PrefStore(std::move(impl)));
}

const std::string& PrefStore::Path() const { return _impl->path; }
const std::string& PrefStore::MovedAsidePath() const { return _impl->movedAside; }
const std::string& PrefStore::CommitError() const { return _impl->commitError; }

bool PrefStore::HasKey(std::string_view key) const { return _impl->values.find(key) != _impl->values.end(); }

std::optional<PrefValue> PrefStore::Find(std::string_view key) const {
    const auto it = _impl->values.find(key);
    if (it == _impl->values.end()) return std::nullopt;
    return it->second;
}

int32_t PrefStore::GetInt(std::string_view key, int32_t defaultValue) const {
    const auto it = _impl->values.find(key);
    if (it == _impl->values.end()) return defaultValue;
    const auto* v = std::get_if<int32_t>(&it->second.value);
    return v ? *v : defaultValue;
}

float PrefStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto it = _impl->values.find(key);
    if (it == _impl->values.end()) return defaultValue;
    const auto* v = std::get_if<float>(&it->second.value);
    return v ? *v : defaultValue;
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto it = _impl->values.find(key);
    if (it == _impl->values.end()) return std::string(defaultValue);
    const auto* v = std::get_if<std::string>(&it->second.value);
    return v ? *v : std::string(defaultValue);
}

namespace {
// Same kind and same bits: -0.0 replacing 0.0 is a change.
bool Same(const PrefValue& a, const PrefValue& b) {
    const auto* fa = std::get_if<float>(&a.value);
    const auto* fb = std::get_if<float>(&b.value);
    if (fa && fb) return std::memcmp(fa, fb, sizeof(float)) == 0;
    return a == b;
}

template <class Map>
void Put(Map& values, std::set<std::string, std::less<>>& dirty, std::string_view key, PrefValue value) {
    const auto it = values.find(key);
    if (it != values.end()) {
        if (Same(it->second, value)) return;
        it->second = std::move(value);
    } else {
        values.emplace(std::string(key), std::move(value));
    }
    if (dirty.find(key) == dirty.end()) dirty.emplace(key);
}
}  // namespace

void PrefStore::SetInt(std::string_view key, int32_t value) { Put(_impl->values, _impl->dirtyKeys, key, {value}); }

int64_t PrefStore::GetInt64(std::string_view key, int64_t defaultValue) const {
    const auto it = _impl->values.find(key);
    if (it == _impl->values.end()) return defaultValue;
    if (const auto* v = std::get_if<int32_t>(&it->second.value)) return *v;
    const auto* wide = std::get_if<int64_t>(&it->second.value);
    return wide ? *wide : defaultValue;
}

void PrefStore::SetInt64(std::string_view key, int64_t value) {
    if (value >= INT32_MIN && value <= INT32_MAX)
        Put(_impl->values, _impl->dirtyKeys, key, {static_cast<int32_t>(value)});
    else
        Put(_impl->values, _impl->dirtyKeys, key, {value});
}

void PrefStore::SetFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        Log::Warningf("PrefStore : SetFloat({}) was given {}; 0 was stored instead", key, value);
        value = 0.0f;
    }
    Put(_impl->values, _impl->dirtyKeys, key, {value});
}

void PrefStore::SetString(std::string_view key, std::string_view value) {
    Put(_impl->values, _impl->dirtyKeys, key, {std::string(value)});
}

void PrefStore::Set(std::string_view key, const PrefValue& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int32_t>)
                SetInt(key, v);
            else if constexpr (std::is_same_v<T, int64_t>)
                SetInt64(key, v);
            else if constexpr (std::is_same_v<T, float>)
                SetFloat(key, v);
            else
                SetString(key, v);
        },
        value.value);
}

void PrefStore::DeleteKey(std::string_view key) {
    const auto it = _impl->values.find(key);
    if (it == _impl->values.end()) return;
    _impl->values.erase(it);
    if (_impl->dirtyKeys.find(key) == _impl->dirtyKeys.end()) _impl->dirtyKeys.emplace(key);
}

void PrefStore::DeleteAll() {
    _impl->values.clear();
    _impl->dirtyKeys.clear();
    _impl->clearAll = true;
}

std::vector<std::pair<std::string, PrefValue>> PrefStore::Entries() const {
    return {_impl->values.begin(), _impl->values.end()};
}

void PrefStore::RecordEvent(std::string_view sink, std::string_view name, std::vector<EventParam> params) {
    _impl->pendingEvents.push_back(
        RecordedEvent{std::string(sink), std::string(name), std::move(params), Clock::Now().ToIso8601()});
}

std::vector<RecordedEvent> PrefStore::Events() const {
    std::vector<RecordedEvent> out;
    Impl& impl = *_impl;
    if (impl.db && impl.hasTables) {
        std::map<sqlite3_int64, size_t> index;
        Statement events(impl.db, "SELECT id, sink, name, time FROM events ORDER BY id");
        if (events.Ok()) {
            while (sqlite3_step(events.get()) == SQLITE_ROW) {
                sqlite3_stmt* s = events.get();
                index[sqlite3_column_int64(s, 0)] = out.size();
                out.push_back(RecordedEvent{ColumnText(s, 1), ColumnText(s, 2), {}, ColumnText(s, 3)});
            }
        }
        Statement params(impl.db, "SELECT event_id, name, kind, value FROM event_params ORDER BY event_id, position");
        if (params.Ok()) {
            while (sqlite3_step(params.get()) == SQLITE_ROW) {
                sqlite3_stmt* s = params.get();
                const auto it = index.find(sqlite3_column_int64(s, 0));
                const std::string kind = ColumnText(s, 2);
                if (it == index.end() || !IsSinkKind(kind)) continue;
                EventParam::Value value;
                if (kind == "int")
                    value = static_cast<int64_t>(sqlite3_column_int64(s, 3));
                else if (kind == "double")
                    value = sqlite3_column_type(s, 3) == SQLITE_NULL ? std::nan("") : sqlite3_column_double(s, 3);
                else if (kind == "string")
                    value = ColumnText(s, 3);
                else
                    value.emplace<bool>(sqlite3_column_int64(s, 3) != 0);
                out[it->second].params.emplace_back(ColumnText(s, 1), std::move(value));
            }
        }
    }
    out.insert(out.end(), impl.pendingEvents.begin(), impl.pendingEvents.end());
    return out;
}

bool PrefStore::IsDirty() const { return _impl->Dirty(); }

bool PrefStore::CommitIfDirty() {
    Impl& impl = *_impl;
    if (!impl.Dirty()) return true;
    if (impl.readOnly || !impl.db) {
        if (!impl.failing) Log::Error("PrefStore : this store was opened read-only; changes stay in memory");
        impl.failing = true;
        impl.commitError = "the store was opened read-only";
        return false;
    }
    int rc = impl.Exec("BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) {
        rc = impl.WritePending();
        if (rc == SQLITE_DONE) rc = impl.Exec("COMMIT");
    }
    if (rc != SQLITE_OK) {
        const std::string message = impl.Error();
        if (!sqlite3_get_autocommit(impl.db)) impl.Exec("ROLLBACK");
        if (!impl.failing)
            Log::Errorf("PrefStore : could not save to {}: {}; will try again",
                        impl.path.empty() ? "memory" : impl.path, message);
        impl.failing = true;
        impl.commitError = message;
        return false;
    }
    impl.RecordWalOwner();
    if (impl.failing) Log::Infof("PrefStore : saving to {} works again", impl.path);
    impl.failing = false;
    impl.commitError.clear();
    impl.dirtyKeys.clear();
    impl.clearAll = false;
    impl.pendingEvents.clear();
    return true;
}

std::vector<std::string> PrefStore::CheckIntegrity() const {
    Impl& impl = *_impl;
    if (!impl.db) return {"the store is not open"};
    Statement check(impl.db, "PRAGMA integrity_check");
    if (!check.Ok()) return {impl.Error()};
    std::vector<std::string> problems;
    int rc;
    while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
        std::string line = ColumnText(check.get(), 0);
        if (line != "ok") problems.push_back(std::move(line));
    }
    if (rc != SQLITE_DONE) problems.push_back(impl.Error());
    return problems;
}

std::string DefaultSavePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are to be ignored, so a stray setting cannot scatter saves around.
    if (xdg && xdg[0] == '/') return (fs::path(xdg) / "menagerie" / "save.db").string();
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0] != '\0') {
        home = h;
    } else {
        std::vector<char> buffer(16384);
        passwd pw{};
        passwd* found = nullptr;
        if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    if (home.empty()) home = ".";
    return (fs::path(home) / ".local" / "share" / "menagerie" / "save.db").string();
}

namespace {
PrefStore* g_installed = nullptr;
}

PrefStore& Prefs::Current() {
    if (g_installed) return *g_installed;
    static std::unique_ptr<PrefStore> fallback = [] {
        Log::Warning("Prefs : no store was installed; using one in memory that is never saved");
        return PrefStore::OpenInMemory();
    }();
    return *fallback;
}

PrefStore* Prefs::Installed() { return g_installed; }
void Prefs::Install(PrefStore* store) { g_installed = store; }

Prefs::Scope::Scope(PrefStore& store) : _previous(g_installed) { g_installed = &store; }
Prefs::Scope::~Scope() { g_installed = _previous; }

}  // namespace eng
