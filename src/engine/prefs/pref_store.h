// The device key-value preference store: 32-bit ints, 32-bit floats and strings by key, kept in
// an SQLite database beside the user's data. Writes land in memory at once and reach the file in
// one transaction per frame (CommitIfDirty), so a crash loses at most the frame in progress and
// never leaves a half-written save.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace eng {

// Int64 holds only integers outside 32 bits (a Unix time after 2038): every value that fits is an
// Int, stored exactly as a 32-bit reader expects.
enum class PrefKind { Int = 0, Float = 1, String = 2, Int64 = 3 };

struct PrefValue {
    std::variant<int32_t, float, std::string, int64_t> value;

    PrefKind Kind() const { return static_cast<PrefKind>(value.index()); }
    friend bool operator==(const PrefValue&, const PrefValue&) = default;
};

// One typed parameter of a recorded analytics or attribution event.
struct EventParam {
    using Value = std::variant<int64_t, double, std::string, bool>;

    std::string name;
    Value value;

    // Overloads by kind, so a string literal never turns into a bool.
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) EventParam(std::string n, T v)
        : name(std::move(n)), value(std::in_place_type<int64_t>, v) {}
    template <class T>
    requires std::is_floating_point_v<T> EventParam(std::string n, T v)
        : name(std::move(n)), value(std::in_place_type<double>, v) {}
    EventParam(std::string n, bool v) : name(std::move(n)), value(std::in_place_type<bool>, v) {}
    EventParam(std::string n, const char* v) : name(std::move(n)), value(std::in_place_type<std::string>, v) {}
    EventParam(std::string n, std::string v)
        : name(std::move(n)), value(std::in_place_type<std::string>, std::move(v)) {}
    EventParam(std::string n, std::string_view v) : name(std::move(n)), value(std::in_place_type<std::string>, v) {}
    EventParam(std::string n, Value v) : name(std::move(n)), value(std::move(v)) {}

    friend bool operator==(const EventParam&, const EventParam&) = default;
};

struct RecordedEvent {
    std::string sink;  // "analytics" or "attribution"
    std::string name;
    std::vector<EventParam> params;  // in the order they were given
    std::string time;                // local time of recording, ISO 8601 as DateTime writes it

    friend bool operator==(const RecordedEvent&, const RecordedEvent&) = default;
};

inline constexpr std::string_view kAnalyticsSink = "analytics";
inline constexpr std::string_view kAttributionSink = "attribution";

struct PrefOpenOptions {
    // A damaged file is moved aside (with its -wal and -shm) and a new empty store starts.
    // Off: Open fails and reports the damage instead.
    bool repairDamaged = true;
    // Never create, convert or change the file; Open fails when it does not exist.
    bool readOnly = false;
    // Not empty: hold the save for as long as the store is open, so that no second game (or
    // editing tool) writes it meanwhile; Open fails naming the holder when another has it. The
    // text ("menagerie sim") is what such a refusal shows.
    std::string holder{};
};

class PrefStore {
public:
    // Opens (creating the folder and the file when missing) the save at `path`. Returns null and
    // puts a message naming the path into *error when the store cannot be had; *damaged then says
    // whether the file itself is broken (as opposed to unreachable). Never throws.
    static std::unique_ptr<PrefStore> Open(const std::string& path, std::string* error,
                                           const PrefOpenOptions& options = {}, bool* damaged = nullptr);
    // A store that lives only in memory (tests, and the fallback of Prefs::Current).
    static std::unique_ptr<PrefStore> OpenInMemory();

    // Commits what is still pending.
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // The file behind the store ("" in memory).
    const std::string& Path() const;
    // Where a damaged file was moved by Open ("" when nothing was moved).
    const std::string& MovedAsidePath() const;

    bool HasKey(std::string_view key) const;
    // A key that is absent or holds another kind reads as the default.
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    std::optional<PrefValue> Find(std::string_view key) const;

    void SetInt(std::string_view key, int32_t value);
    // Any stored integer, 32-bit or wider; another kind reads as the default.
    int64_t GetInt64(std::string_view key, int64_t defaultValue = 0) const;
    // Stored as an Int when it fits 32 bits, so older readers still see it.
    void SetInt64(std::string_view key, int64_t value);
    // NaN and infinities cannot be stored: they are written as 0 with a warning.
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    // A value of any kind, through the setter of its kind (the same checks apply).
    void Set(std::string_view key, const PrefValue& value);
    void DeleteKey(std::string_view key);
    // Erases every key. Recorded events stay.
    void DeleteAll();

    // Every key with its value, sorted by key.
    std::vector<std::pair<std::string, PrefValue>> Entries() const;

    // Keeps an event for the analytics or attribution record; it is committed with the frame.
    void RecordEvent(std::string_view sink, std::string_view name, std::vector<EventParam> params);
    // Committed events, oldest first, then those still pending.
    std::vector<RecordedEvent> Events() const;

    // Something was written since the last commit.
    bool IsDirty() const;
    // Writes every change since the last commit in one transaction. Returns false (and keeps the
    // changes for the next try) when the file refuses it; the failure is logged once per streak.
    bool CommitIfDirty();
    // Why the last commit failed (disk full, I/O error, ...), or "" when it worked. While it is
    // set, the changes since the last good commit exist only in memory.
    const std::string& CommitError() const;
    // Commits now; for callers that want the file current at a point of their choosing.
    bool Flush() { return CommitIfDirty(); }

    // Full consistency check of the file: empty when sound, otherwise one line per problem.
    std::vector<std::string> CheckIntegrity() const;

    struct Impl;

private:
    explicit PrefStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

// A counter's next value: it stays at the largest 32-bit integer instead of wrapping negative.
inline int32_t CountUp(int32_t n) { return n == INT32_MAX ? n : n + 1; }

// Where the player's save lives: $XDG_DATA_HOME/menagerie/save.db, or
// ~/.local/share/menagerie/save.db when that is unset.
std::string DefaultSavePath();

// The store that game code reads and writes. The app opens one and installs it; without one,
// Current() hands out a process-wide in-memory store and warns once, so nothing crashes.
class Prefs {
public:
    static PrefStore& Current();
    // The installed store or null. Install(nullptr) uninstalls; the caller keeps ownership.
    static PrefStore* Installed();
    static void Install(PrefStore* store);

    // Installs a store for the lifetime of the scope and restores the previous one after it.
    class Scope {
    public:
        explicit Scope(PrefStore& store);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        PrefStore* _previous;
    };
};

}  // namespace eng
