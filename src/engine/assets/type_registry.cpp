/*
 * Stores what the game's modules register about their C++ types and answers lookups by type or by
 * designer-facing name. Registration first obtains a class entry by type, then gives it a name;
 * naming a base or attaching a validator can create the entry earlier, so modules may register in
 * any order. Mistakes are collected as text instead of stopping registration. The final report
 * adds the checks that make sense only once every module has registered.
 */
#include "assets/type_registry.h"

#include <cxxabi.h>

#include <algorithm>
#include <deque>
#include <map>
#include <unordered_map>

#include <fmt/format.h>

#include "assets/internal.h"

namespace eng {

// The nearest class wins, so a derived field hides a base field of the same name. The walk ends
// because Base<B>() accepts only a proper C++ base, which rules out cycles.
const FieldInfo* ClassInfo::FindField(std::string_view fieldName) const {
    for (const ClassInfo* c = this; c; c = c->base)
        for (const FieldInfo& f : c->fields)
            if (f.name == fieldName) return &f;
    return nullptr;
}

// Follows the registered base links, not C++ inheritance: a class registered without Base<B>()
// does not count as a B here.
bool ClassInfo::IsA(std::type_index t) const {
    for (const ClassInfo* c = this; c; c = c->base)
        if (c->type == t) return true;
    return false;
}

// Matches whole values only. With flags A=1 and B=2, the value 3 gives null unless a member is
// listed as 3. If two members share a value, the first listed is returned. The pointer refers into
// `members`, so registering the enum again invalidates it.
const std::string* EnumInfo::NameOf(int64_t value) const {
    for (const auto& [n, v] : members)
        if (v == value) return &n;
    return nullptr;
}

std::optional<int64_t> EnumInfo::ValueOf(std::string_view memberName) const {
    for (const auto& [n, v] : members)
        if (n == memberName) return v;
    return std::nullopt;
}

// With location "/Grid MergeGrid", field "tier" and message "too low", the sink receives "/Grid
// MergeGrid.tier: too low".
void ValidationContext::Error(std::string_view field, std::string_view message) {
    ++_errors;
    _sink(fmt::format("{}.{}: {}", _location, field, message));
}

void ValidationContext::Error(std::string_view message) {
    ++_errors;
    _sink(fmt::format("{}: {}", _location, message));
}

struct TypeRegistry::Impl {
    // The maps, base links and builders hold raw pointers to these entries. A deque keeps them
    // valid as it grows at the end; a vector would move its elements.
    std::deque<ClassInfo> classes;  // stable addresses
    std::unordered_map<std::type_index, ClassInfo*> byType;
    // Holds only classes that Define accepted, while byType also holds entries that are not
    // registered yet.
    std::unordered_map<std::string, ClassInfo*> byName;
    std::deque<EnumInfo> enums;
    std::unordered_map<std::type_index, EnumInfo*> enumsByType;
    std::deque<CustomKind> customs;
    // Only kinds that apply to their type without being named by a field.
    std::unordered_map<std::type_index, CustomKind*> customsByType;
    std::unordered_map<std::string, CustomKind*> customsByName;
    // The transparent comparator lets FindLayer search with a string_view without building a
    // string.
    std::map<std::string, int, std::less<>> layers;
    std::vector<std::string> problems;
};

TypeRegistry::TypeRegistry() : _impl(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
TypeRegistry::~TypeRegistry() = default;

static std::string CppName(std::type_index t) {
    int status = 0;
    // The returned buffer is allocated with malloc, so it is copied into `out` and then freed;
    // freeing null is harmless.
    char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : t.name();
    std::free(d);
    return out;
}

static const char* KindName(ClassKind k) {
    switch (k) {
        case ClassKind::Component: return "component";
        case ClassKind::Asset: return "data asset";
        case ClassKind::Struct: return "struct";
    }
    return "?";
}

// Finds or creates the entry for a type. A new one has no name and stays unregistered until Define
// succeeds. On a kind conflict the first kind is kept and the existing entry is still returned.
ClassInfo& TypeRegistry::ClassFor(std::type_index type, ClassKind kind) {
    auto it = _impl->byType.find(type);
    if (it != _impl->byType.end()) {
        if (it->second->kind != kind)
            NoteProblem(fmt::format("{} is used both as a {} and as a {}", TypeName(type), KindName(it->second->kind),
                                    KindName(kind)));
        return *it->second;
    }
    ClassInfo& c = _impl->classes.emplace_back();
    c.type = type;
    c.kind = kind;
    _impl->byType.emplace(type, &c);
    return c;
}

void TypeRegistry::Define(ClassInfo& c, std::string_view name) {
    // Repeating the same name passes, so a registration function can run twice. A second name is
    // refused and the first stays in force.
    if (c.registered && c.name != name) {
        NoteProblem(fmt::format("{} is registered as both \"{}\" and \"{}\"", CppName(c.type), c.name, name));
        return;
    }
    auto it = _impl->byName.find(std::string(name));
    // The first class to claim a name keeps it; the later one stays unregistered.
    if (it != _impl->byName.end() && it->second != &c) {
        NoteProblem(fmt::format("the name \"{}\" is registered for both {} and {}", name, CppName(it->second->type),
                                CppName(c.type)));
        c.name = std::string(name);  // named, so not reported again as never registered
        return;
    }
    c.name = std::string(name);
    c.registered = true;
    _impl->byName[c.name] = &c;
}

void TypeRegistry::AddEnum(std::type_index type, std::string_view name,
                           std::vector<std::pair<std::string, int64_t>> members, bool flags) {
    EnumInfo* e;
    auto it = _impl->enumsByType.find(type);
    if (it != _impl->enumsByType.end()) {
        e = it->second;
    } else {
        e = &_impl->enums.emplace_back();
        _impl->enumsByType.emplace(type, e);
    }
    // Overwrites an existing entry in place, so EnumInfo pointers already handed out see the new
    // members.
    e->name = std::string(name);
    e->type = type;
    e->flags = flags;
    e->members = std::move(members);
}

void TypeRegistry::AddCustom(CustomKind kind, bool byDefault) {
    CustomKind* k;
    auto it = _impl->customsByName.find(kind.name);
    if (it != _impl->customsByName.end()) {
        k = it->second;
        // The same name with the same type replaces the parser in place, which also updates the
        // by-type entry pointing at it.
        if (k->type != kind.type) {
            NoteProblem(fmt::format("the custom kind \"{}\" is registered for both {} and {}", kind.name,
                                    CppName(k->type), CppName(kind.type)));
            return;
        }
        *k = std::move(kind);
    } else {
        k = &_impl->customs.emplace_back(std::move(kind));
        // Uses k->name because `kind` has been moved from.
        _impl->customsByName.emplace(k->name, k);
    }
    // Among several default kinds for one type, the latest registered wins; the others can still
    // be found by name.
    if (byDefault) _impl->customsByType[k->type] = k;
}

TypeRegistry& TypeRegistry::Layer(std::string_view name, int index) {
    // 0 and 31 are accepted, 32 is not. A rejected index leaves any earlier number for that name
    // unchanged.
    if (index < 0 || index > 31)
        NoteProblem(fmt::format("layer \"{}\" has number {}, outside 0..31", name, index));
    else
        _impl->layers[std::string(name)] = index;
    return *this;
}

void TypeRegistry::NoteProblem(std::string problem) {
    // Keeps repeated registration from listing the same problem twice.
    if (std::find(_impl->problems.begin(), _impl->problems.end(), problem) == _impl->problems.end())
        _impl->problems.push_back(std::move(problem));
}

const ClassInfo* TypeRegistry::FindClass(std::string_view name) const {
    auto it = _impl->byName.find(std::string(name));
    return it == _impl->byName.end() ? nullptr : it->second;
}

// May return an entry that is only named as a base or a validator's type, so callers must check
// `registered` before relying on it.
const ClassInfo* TypeRegistry::FindClass(std::type_index type) const {
    auto it = _impl->byType.find(type);
    return it == _impl->byType.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::FindEnum(std::type_index type) const {
    auto it = _impl->enumsByType.find(type);
    return it == _impl->enumsByType.end() ? nullptr : it->second;
}

const CustomKind* TypeRegistry::FindCustom(std::type_index type) const {
    auto it = _impl->customsByType.find(type);
    return it == _impl->customsByType.end() ? nullptr : it->second;
}

const CustomKind* TypeRegistry::FindCustom(std::string_view name) const {
    auto it = _impl->customsByName.find(std::string(name));
    return it == _impl->customsByName.end() ? nullptr : it->second;
}

std::optional<int> TypeRegistry::FindLayer(std::string_view name) const {
    auto it = _impl->layers.find(name);
    if (it == _impl->layers.end()) return std::nullopt;
    return it->second;
}

std::string TypeRegistry::TypeName(std::type_index type) const {
    // An unregistered class falls through to its C++ name, even if Define gave it a name that was
    // already taken.
    if (const ClassInfo* c = FindClass(type); c && c->registered) return c->name;
    if (const EnumInfo* e = FindEnum(type)) return e->name;
    if (const CustomKind* k = FindCustom(type)) return k->name;
    return CppName(type);
}

std::string TypeRegistry::Suggest(std::string_view name, ClassKind kind) const {
    std::vector<std::string_view> names;
    // Filtering by kind keeps a mistyped component name from suggesting an asset.
    for (const ClassInfo& c : _impl->classes)
        if (c.registered && c.kind == kind) names.push_back(c.name);
    return detail::EditHint(name, names);
}

// Works on a copy and stores nothing, so it can be called repeatedly; a call before the last
// registration may report types that are still to come.
std::vector<std::string> TypeRegistry::Problems() const {
    std::vector<std::string> out = _impl->problems;
    for (const ClassInfo& c : _impl->classes) {
        if (!c.registered) {
            // An entry with a name but no registration was already reported by Define.
            if (c.name.empty())
                out.push_back(fmt::format("{} is named as a base or validated but never registered", CppName(c.type)));
            continue;
        }
        // A field type must be something the loader can read.
        std::function<void(const ValueType&, const FieldInfo&)> check = [&](const ValueType& t, const FieldInfo& f) {
            if (!f.kind.empty()) {
                const CustomKind* k = FindCustom(f.kind);
                if (!k) {
                    out.push_back(fmt::format("{}.{} names the custom kind \"{}\", which is not registered", c.name,
                                              f.name, f.kind));
                    return;
                }
                if (k->type == t.type) return;
                // A vector goes on to its elements, which are checked against the same kind. For a
                // std::vector<std::string> field with a kind that reads std::string, the vector
                // itself does not match, but the recursive call on its element does.
                if (t.kind != ValueKind::Vector) {
                    out.push_back(fmt::format("{}.{}: the custom kind \"{}\" reads a {}, not a {}", c.name, f.name,
                                              f.kind, CppName(k->type), CppName(t.type)));
                    return;
                }
            }
            // A default custom kind parses the type itself, so the enum or struct needs no
            // registration of its own.
            if (FindCustom(t.type)) return;
            if (t.kind == ValueKind::Vector)
                check(*t.element, f);
            else if (t.kind == ValueKind::Enum && !FindEnum(t.type))
                out.push_back(fmt::format("{}.{}: the enum {} is not registered", c.name, f.name, CppName(t.type)));
            else if (t.kind == ValueKind::Struct) {
                const ClassInfo* s = FindClass(t.type);
                // The kind test also reports a component or asset class held by value, which has a
                // registered entry but is not a plain struct.
                if (!s || !s->registered || s->kind != ClassKind::Struct)
                    out.push_back(
                        fmt::format("{}.{}: the struct {} is not registered", c.name, f.name, CppName(t.type)));
            }
        };
        // Checks own fields only; each base has its own turn in the outer loop, so an inherited
        // field is not reported again for every subclass.
        for (const FieldInfo& f : c.fields) check(*f.type, f);
    }
    return out;
}

}  // namespace eng
