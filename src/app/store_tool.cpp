/*
 * Reads or edits a save from the command line. Parse turns the arguments into a Command and checks
 * its form, ParseValue converts the operand of set, and RunStoreTool opens the store and runs the
 * one command. Mistakes in the arguments are found before the store is opened and end with status
 * 2. Status 1 stands for a save that is missing, cannot be opened or fails its check, for an
 * absent key, and for a failed write. Edits end with a Flush, whose result decides the status.
 */
#include "store_tool.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <optional>

#include "json/json.h"
#include "prefs/pref_store.h"

namespace {

constexpr const char* kUsage =
    "usage: menagerie store [--store PATH] COMMAND\n"
    "  dump                                  all keys as one JSON object\n"
    "  get KEY                               the value alone; exit 1 if absent\n"
    "  set KEY VALUE (--int|--float|--string)\n"
    "  delete KEY\n"
    "  reset                                 delete every key (recorded events stay)\n"
    "  check                                 integrity check; exit 0 when sound\n"
    "  events                                recorded analytics and attribution events, one JSON object a line\n"
    "KEY is the key as the store holds it, suffix included (LEVEL1).\n";

// The parsed command line. An empty store means the default save path, and kindFlag keeps the type
// flag as typed, for use in messages.
struct Command {
    std::string store;
    std::string name;
    std::vector<std::string> operands;
    std::optional<eng::PrefKind> kind;
    std::string kindFlag;
    bool help = false;
};

// Wraps the message so that an empty optional can stand for success.
struct UsageError {
    std::string message;
};

// Returns nothing when the command can run or help was asked for, so the caller must test help
// before using name and operands.
std::optional<UsageError> Parse(const std::vector<std::string>& args, Command& command) {
    // The leading word "store" is optional and skipped if present.
    size_t i = !args.empty() && args[0] == "store" ? 1 : 0;
    bool storeGiven = false;
    bool optionsEnded = false;
    std::vector<std::string> positional;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" and everything after "--" are operands, so a key that starts with a dash can
        // be given as: get -- -KEY.
        if (optionsEnded || !a.starts_with("-") || a == "-") {
            positional.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
        } else if (a == "--help" || a == "-h") {
            command.help = true;
        } else if (a == "--store" || a.starts_with("--store=")) {
            if (storeGiven) return UsageError{"--store is given twice"};
            // Kept apart from the path so that a second --store is refused in either spelling.
            storeGiven = true;
            if (a == "--store") {
                if (i + 1 >= args.size()) return UsageError{"--store needs a path"};
                command.store = args[++i];
            } else {
                // 8 is the length of "--store=", so "--store=a.db" leaves "a.db".
                command.store = a.substr(8);
            }
            if (command.store.empty()) return UsageError{"--store needs a path"};
        } else if (a == "--int" || a == "--float" || a == "--string") {
            // Repeating the same flag is refused as well, not just mixing two.
            if (command.kind)
                return UsageError{"give only one of --int, --float, --string (got " + command.kindFlag + " and " + a +
                                  ")"};
            command.kind = a == "--int"     ? eng::PrefKind::Int
                           : a == "--float" ? eng::PrefKind::Float
                                            : eng::PrefKind::String;
            command.kindFlag = a;
        } else if (a.size() > 1 && a[1] != '-' && (std::isdigit(static_cast<unsigned char>(a[1])) || a[1] == '.')) {
            // "-5" and "-.5" come here, so set KEY -5 --int needs no "--". "-inf" does not, and
            // ends as an unknown option.
            positional.push_back(a);  // a negative number
        } else {
            return UsageError{"unknown option " + a};
        }
    }
    // Help wins over a missing or wrong command, but not over a bad option, which has already
    // returned from the loop.
    if (command.help) return std::nullopt;
    if (positional.empty()) return UsageError{"missing command (dump, get, set, delete, reset, check, events)"};
    command.name = positional[0];
    command.operands.assign(positional.begin() + 1, positional.end());

    // One row per command: its name, the exact number of operands, and the form shown when that
    // number is wrong. A new command needs a row here and a branch in RunStoreTool.
    struct Shape {
        const char* name;
        size_t operands;
        const char* form;
    };
    static const Shape kShapes[] = {
        {"dump", 0, "dump"},         {"get", 1, "get KEY"}, {"set", 2, "set KEY VALUE (--int|--float|--string)"},
        {"delete", 1, "delete KEY"}, {"reset", 0, "reset"}, {"check", 0, "check"},
        {"events", 0, "events"},
    };
    const Shape* shape = nullptr;
    for (const Shape& s : kShapes)
        if (command.name == s.name) shape = &s;
    if (!shape) return UsageError{"unknown command " + command.name};
    // The count must match exactly: get alone reports "missing arguments: get KEY", and get A B
    // reports "too many arguments: get KEY".
    if (command.operands.size() != shape->operands)
        return UsageError{std::string(command.operands.size() < shape->operands ? "missing" : "too many") +
                          " arguments: " + shape->form};
    // The type has to be stated because text such as 1 would do as an integer, a float or a
    // string.
    if (command.name == "set" && !command.kind) return UsageError{"set needs one of --int, --float, --string"};
    // A type flag on another command is refused and not silently ignored.
    if (command.name != "set" && command.kind) return UsageError{command.kindFlag + " applies only to set"};
    return std::nullopt;
}

// from_chars ignores the locale and takes no leading plus or spaces. A number must use up the
// whole text, so "12x" gives nothing.
std::optional<eng::PrefValue> ParseValue(const std::string& text, eng::PrefKind kind) {
    const char* end = text.data() + text.size();
    switch (kind) {
        case eng::PrefKind::Int: {
            int32_t v = 0;
            const auto r = std::from_chars(text.data(), end, v);
            // A number too large for 32 bits, such as 3000000000, sets ec to an error and is
            // refused, not cut down.
            if (r.ec != std::errc() || r.ptr != end) return std::nullopt;
            return eng::PrefValue{v};
        }
        case eng::PrefKind::Float: {
            float v = 0;
            const auto r = std::from_chars(text.data(), end, v);
            // from_chars reads "inf" and "nan" without an error, so isfinite has to refuse them;
            // "1e39" is beyond a float and already fails through ec.
            if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return std::nullopt;
            return eng::PrefValue{v};
        }
        case eng::PrefKind::String: return eng::PrefValue{text};
        case eng::PrefKind::Int64: {
            int64_t v = 0;
            const auto r = std::from_chars(text.data(), end, v);
            if (r.ec != std::errc() || r.ptr != end) return std::nullopt;
            return eng::PrefValue{v};
        }
    }
    return std::nullopt;
}

// Appends the value as JSON. The last branch assumes a string, and std::get throws on anything
// else, so a new value type needs its own test before it.
void AppendValue(std::string& out, const eng::PrefValue& value) {
    if (const auto* i = std::get_if<int32_t>(&value.value))
        eng::AppendJsonInt(out, *i);
    else if (const auto* wide = std::get_if<int64_t>(&value.value))
        eng::AppendJsonInt(out, *wide);
    else if (const auto* f = std::get_if<float>(&value.value))
        eng::AppendJsonFloat(out, *f);
    else
        eng::AppendJsonString(out, std::get<std::string>(value.value));
}

// Builds the object by hand, so the keys come in a fixed order, and each name and text goes
// through AppendJsonString to be quoted.
std::string EventLine(const eng::RecordedEvent& e) {
    std::string line = "{\"sink\":";
    eng::AppendJsonString(line, e.sink);
    line += ",\"name\":";
    eng::AppendJsonString(line, e.name);
    line += ",\"params\":{";
    // The comma goes in front of every parameter but the first, so an event with none prints
    // "params":{}.
    bool first = true;
    for (const eng::EventParam& p : e.params) {
        if (!first) line += ',';
        first = false;
        eng::AppendJsonString(line, p.name);
        line += ':';
        // Whatever is not an int64_t, a double or a string prints as true or false, so a new
        // parameter type needs a branch of its own.
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int64_t>)
                    eng::AppendJsonInt(line, v);
                else if constexpr (std::is_same_v<T, double>) {
                    // The record keeps what was sent; JSON has no NaN, so it shows as null.
                    if (std::isfinite(v))
                        eng::AppendJsonDouble(line, v);
                    else
                        line += "null";
                } else if constexpr (std::is_same_v<T, std::string>)
                    eng::AppendJsonString(line, v);
                else
                    line += v ? "true" : "false";
            },
            p.value);
    }
    line += "},\"time\":";
    eng::AppendJsonString(line, e.time);
    line += '}';
    return line;
}

}  // namespace

// Uses the standard streams; the overload below does the work and takes any pair of streams, so
// its output can be captured.
int RunStoreTool(const std::vector<std::string>& args) { return RunStoreTool(args, std::cout, std::cerr); }

int RunStoreTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Command command;
    if (const auto usage = Parse(args, command)) {
        err << "menagerie store: " << usage->message << "\n" << kUsage;
        return 2;
    }
    if (command.help) {
        out << kUsage;
        return 0;
    }
    std::optional<eng::PrefValue> value;
    if (command.name == "set") {
        // Parse has made sure that there are two operands and a kind. Converting here, before the
        // store is opened, means that a bad value touches no file.
        value = ParseValue(command.operands[1], *command.kind);
        if (!value) {
            // A string is accepted whatever it holds, and the flags offer no other type, so a
            // failure that is not Int must be Float.
            const char* what = *command.kind == eng::PrefKind::Int ? "a 32-bit integer" : "a finite 32-bit float";
            err << "menagerie store: " << command.operands[1] << " is not " << what << " (" << command.kindFlag
                << ")\n";
            return 2;
        }
    }

    const std::string path = command.store.empty() ? eng::DefaultSavePath() : command.store;
    const std::string& name = command.name;
    // These commands open the store read-only, without a holder, and need a save that exists. set
    // and reset go on to Open even when there is no file.
    const bool reads = name == "dump" || name == "get" || name == "check" || name == "events";
    std::error_code ec;
    // With ec given, exists does not throw; a path that cannot be examined counts as absent.
    if (!std::filesystem::exists(path, ec) && (reads || name == "delete")) {
        if (name == "delete") return 0;  // nothing to delete, and no reason to make a save for it
        err << "menagerie store: there is no save at " << path << "\n";
        return 1;
    }

    // Only reset may set a damaged file aside: it is the one command whose outcome is the same
    // either way (an empty save), and the old file is kept under its new name.
    eng::PrefOpenOptions options;
    options.readOnly = reads;
    options.repairDamaged = name == "reset";
    // An edit made while the game runs would be lost when the game next saves that key.
    if (!reads) options.holder = "menagerie store " + name;
    std::string error;
    bool damaged = false;
    // Open reports damage separately from the error text, so the hint about reset is printed only
    // where reset would help.
    auto store = eng::PrefStore::Open(path, &error, options, &damaged);
    if (!store) {
        err << "menagerie store: " << error << "\n";
        // For check the error is itself the answer, so it gets no hint.
        if (damaged && name != "check")
            err << "menagerie store: nothing was changed; `menagerie store --store " << path
                << " reset` sets the file aside and starts a new save\n";
        return 1;
    }

    if (name == "dump") {
        // The line is put together first and written in one go; a store without keys prints {}.
        std::string line = "{";
        bool first = true;
        for (const auto& [key, v] : store->Entries()) {
            if (!first) line += ',';
            first = false;
            eng::AppendJsonString(line, key);
            line += ':';
            AppendValue(line, v);
        }
        line += "}\n";
        out << line;
        return 0;
    }
    if (name == "get") {
        const auto found = store->Find(command.operands[0]);
        if (!found) {
            err << "menagerie store: no key " << command.operands[0] << " in " << path << "\n";
            return 1;
        }
        std::string text;
        // A string comes out raw, without the quotes and escapes that dump gives it; other types
        // print as they do in dump.
        if (const auto* s = std::get_if<std::string>(&found->value))
            text = *s;
        else
            AppendValue(text, *found);
        out << text << "\n";
        return 0;
    }
    if (name == "events") {
        // With no events nothing is printed, and the status is still 0.
        for (const eng::RecordedEvent& e : store->Events()) out << EventLine(e) << "\n";
        return 0;
    }
    if (name == "check") {
        // Problems go to the error stream, each with the path in front, so the normal output holds
        // "ok" or nothing.
        const auto problems = store->CheckIntegrity();
        if (problems.empty()) {
            out << "ok\n";
            return 0;
        }
        for (const std::string& p : problems) err << "menagerie store: " << path << ": " << p << "\n";
        return 1;
    }

    // reset takes no operand; its key stays empty and is not used.
    const std::string key = command.operands.empty() ? std::string() : command.operands[0];
    if (name == "set") {
        store->Set(key, *value);
    } else if (name == "delete") {
        // Whether the key was there is not asked, so deleting an absent one also ends with 0 once
        // the flush succeeds.
        store->DeleteKey(key);
    } else {
        store->DeleteAll();
    }
    // The edit counts as done only when Flush returns true; otherwise the status is 1.
    if (!store->Flush()) {
        err << "menagerie store: could not write " << path << "\n";
        return 1;
    }
    return 0;
}
