/*
 * Turns resource paths into cached data assets, compiled templates, scenes and text. A request
 * first passes through `Resolve`, which keeps it inside the assets folder and yields a canonical
 * file; the asset and template loaders use that file as their cache key, so two spellings of one
 * path share an object. While a file loads, its fields can load further files through
 * `AssetForField` and `TemplateForField`, so loading is recursive and a session stack records
 * which files had errors or used a broken one. Problems go to the `errors` list, and `Resources`
 * forwards static calls to the active database.
 */
#include "assets/resources.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "assets/internal.h"
#include "core/log.h"

namespace fs = std::filesystem;

namespace eng {

using detail::Json;
using detail::Recipe;
using detail::TemplateAccess;

namespace {

bool ReadFile(const fs::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = std::move(s).str();
    return !in.bad();
}

// Everything is inside `root` when its canonical form starts with root's components.
bool Inside(const fs::path& canonical, const fs::path& root) {
    // Whole components are compared, not characters, so "/data/assets2/x" is not taken to be
    // inside "/data/assets": "assets2" differs from "assets".
    auto r = root.begin(), c = canonical.begin();
    for (; r != root.end(); ++r, ++c) {
        if (r->empty()) continue;  // a trailing separator
        if (c == canonical.end() || *r != *c) return false;
    }
    return true;
}

std::string StripSuffix(std::string s, std::string_view suffix) {
    if (s.ends_with(suffix)) s.resize(s.size() - suffix.size());
    return s;
}

}  // namespace

namespace detail {
bool ParseJson(AssetDatabase::Impl& db, const std::string& text, const std::string& display, Json& out) {
    try {
        out = Json::parse(text);
        return true;
    } catch (const Json::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 7: ..." without the tag.
        std::string_view what = e.what();
        if (what.starts_with("[json.exception.")) {
            const size_t close = what.find("] ");
            if (close != std::string_view::npos) what.remove_prefix(close + 2);
        }
        db.Report(fmt::format("{}: {}", display, what));
        return false;
    }
}
}  // namespace detail

// `weakly_canonical` accepts a path that does not exist, so a missing folder gives a warning here
// and lookups that answer Missing later. Messages use just the last folder name:
// "/srv/game/assets" shows as "assets"; a root with no last name, such as "/", shows whole.
AssetDatabase::Impl::Impl(AssetDatabase& s, const TypeRegistry& t, fs::path r) : self(s), types(t), root(std::move(r)) {
    std::error_code ec;
    canonicalRoot = fs::weakly_canonical(root, ec);
    if (ec) canonicalRoot = root.lexically_normal();
    displayRoot = canonicalRoot.filename().string();
    if (displayRoot.empty()) displayRoot = canonicalRoot.string();
    if (!fs::is_directory(canonicalRoot, ec)) Log::Warningf("Resources: no assets folder at {}", root.string());
}

// Logged first because the push moves the text away. Sessions and `LoadScene` detect failures by
// the length of `errors`, so a problem that skips this call would leave its file marked as good.
void AssetDatabase::Impl::Report(std::string line) {
    if (logErrors) Log::Error(line);
    errors.push_back(std::move(line));
}

// Checks go from cheap to costly: the text of the path first, then the disk. "grid/Slot" with
// suffix ".prefab.json" becomes the relative path "grid/Slot.prefab.json" and, under a root named
// "assets", the display name "assets/grid/Slot.prefab.json". `out` is filled just for Yes and
// `why` just for Refused; Missing leaves both alone, and the caller decides whether that is an
// error.
AssetDatabase::Impl::Found AssetDatabase::Impl::Resolve(std::string_view path, std::string_view suffix, Resolved& out,
                                                        std::string& why, std::string_view named) const {
    std::string key;
    key.reserve(path.size() + suffix.size() + 1);
    key.append(path).push_back('\n');
    key.append(suffix);
    // A kept answer is returned without touching the disk, so a file deleted since still resolves.
    // Missing is not kept, so a file added later is found.
    if (auto it = resolved.find(key); it != resolved.end()) {
        out = it->second;
        return Found::Yes;
    }
    std::string p(path);
    if (named.empty()) named = path;
    if (p.empty()) {
        why = "an empty resource path";
        return Found::Refused;
    }
    if (p.front() == '/' || p.front() == '\\') {
        why = fmt::format("\"{}\" is absolute; resource paths are relative to the assets folder", named);
        return Found::Refused;
    }
    // Each piece between slashes of either kind is tested. "a/../b" is refused though it would
    // stay inside, while "a..b" passes. `end` is capped at the length, so the last step sets
    // `start` to length plus one and the loop stops.
    for (size_t start = 0; start <= p.size();) {
        const size_t end = std::min(p.find_first_of("/\\", start), p.size());
        if (std::string_view(p).substr(start, end - start) == "..") {
            why = fmt::format("\"{}\" leads out of the assets folder", named);
            return Found::Refused;
        }
        start = end + 1;
    }
    if (!suffix.empty() && !p.ends_with(suffix)) p += suffix;
    const fs::path relative = fs::path(p).lexically_normal();
    std::error_code ec;
    ++diskLookups;
    const fs::path full = canonicalRoot / relative;
    if (!fs::exists(fs::symlink_status(full, ec))) return Found::Missing;
    const fs::path canonical = fs::canonical(full, ec);
    if (ec) return Found::Missing;  // a link to nowhere
    if (!Inside(canonical, canonicalRoot)) {
        why = fmt::format("\"{}\" leads out of the assets folder (through a symbolic link)", named);
        return Found::Refused;
    }
    // With no suffix a folder is a valid answer; `LoadAllAssets` and `FolderFiles` depend on it.
    if (!suffix.empty() && !fs::is_regular_file(canonical, ec)) return Found::Missing;
    out.file = canonical;
    out.relative = relative.generic_string();
    out.display = displayRoot + "/" + out.relative;
    resolved.emplace(std::move(key), out);
    return Found::Yes;
}

// Null means one thing: the file's class is not an `onlyIfA`. A file that failed to load gives an
// entry whose `asset` is null, so callers test both. A mismatch on a file not yet cached leaves no
// entry behind, and a later request without the filter loads it normally.
AssetDatabase::Impl::AssetEntry* AssetDatabase::Impl::LoadAssetFile(const Resolved& r, const ClassInfo* onlyIfA) {
    const std::string key = r.file.string();
    if (auto it = assets.find(key); it != assets.end()) {
        AssetEntry& e = it->second;
        if (onlyIfA && e.cls && !e.cls->IsA(*onlyIfA)) return nullptr;
        // The errors were reported on an earlier load, so the list does not grow now; the file
        // being loaded has to be told.
        if (e.hadErrors) UsedBroken();
        return &e;
    }
    // Caches the failure, so the file is neither read nor reported again. `UsedBroken` is not
    // needed here: the line just reported already counts against the session of a file that is
    // loading this one.
    auto fail = [&]() -> AssetEntry* {
        AssetEntry& e = assets[key];
        e.file = r.display;
        e.hadErrors = true;
        return &e;
    };
    std::string text;
    if (!ReadFile(r.file, text)) {
        Report(fmt::format("{}: cannot be read", r.display));
        return fail();
    }
    Json doc;
    if (!detail::ParseJson(*this, text, r.display, doc)) return fail();
    if (!doc.is_object() || !doc.contains("type") || !doc["type"].is_string()) {
        Report(fmt::format("{}: expected {{\"type\": \"ClassName\", \"fields\": {{...}}}}", r.display));
        return fail();
    }
    const std::string& typeName = doc["type"].get_ref<const std::string&>();
    const ClassInfo* cls = types.FindClass(typeName);
    if (!cls || cls->kind != ClassKind::Asset) {
        Report(fmt::format("{}: unknown data asset type \"{}\"{}", r.display, typeName,
                           types.Suggest(typeName, ClassKind::Asset)));
        return fail();
    }
    if (onlyIfA && !cls->IsA(*onlyIfA)) return nullptr;
    if (!cls->createAsset) {
        Report(fmt::format("{}: {} cannot be created from data (abstract, or no default constructor)", r.display,
                           cls->name));
        return fail();
    }

    BeginSession();
    std::shared_ptr<DataAsset> asset = cls->createAsset();
    AssetDatabase::IdentifyAsset(*asset, StripSuffix(r.relative.substr(r.relative.rfind('/') + 1), ".asset.json"),
                                 StripSuffix(r.relative, ".asset.json"));
    // Cached before its fields so that a reference back to it finds it.
    AssetEntry& entry = assets[key];
    // Nested loads may add to `assets` while `entry` is in use; an unordered_map keeps references
    // to its elements valid when it grows.
    entry.asset = asset;
    entry.cls = cls;
    entry.file = r.display;

    for (const auto& [k, v] : doc.items())
        if (k != "type" && k != "fields" && !k.starts_with("//"))
            Report(fmt::format("{}: unknown key \"{}\"", r.display, k));
    if (auto f = doc.find("fields"); f != doc.end()) {
        if (!f->is_object()) {
            Report(fmt::format("{}: \"fields\" must be an object, got {}", r.display, detail::Describe(*f)));
        } else {
            detail::ValueContext ctx{*this, fmt::format("{}: {}", r.display, cls->name), detail::RefMode::None};
            for (const auto& [name, value] : f->items()) {
                if (name.starts_with("//")) continue;
                const FieldInfo* field = cls->FindField(name);
                if (!field) {
                    std::vector<std::string_view> names;
                    cls->ForEachField([&](const FieldInfo& x) { names.push_back(x.name); });
                    Report(fmt::format("{}.{}: unknown field{}", ctx.where, name, detail::EditHint(name, names)));
                    continue;
                }
                void* owner = static_cast<void*>(asset.get());
                // A data member is parsed straight into the object. A property is reached through
                // a getter and a setter, so it goes through a temporary, and the setter runs even
                // if part of the value was bad.
                if (!field->IsProperty()) {
                    detail::ParseField(ctx, *field, value, field->Address(owner), nullptr);
                    continue;
                }
                // Parsed over the getter's value, so a bad part keeps what it was, as in fields.
                detail::BoxedValue v(*field, owner);
                detail::ParseField(ctx, *field, value, v.get(), nullptr);
                field->Store(owner, v.get());
            }
        }
    }
    // Still inside the session, so errors that `OnLoaded` causes in this database mark the file as
    // well. The hook runs even when fields were bad, so it can meet defaults.
    AssetDatabase::AssetLoaded(*asset);
    entry.hadErrors = EndSession();
    return &entry;
}

// Gives an entry every time, never null. `templ` is null when the file could not be read or
// parsed; a document that parses but has mistakes still gives a template, marked with `hadErrors`.
AssetDatabase::Impl::TemplateEntry* AssetDatabase::Impl::LoadTemplateFile(const Resolved& r) {
    const std::string key = r.file.string();
    if (auto it = templates.find(key); it != templates.end()) {
        if (it->second.hadErrors) UsedBroken();
        return &it->second;
    }
    TemplateEntry& entry = templates[key];
    entry.file = r.display;
    std::string text;
    if (!ReadFile(r.file, text)) {
        Report(fmt::format("{}: cannot be read", r.display));
        entry.hadErrors = true;
        return &entry;
    }
    Json doc;
    if (!detail::ParseJson(*this, text, r.display, doc)) {
        entry.hadErrors = true;
        return &entry;
    }
    auto templ = std::make_shared<Template>();
    // Published before compiling so that a reference back to this file gets this same object.
    // Until `Set` below it has no recipe, which `compiling` tells others.
    entry.templ = templ;
    entry.compiling = true;
    BeginSession();
    auto recipe = std::make_unique<Recipe>();
    // "prefabs/grid/Slot.prefab.json" gives "Slot", the root's default name. With no slash,
    // `rfind` returns npos and adding 1 wraps to 0, so the whole name is used.
    const std::string stem = StripSuffix(r.relative.substr(r.relative.rfind('/') + 1), ".prefab.json");
    detail::CompileDocument(*this, r.display, stem, doc, false, *recipe);
    const bool bad = EndSession();
    TemplateAccess::Set(*templ, StripSuffix(r.relative, ".prefab.json"), std::move(recipe), bad);
    entry.compiling = false;
    entry.hadErrors = bad;
    return &entry;
}

// Serves a reference written inside another file, so here a missing target is an error, unlike in
// `LoadAsset`. A broken target gets its own error when first loaded, and each reference to it adds
// a line with `where`, so the designer finds both ends.
std::shared_ptr<DataAsset> AssetDatabase::Impl::AssetForField(std::string_view path, const ValueType& type,
                                                              const std::string& where) {
    Resolved r;
    std::string why;
    switch (Resolve(path, ".asset.json", r, why)) {
        case Found::Missing: Report(fmt::format("{}: no data asset \"{}\"", where, path)); return nullptr;
        case Found::Refused: Report(fmt::format("{}: {}", where, why)); return nullptr;
        case Found::Yes: break;
    }
    AssetEntry* e = LoadAssetFile(r, nullptr);
    if (!e || !e->asset) {
        Report(fmt::format("{}: data asset \"{}\" could not be loaded", where, path));
        return nullptr;
    }
    if (!type.matchesAsset(*e->asset)) {
        Report(fmt::format("{}: \"{}\" is a {}, not a {}", where, path, e->cls->name, types.TypeName(type.target)));
        return nullptr;
    }
    return e->asset;
}

std::shared_ptr<const Template> AssetDatabase::Impl::TemplateForField(std::string_view path, const ValueType& type,
                                                                      const std::string& where) {
    Resolved r;
    std::string why;
    switch (Resolve(path, ".prefab.json", r, why)) {
        case Found::Missing: Report(fmt::format("{}: no template \"{}\"", where, path)); return nullptr;
        case Found::Refused: Report(fmt::format("{}: {}", where, why)); return nullptr;
        case Found::Yes: break;
    }
    TemplateEntry* e = LoadTemplateFile(r);
    if (!e->templ) {
        Report(fmt::format("{}: template \"{}\" could not be loaded", where, path));
        return nullptr;
    }
    // A template that refers to itself is still compiling: its root is checked when it is done.
    if (type.matchesComponent && !e->compiling && !RootMatches(*e->templ, type.matchesComponent)) {
        Report(fmt::format("{}: the root of \"{}\" has no {}", where, path, types.TypeName(type.target)));
        return nullptr;
    }
    return e->templ;
}

// One instance per class, attached to no object here, made on first need and kept. A class that
// cannot be created is stored as null, so the attempt is not repeated.
Component* AssetDatabase::Impl::Prototype(const ClassInfo& cls) {
    auto it = prototypes.find(&cls);
    if (it != prototypes.end()) return it->second.get();
    std::unique_ptr<Component> p = cls.createComponent ? cls.createComponent() : nullptr;
    Component* raw = p.get();
    prototypes.emplace(&cls, std::move(p));
    return raw;
}

// The recipe holds classes, not components, and `matches` needs an object, so each class on the
// root is tested through its prototype. Object 0 is the root because parents come before children.
// A template still compiling has no recipe and gives false.
bool AssetDatabase::Impl::RootMatches(const Template& t, bool (*matches)(const Component&)) {
    const Recipe* recipe = TemplateAccess::recipe(t);
    if (!recipe) return false;
    for (const auto& part : recipe->components)
        if (part.object == 0)
            if (Component* proto = Prototype(*part.cls); proto && matches(*proto)) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------

AssetDatabase::AssetDatabase(const TypeRegistry& types, fs::path root)
    : _impl(std::make_unique<Impl>(*this, types, std::move(root))), _previousActive(s_active) {
    // The database active until now was saved in `_previousActive` and comes back in the
    // destructor, so databases nest; they should close in the reverse order of opening.
    s_active = this;
}

AssetDatabase::~AssetDatabase() {
    // Files that refer to each other in a loop would keep each other alive: cut every handle
    // held inside cached files first.
    const TypeRegistry& types = _impl->types;
    // If asset A holds B and B holds A, each count stays at one after the cache lets go. This also
    // empties the handles in assets that game code still holds, so those no longer lead to other
    // assets afterwards.
    for (auto& entry : _impl->assets) {
        auto& e = entry.second;  // a named reference: lambdas cannot capture structured bindings in C++20
        if (e.asset)
            e.cls->ForEachField([&](const FieldInfo& f) {
                void* owner = static_cast<void*>(e.asset.get());
                if (!f.IsProperty()) {
                    detail::ResetHandles(types, *f.type, f.Address(owner));
                } else if (detail::MayHoldHandles(types, *f.type)) {
                    detail::BoxedValue v(f, owner);
                    detail::ResetHandles(types, *f.type, v.get());
                    f.Store(owner, v.get());
                }
            });
    }
    for (auto& [key, e] : _impl->templates)
        if (e.templ)
            if (Recipe* r = TemplateAccess::recipe(*e.templ))
                for (auto& part : r->components)
                    for (auto& w : part.writes) detail::ResetHandles(types, *w.value.type(), w.value.get());
    _impl.reset();
    if (s_active == this) s_active = _previousActive;
}

fs::path AssetDatabase::DefaultRoot() {
    if (const char* env = std::getenv("MENAGERIE_ASSETS"); env && *env) return env;
    return MENAGERIE_ASSETS_DIR;
}

const TypeRegistry& AssetDatabase::types() const { return _impl->types; }
const fs::path& AssetDatabase::root() const { return _impl->root; }
const std::vector<std::string>& AssetDatabase::errors() const { return _impl->errors; }
void AssetDatabase::ClearErrors() { _impl->errors.clear(); }
void AssetDatabase::SetLogErrors(bool log) { _impl->logErrors = log; }

// Sets one field from JSON text, all or nothing: on failure the setter is not called, `error`
// holds the messages and `errors()` is as long as before.
bool AssetDatabase::WriteField(Component& component, const FieldInfo& field, std::string_view json,
                               std::string& error) {
    const Json j = Json::parse(json, nullptr, false);
    if (j.is_discarded()) {
        error = fmt::format("{}: not a JSON value", field.name);
        return false;
    }
    Impl& m = *_impl;
    const size_t before = m.errors.size();
    const bool log = std::exchange(m.logErrors, false);
    const ClassInfo* cls = m.types.FindClass(typeid(component));
    detail::ValueContext ctx{m, cls ? cls->name : std::string("component"), detail::RefMode::None};
    void* owner = static_cast<void*>(&component);
    // Parsed over the current value, so a bad part keeps what it was, as in a file.
    detail::BoxedValue v(field, owner);
    detail::ParseField(ctx, field, j, v.get(), nullptr);
    m.logErrors = log;
    if (m.errors.size() > before) {
        error.clear();
        // With 4 errors before and 6 after, entries 4 and 5 are joined by "; " and then cut from
        // the list.
        for (size_t i = before; i < m.errors.size(); ++i) error += (i > before ? "; " : "") + m.errors[i];
        m.errors.resize(before);
        return false;
    }
    field.Store(owner, v.get());
    return true;
}
size_t AssetDatabase::diskLookups() const { return _impl->diskLookups; }
std::string AssetDatabase::DisplayPath(std::string_view relative) const {
    return fmt::format("{}/{}", _impl->displayRoot, relative);
}

void AssetDatabase::IdentifyAsset(DataAsset& asset, std::string name, std::string path) {
    asset._name = std::move(name);
    asset._path = std::move(path);
}

void AssetDatabase::AssetLoaded(DataAsset& asset) { asset.OnLoaded(); }

std::shared_ptr<DataAsset> AssetDatabase::LoadAsset(std::string_view path, std::type_index expected) {
    Impl::Resolved r;
    std::string why;
    switch (_impl->Resolve(path, ".asset.json", r, why)) {
        case Impl::Found::Missing: return nullptr;
        case Impl::Found::Refused: _impl->Report(fmt::format("Resources: {}", why)); return nullptr;
        case Impl::Found::Yes: break;
    }
    Impl::AssetEntry* e = _impl->LoadAssetFile(r, nullptr);
    if (!e || !e->asset) return nullptr;
    // A type the registry does not know as registered cannot be compared here, so the asset is
    // returned whatever its class.
    if (const ClassInfo* want = _impl->types.FindClass(expected); want && want->registered && !e->cls->IsA(*want)) {
        _impl->Report(fmt::format("{}: is a {}, not a {}", e->file, e->cls->name, want->name));
        return nullptr;
    }
    return e->asset;
}

// Loads the matching data assets under a folder and its subfolders, in path order. `want` lets the
// loader drop other classes before creating them; `matches` then has the last word on each object.
std::vector<std::shared_ptr<DataAsset>> AssetDatabase::LoadAllAssets(std::string_view folder, std::type_index expected,
                                                                     bool (*matches)(const DataAsset&)) {
    std::vector<std::shared_ptr<DataAsset>> out;
    fs::path dir = _impl->canonicalRoot;
    std::string prefix;
    // These three mean the whole assets folder; `Resolve` would refuse "" as empty and "/" as
    // absolute.
    if (!folder.empty() && folder != "." && folder != "/") {
        Impl::Resolved r;
        std::string why;
        switch (_impl->Resolve(folder, "", r, why)) {
            case Impl::Found::Missing: return out;
            case Impl::Found::Refused: _impl->Report(fmt::format("Resources: {}", why)); return out;
            case Impl::Found::Yes: break;
        }
        dir = r.file;
    }
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.ends_with(".asset.json") && it->is_regular_file(ec))
            files.push_back(it->path().lexically_relative(_impl->canonicalRoot).generic_string());
    }
    std::sort(files.begin(), files.end());
    const ClassInfo* want = _impl->types.FindClass(expected);
    if (want && !want->registered) want = nullptr;
    for (const std::string& rel : files) {
        Impl::Resolved r;
        std::string why;
        const Impl::Found found = _impl->Resolve(rel, "", r, why);
        if (found == Impl::Found::Refused) _impl->Report(fmt::format("Resources: {}", why));
        if (found != Impl::Found::Yes) continue;
        Impl::AssetEntry* e = _impl->LoadAssetFile(r, want);
        if (e && e->asset && matches(*e->asset)) out.push_back(e->asset);
    }
    return out;
}

// The path as given comes first. If it is missing and has no extension, ".json" and then ".txt"
// are tried: "credits" can give "credits.json", but "credits.v2" is not extended. The first answer
// other than Missing ends the search, a refusal included.
std::optional<std::string> AssetDatabase::LoadText(std::string_view path) {
    Impl::Resolved r;
    std::string why;
    Impl::Found found = _impl->Resolve(path, "", r, why);
    if (found == Impl::Found::Missing && fs::path(path).extension().empty()) {
        for (std::string_view ext : {".json", ".txt"}) {
            found = _impl->Resolve(fmt::format("{}{}", path, ext), "", r, why);
            if (found != Impl::Found::Missing) break;
        }
    }
    if (found == Impl::Found::Refused) _impl->Report(fmt::format("Resources: {}", why));
    if (found != Impl::Found::Yes) return std::nullopt;
    std::string text;
    std::error_code ec;
    if (!fs::is_regular_file(r.file, ec) || !ReadFile(r.file, text)) return std::nullopt;
    return text;
}

// Reports nothing; a refusal is handed over in `why`, which is empty in the other cases. The
// original path goes along as `named`, so the message quotes what the caller wrote, without the
// added extension.
std::optional<fs::path> AssetDatabase::ResolveFile(std::string_view path, std::string_view extension,
                                                   std::string* why) {
    std::string p(path);
    if (!extension.empty() && fs::path(p).extension().empty()) p += extension;
    Impl::Resolved r;
    std::string refused;
    const Impl::Found found = _impl->Resolve(p, "", r, refused, path);
    if (why) *why = found == Impl::Found::Refused ? refused : std::string();
    std::error_code ec;
    if (found != Impl::Found::Yes || !fs::is_regular_file(r.file, ec)) return std::nullopt;
    return r.file;
}

std::vector<fs::path> AssetDatabase::FolderFiles(std::string_view folder) {
    std::vector<fs::path> out;
    Impl::Resolved dir;
    std::string why;
    switch (_impl->Resolve(folder, "", dir, why)) {
        case Impl::Found::Missing: return out;
        case Impl::Found::Refused: _impl->Report(fmt::format("Resources: {}", why)); return out;
        case Impl::Found::Yes: break;
    }
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(dir.file, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // Each entry passes the same test as a path written by a designer.
        Impl::Resolved r;
        const Impl::Found found = _impl->Resolve(fmt::format("{}/{}", dir.relative, name), "", r, why);
        if (found == Impl::Found::Refused) _impl->Report(fmt::format("Resources: {}", why));
        // The path returned keeps the entry's own name, even for a link whose target is named
        // otherwise.
        if (found == Impl::Found::Yes && fs::is_regular_file(r.file, ec)) out.push_back(dir.file / name);
    }
    return out;
}

std::shared_ptr<const Template> AssetDatabase::LoadTemplateChecked(std::string_view path, std::type_index root,
                                                                   bool (*matches)(const Component&)) {
    Impl::Resolved r;
    std::string why;
    switch (_impl->Resolve(path, ".prefab.json", r, why)) {
        case Impl::Found::Missing: return nullptr;  // as for data assets: callers probe numbered names
        case Impl::Found::Refused: _impl->Report(fmt::format("Resources: {}", why)); return nullptr;
        case Impl::Found::Yes: break;
    }
    Impl::TemplateEntry* e = _impl->LoadTemplateFile(r);
    if (!e->templ) return nullptr;
    if (matches && !_impl->RootMatches(*e->templ, matches)) {
        _impl->Report(fmt::format("{}: the root has no {}", e->file, _impl->types.TypeName(root)));
        return nullptr;
    }
    return e->templ;
}

SceneLoadResult AssetDatabase::LoadScene(std::string_view nameOrPath, Scene& scene) {
    SceneLoadResult result;
    const size_t before = _impl->errors.size();
    // "Main" becomes "scenes/Main" and `Resolve` adds the suffix; "test/Main.scene.json" is taken
    // from the assets folder as it stands.
    const std::string path = std::string_view(nameOrPath).ends_with(".scene.json")
                                 ? std::string(nameOrPath)
                                 : fmt::format("scenes/{}", nameOrPath);
    Impl::Resolved r;
    std::string why;
    switch (_impl->Resolve(path, ".scene.json", r, why)) {
        case Impl::Found::Missing:
            _impl->Report(fmt::format("Resources: no scene \"{}\"", nameOrPath));
            result.errors = 1;
            return result;
        case Impl::Found::Refused:
            _impl->Report(fmt::format("Resources: {}", why));
            result.errors = 1;
            return result;
        case Impl::Found::Yes: break;
    }
    Recipe recipe;
    const bool bad = !_impl->CompileScene(r, recipe);
    // Runs even after errors, so the scene gets the parts that compiled. `ok` and `errors` can
    // differ: a template broken on an earlier load may add no new line, so `errors` is 0 while
    // `ok` is false.
    recipe.Instantiate(scene, nullptr, nullptr, &result.roots, nullptr);
    result.errors = _impl->errors.size() - before;
    result.ok = !bad;
    return result;
}

// Scenes are not cached: each call reads and compiles the file anew. The session opens before the
// read, so an unreadable file also gives false, with `out` left as it was.
bool AssetDatabase::Impl::CompileScene(const Resolved& r, Recipe& out) {
    BeginSession();
    std::string text;
    Json doc;
    if (!ReadFile(r.file, text))
        Report(fmt::format("{}: cannot be read", r.display));
    else if (detail::ParseJson(*this, text, r.display, doc))
        detail::CompileDocument(*this, r.display, {}, doc, true, out);
    return !EndSession();
}

// A use count of 1 means that just the cache holds the object. Freeing one can drop others to 1,
// so passes repeat until one frees nothing. If template T alone holds asset A, the first pass
// frees T and then A, and the second finds nothing. Files that hold each other in a loop stay
// above 1 and are kept until the database closes.
size_t AssetDatabase::UnloadUnusedAssets() {
    size_t released = 0;
    for (bool again = true; again;) {
        again = false;
        // Releasing a template can free the data assets and templates its fields held.
        for (auto it = _impl->templates.begin(); it != _impl->templates.end();) {
            // Entries with no template stay, so a broken file is not read again; one being
            // compiled is still needed by its loader.
            if (it->second.templ && !it->second.compiling && it->second.templ.use_count() == 1) {
                it = _impl->templates.erase(it);
                ++released;
                again = true;
            } else {
                ++it;
            }
        }
        for (auto it = _impl->assets.begin(); it != _impl->assets.end();) {
            if (it->second.asset && it->second.asset.use_count() == 1) {
                it = _impl->assets.erase(it);
                ++released;
                again = true;
            } else {
                ++it;
            }
        }
    }
    return released;
}

// ---------------------------------------------------------------------------------------------

AssetDatabase* Resources::Require() {
    // The static calls below come through here. With no database open, each logs an error and
    // returns an empty result.
    AssetDatabase* db = AssetDatabase::Active();
    if (!db) Log::Error("Resources: no asset database is open");
    return db;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    AssetDatabase* db = Require();
    return db ? db->LoadText(path) : std::nullopt;
}

SceneLoadResult Resources::LoadScene(std::string_view nameOrPath, Scene& scene) {
    AssetDatabase* db = Require();
    return db ? db->LoadScene(nameOrPath, scene) : SceneLoadResult{};
}

size_t Resources::UnloadUnusedAssets() {
    AssetDatabase* db = Require();
    return db ? db->UnloadUnusedAssets() : 0;
}

}  // namespace eng
