// Designer values from JSON into C++ fields, with a message for everything that does not fit.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "assets/internal.h"

namespace eng::detail {

// Text longer than 60 bytes is cut to 57 plus three dots, so a quoted value never takes more than
// 60 bytes of a message, even when a whole object was given.
std::string Describe(const Json& j) {
    std::string s = j.dump();
    if (s.size() > 60) {
        s.resize(57);
        s.append("...");
    }
    return s;
}

// Levenshtein distance that ignores letter case, kept in one row instead of a full table. After
// pass i, row[j] is the cost of turning the first i characters of a into the first j of b. "Sped"
// against "speed" gives 1, and names that differ only in case give 0.
static size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Saved before row[j] is overwritten, because the next column needs the previous row's
            // value as its diagonal.
            const size_t up = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// The tolerance grows with the length of the name: one edit below 4 characters, two for 4 or 5,
// three from 6 on. The strict comparison keeps the first candidate on a tie. The result starts
// with a space and is empty when nothing is close, so callers append it to a message without
// checking.
std::string EditHint(std::string_view name, const std::vector<std::string_view>& candidates) {
    const size_t limit = name.size() < 4 ? 1 : name.size() < 6 ? 2 : 3;
    std::string_view best;
    size_t bestDistance = limit + 1;
    for (std::string_view c : candidates) {
        const size_t d = EditDistance(name, c);
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    return best.empty() ? std::string() : fmt::format(" (did you mean \"{}\"?)", best);
}

// Turns a recorded path back into an address, one field or list element at a time. Paths built by
// Parser start at the storage handed to ParseField, so value must be the field's own address and
// not that of its owner. An empty path returns value itself.
void* Walk(void* value, const std::vector<PathStep>& steps) {
    for (const PathStep& s : steps) value = s.field ? s.field->Address(value) : s.list->at(value, s.index);
    return value;
}

namespace {

std::string FieldHint(const ClassInfo& cls, std::string_view name) {
    std::vector<std::string_view> names;
    cls.ForEachField([&](const FieldInfo& f) { names.push_back(f.name); });
    return EditHint(name, names);
}

// Goes by the first letter, not the sound. An empty word gets "a".
const char* Article(std::string_view word) {
    return !word.empty() && std::string_view("AEIOUaeiou").find(word.front()) != std::string_view::npos ? "an" : "a";
}

// State for reading one field. The methods call each other recursively through Value, and
// fieldPath and steps follow the descent together: one as text for messages, the other as a path
// that Walk can follow. Each level must restore both before it returns, or later siblings would be
// reported and patched at the wrong place.
struct Parser {
    ValueContext& ctx;
    // Null when the caller cannot take scene references; SceneRef then reports an error instead of
    // recording one.
    std::vector<RefPatch>* patches;
    // Starts as the field's name and grows on the way down, for example to "points[2].speed".
    std::string fieldPath;
    // Empty while the field itself is being read.
    std::vector<PathStep> steps;

    const TypeRegistry& types() const { return ctx.db.types; }
    std::string Here() const { return fmt::format("{}.{}", ctx.where, fieldPath); }
    // Only reports. The caller still has to return or skip the value itself.
    void Error(std::string_view message) { ctx.db.Report(fmt::format("{}: {}", Here(), message)); }

    // Whatever this value held before (a template's reference under an override) is replaced.
    void DropPatchesHere() {
        if (!patches) return;
        // A patch goes when its path begins with the current one, so references nested inside this
        // value go too. At list element 1, a patch for a field of that element is dropped and one
        // for element 0 stays. With empty steps every patch matches. The size test comes first
        // because std::equal would otherwise read past the end of a shorter path.
        std::erase_if(*patches, [&](const RefPatch& p) {
            return p.steps.size() >= steps.size() && std::equal(steps.begin(), steps.end(), p.steps.begin());
        });
    }

    // Requires an array of exactly n numbers, with n at most 4 because of the names table below.
    // On failure out may already be partly filled: [1, "a"] stores the 1 before it fails. Callers
    // must therefore pass a temporary and use it only when the result is true.
    bool Numbers(const Json& j, size_t n, double* out, bool integers) {
        bool ok = j.is_array() && j.size() == n;
        for (size_t i = 0; ok && i < n; ++i) {
            ok = j[i].is_number();
            if (ok) out[i] = j[i].get<double>();
            // 2.0 passes and 2.5 does not. The magnitude limit of 2^31 keeps the later conversion
            // to a 32-bit int in range; it also turns away -2147483648 itself.
            if (ok && integers) ok = out[i] == std::floor(out[i]) && std::abs(out[i]) < 2147483648.0;
        }
        if (!ok) {
            static const char* const names[] = {"x", "y", "z", "w"};
            std::string shape = "[";
            for (size_t i = 0; i < n; ++i) shape += fmt::format("{}{}", i ? ", " : "", names[i]);
            shape += "]";
            Error(fmt::format("expected {}{}, got {}", shape, integers ? " of integers" : "", Describe(j)));
        }
        return ok;
    }

    // A value with a custom kind is written in JSON as a string, even when its type is a struct or
    // an enum.
    void Custom(const ValueType& t, const CustomKind& k, const Json& j, void* out) {
        if (!j.is_string()) {
            Error(fmt::format("expected {} {} name, got {}", Article(k.name), k.name, Describe(j)));
            return;
        }
        // Parsed aside so that a rejected name leaves the field as it was.
        BoxedValue scratch(t, out);
        if (k.parse(j.get_ref<const std::string&>(), scratch.get()))
            t.assign(out, scratch.get());
        else
            Error(fmt::format("unknown {} \"{}\"", k.name, j.get_ref<const std::string&>()));
    }

    // Takes a member name, a list of names for a flags enum, or a plain integer. The field is
    // written only at the very end, so any rejected form leaves it unchanged.
    void Enum(const ValueType& t, const Json& j, void* out) {
        const EnumInfo* e = types().FindEnum(t.type);
        if (!e) {
            Error(fmt::format("the enum {} is not registered", types().TypeName(t.type)));
            return;
        }
        // Reports an unknown name itself, so callers only need to stop on nullopt.
        auto byName = [&](const std::string& name) -> std::optional<int64_t> {
            if (auto v = e->ValueOf(name)) return v;
            std::vector<std::string_view> names;
            for (const auto& m : e->members) names.push_back(m.first);
            Error(fmt::format("{} has no member \"{}\"{}", e->name, name, EditHint(name, names)));
            return std::nullopt;
        };
        int64_t value = 0;
        if (j.is_string()) {
            auto v = byName(j.get<std::string>());
            if (!v) return;
            value = *v;
        } else if (e->flags && j.is_array()) {
            for (const Json& m : j) {
                if (!m.is_string()) {
                    Error(fmt::format("expected {} member names, got {}", e->name, Describe(j)));
                    return;
                }
                auto v = byName(m.get<std::string>());
                if (!v) return;
                // Members valued 1 and 4 combine to 5. Repeating a name changes nothing, and an
                // empty list gives 0.
                value |= *v;
            }
        } else if (j.is_number_integer()) {
            // is_number_integer is also true for unsigned values, and one above INT64_MAX would
            // turn negative in the conversion below and could then pass the range check.
            if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
                Error(fmt::format("{} is out of range for {}", Describe(j), e->name));
                return;
            }
            value = j.get<int64_t>();
            if (value < t.intMin || value > t.intMax) {
                Error(fmt::format("{} is out of range for {}", value, e->name));
                return;
            }
            // A number for a flags enum may be a combination that has no name of its own, so only
            // plain enums must match a member.
            if (!e->flags && !e->NameOf(value)) {
                Error(fmt::format("{} has no member with value {}", e->name, value));
                return;
            }
        } else {
            Error(fmt::format("expected {} {} name, got {}", Article(e->name), e->name, Describe(j)));
            return;
        }
        t.setInt(out, value);
    }

    void Int(const ValueType& t, const Json& j, void* out) {
        int64_t v = 0;
        // Tested before is_number_integer, which also accepts unsigned values; otherwise the check
        // for values too big for int64_t would be skipped.
        if (j.is_number_unsigned()) {
            const uint64_t u = j.get<uint64_t>();
            if (u > static_cast<uint64_t>(INT64_MAX)) {
                Error(fmt::format("{} is out of range [{}, {}]", u, t.intMin, t.intMax));
                return;
            }
            v = static_cast<int64_t>(u);
        } else if (j.is_number_integer()) {
            v = j.get<int64_t>();
        } else if (j.is_number_float() && j.get<double>() == std::floor(j.get<double>()) &&
                   std::abs(j.get<double>()) < 9.2e18) {
            // The bound of 9.2e18 lies just under 2^63, so this cast cannot overflow.
            v = static_cast<int64_t>(j.get<double>());  // 3.0 is an integer too
        } else {
            Error(fmt::format("expected an integer, got {}", Describe(j)));
            return;
        }
        // Checked at 64 bits before storing, so in a field limited to [0, 255] a 300 is reported
        // rather than cut down to fit.
        if (v < t.intMin || v > t.intMax) {
            Error(fmt::format("{} is out of range [{}, {}]", v, t.intMin, t.intMax));
            return;
        }
        t.setInt(out, v);
    }

    // Returns -1 for anything that is not a hex digit; Color relies on that sign to reject the
    // string.
    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    void Color(const Json& j, void* out) {
        color c;
        if (j.is_string()) {
            const std::string& s = j.get_ref<const std::string&>();
            // Both accepted lengths are odd, so the loop, which starts at 1 and steps by 2, always
            // finds a second digit at i + 1. For length 7 the last pair is s[5] and s[6].
            bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
            // Alpha stays 1 when the string has only six digits.
            float channels[4] = {1, 1, 1, 1};
            for (size_t i = 1; ok && i < s.size(); i += 2) {
                const int hi = Hex(s[i]), lo = Hex(s[i + 1]);
                ok = hi >= 0 && lo >= 0;
                // i / 2 maps positions 1, 3, 5 and 7 to channels 0 to 3. "#FF8000" gives 255/255 =
                // 1, 128/255 = about 0.502, then 0.
                if (ok) channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (!ok) {
                Error(fmt::format("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got {}", Describe(j)));
                return;
            }
            c = {channels[0], channels[1], channels[2], channels[3]};
        } else if (j.is_array() && (j.size() == 3 || j.size() == 4) &&
                   std::all_of(j.begin(), j.end(), [](const Json& x) { return x.is_number(); })) {
            // Array channels are taken as given, without scaling or clamping, so values above 1
            // get through.
            c = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
        } else {
            Error(fmt::format("expected a colour [r, g, b, a] or \"#RRGGBBAA\", got {}", Describe(j)));
            return;
        }
        *static_cast<color*>(out) = c;
    }

    // Passes kind on to the elements, which is how a custom kind for a single value also works on
    // a list of them. An element that fails to parse is reported and keeps its default, so the
    // list still has as many entries as the JSON.
    void Vector(const ValueType& t, std::string_view kind, const Json& j, void* out) {
        if (!j.is_array()) {
            Error(fmt::format("expected a list, got {}", Describe(j)));
            return;
        }
        // Must run before the elements are read, since they add their own patches under this same
        // path. Old patches could also name an index that a shorter list no longer has.
        DropPatchesHere();
        // A list is replaced whole: its elements start from their defaults.
        t.resize(out, 0);
        // Sized once up front, so element addresses stay put while the loop fills them.
        t.resize(out, j.size());
        const std::string base = fieldPath;
        for (size_t i = 0; i < j.size(); ++i) {
            fieldPath = fmt::format("{}[{}]", base, i);
            // Such lists are written by index, because a std::vector<bool> has no bool objects to
            // point at. No step is pushed, since a bool cannot contain a reference, but fieldPath
            // still names the element for the message.
            if (t.setBoolAt) {
                if (j[i].is_boolean())
                    t.setBoolAt(out, i, j[i].get<bool>());
                else
                    Error(fmt::format("expected a bool, got {}", Describe(j[i])));
                continue;
            }
            steps.push_back({nullptr, &t, i});
            Value(*t.element, kind, j[i], t.at(out, i));
            steps.pop_back();
        }
        fieldPath = base;
    }

    // Merges instead of replacing: fields absent from the JSON keep what they held, unlike the
    // elements of a list. A bad or unknown key is reported and the remaining keys are still read.
    void Struct(const ValueType& t, const Json& j, void* out) {
        const ClassInfo* s = types().FindClass(t.type);
        if (!s || !s->registered || s->kind != ClassKind::Struct) {
            Error(fmt::format("the type {} is not registered", types().TypeName(t.type)));
            return;
        }
        if (!j.is_object()) {
            Error(fmt::format("expected an object ({}), got {}", s->name, Describe(j)));
            return;
        }
        const std::string base = fieldPath;
        for (const auto& [key, value] : j.items()) {
            // Keys that start with two slashes serve as comments, as JSON has none of its own.
            if (key.starts_with("//")) continue;
            // Set before the lookup so that the unknown field message already names the key.
            fieldPath = fmt::format("{}.{}", base, key);
            const FieldInfo* f = s->FindField(key);
            if (!f) {
                Error(fmt::format("unknown field{}", FieldHint(*s, key)));
                continue;
            }
            steps.push_back({f, nullptr, 0});
            Value(*f->type, f->kind, value, f->Address(out));
            steps.pop_back();
        }
        fieldPath = base;
    }

    // Does not look up the object. It clears the field and records a RefPatch with the path, so
    // the reference can be filled in later. Rejected input returns before anything changes, which
    // keeps both the old value and its patch.
    void SceneRef(const ValueType& t, const Json& j, void* out) {
        if (ctx.refs == RefMode::None || !patches) {
            Error("a data asset cannot refer to scene objects");
            return;
        }
        std::string path, component;
        // Null is valid and leaves path empty, which clears the reference below just as an empty
        // string does.
        if (j.is_null()) {
        } else if (j.is_string()) {
            path = j.get<std::string>();
        } else if (t.kind == ValueKind::ComponentRef && j.is_object()) {
            // Any other key, or a value that is not a string, rejects the whole object. Both keys
            // are optional, but without a path the component is ignored and the reference is
            // cleared.
            for (const auto& [key, value] : j.items()) {
                if (key == "path" && value.is_string())
                    path = value.get<std::string>();
                else if (key == "component" && value.is_string())
                    component = value.get<std::string>();
                else {
                    Error(fmt::format("expected {{\"path\": \"/Object\", \"component\": \"Type\"}}, got {}",
                                      Describe(j)));
                    return;
                }
            }
        } else {
            Error(fmt::format("expected an object path, got {}", Describe(j)));
            return;
        }
        // Has to come before the return on an empty path: a null in an override must also remove
        // the patch that a template left here, or the old reference would come back.
        DropPatchesHere();
        t.reset(out);
        if (path.empty()) return;
        RefPatch p;
        // Copied, because the parser keeps pushing and popping its own steps. A path is stored
        // rather than out, since an address inside a list goes stale when that list is resized.
        // The type is kept by pointer and must outlive the patch.
        p.steps = steps;
        p.type = &t;
        p.path = std::move(path);
        p.componentType = std::move(component);
        p.where = Here();
        patches->push_back(std::move(p));
    }

    // Picks the reader. A custom kind named on the field comes first, then one registered for an
    // enum or struct type as a whole, and only then the built-in reader for the type. Elements and
    // struct members come back through here, so the same order holds at every depth.
    void Value(const ValueType& t, std::string_view kind, const Json& j, void* out) {
        if (!kind.empty()) {
            const CustomKind* k = types().FindCustom(kind);
            if (!k) {
                Error(fmt::format("the custom kind \"{}\" is not registered", kind));
                return;
            }
            if (k->type == t.type) return Custom(t, *k, j, out);
            // A list may carry a kind meant for its elements, so it goes on to Vector, and the
            // types are compared again for each element.
            if (t.kind != ValueKind::Vector) {
                Error(fmt::format("the custom kind \"{}\" does not read this field's type", kind));
                return;
            }
        } else if (t.kind == ValueKind::Enum || t.kind == ValueKind::Struct) {
            if (const CustomKind* k = types().FindCustom(t.type)) return Custom(t, *k, j, out);
        }
        switch (t.kind) {
            case ValueKind::Bool:
                if (j.is_boolean())
                    *static_cast<bool*>(out) = j.get<bool>();
                else
                    Error(fmt::format("expected a bool, got {}", Describe(j)));
                return;
            case ValueKind::Int: return Int(t, j, out);
            case ValueKind::Float:
                // A number such as 1e39 is valid JSON but does not fit a float, so it takes the
                // error branch instead of becoming infinity.
                if (j.is_number() && std::abs(j.get<double>()) <= FLT_MAX)
                    *static_cast<float*>(out) = j.get<float>();
                else
                    Error(fmt::format("expected a number, got {}", Describe(j)));
                return;
            case ValueKind::Double:
                if (j.is_number())
                    *static_cast<double*>(out) = j.get<double>();
                else
                    Error(fmt::format("expected a number, got {}", Describe(j)));
                return;
            case ValueKind::String:
                if (j.is_string())
                    *static_cast<std::string*>(out) = j.get<std::string>();
                else
                    Error(fmt::format("expected a string, got {}", Describe(j)));
                return;
            case ValueKind::Enum: return Enum(t, j, out);
            case ValueKind::Vec2:
            case ValueKind::Vec3:
            case ValueKind::Vec4:
            case ValueKind::IVec2:
            case ValueKind::IVec3: {
                const bool integers = t.kind == ValueKind::IVec2 || t.kind == ValueKind::IVec3;
                const size_t n = t.kind == ValueKind::Vec2 || t.kind == ValueKind::IVec2 ? 2
                                 : t.kind == ValueKind::Vec4                             ? 4
                                                                                         : 3;
                double v[4] = {};
                // Read into a temporary, so a bad component never leaves the field half written.
                // Doubles hold every 32-bit integer exactly, so the integer vectors lose nothing
                // on the way.
                if (!Numbers(j, n, v, integers)) return;
                if (t.kind == ValueKind::Vec2)
                    *static_cast<vec2*>(out) = vec2(v[0], v[1]);
                else if (t.kind == ValueKind::Vec3)
                    *static_cast<vec3*>(out) = vec3(v[0], v[1], v[2]);
                else if (t.kind == ValueKind::Vec4)
                    *static_cast<vec4*>(out) = vec4(v[0], v[1], v[2], v[3]);
                else if (t.kind == ValueKind::IVec2)
                    *static_cast<ivec2*>(out) = ivec2(v[0], v[1]);
                else
                    *static_cast<glm::ivec3*>(out) = glm::ivec3(v[0], v[1], v[2]);
                return;
            }
            case ValueKind::Quat: {
                double v[3];
                // Rotations are written as three angles in degrees; an array of four quaternion
                // components is rejected for its length.
                if (Numbers(j, 3, v, false)) *static_cast<quat*>(out) = EulerDegrees(vec3(v[0], v[1], v[2]));
                return;
            }
            case ValueKind::Color: return Color(j, out);
            case ValueKind::Vector: return Vector(t, kind, j, out);
            case ValueKind::Struct: return Struct(t, j, out);
            case ValueKind::ObjectRef:
            case ValueKind::ComponentRef: return SceneRef(t, j, out);
            case ValueKind::AssetRef:
                // Null and the empty string both clear the handle. When the lookup yields nothing,
                // the field keeps its earlier value.
                if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty()))
                    t.reset(out);
                else if (!j.is_string())
                    Error(fmt::format("expected a data asset path, got {}", Describe(j)));
                else if (auto a = ctx.db.AssetForField(j.get<std::string>(), t, Here()))
                    t.setAsset(out, a);
                return;
            case ValueKind::TemplateRef:
                // Same rules as for asset paths: empty clears, a failed lookup changes nothing.
                if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty()))
                    t.reset(out);
                else if (!j.is_string())
                    Error(fmt::format("expected a template path, got {}", Describe(j)));
                else if (auto tp = ctx.db.TemplateForField(j.get<std::string>(), t, Here()))
                    t.setTemplate(out, tp);
                return;
        }
    }
};

}  // namespace

// The address in out is that of the field itself and is where every recorded path starts. Because
// steps begins empty, a top-level list or scene reference clears all of patches, so the vector
// should hold the patches of this one field only.
void ParseField(ValueContext& ctx, const FieldInfo& field, const Json& j, void* out, std::vector<RefPatch>* patches) {
    Parser p{ctx, patches, field.name, {}};
    p.Value(*field.type, field.kind, j, out);
}

// Clears asset and template handles at any depth and leaves everything else alone, scene
// references included. Lists keep their length.
void ResetHandles(const TypeRegistry& types, const ValueType& type, void* value) {
    switch (type.kind) {
        case ValueKind::AssetRef:
        case ValueKind::TemplateRef: type.reset(value); return;
        case ValueKind::Vector:
            // Lists without element addresses, such as lists of bool, cannot hold handles and are
            // skipped.
            if (type.at)
                for (size_t i = 0, n = type.size(value); i < n; ++i)
                    ResetHandles(types, *type.element, type.at(value, i));
            return;
        case ValueKind::Struct:
            // A struct with a custom kind is treated as a single value, so its fields are not
            // visited.
            if (const ClassInfo* s = types.FindClass(type.type);
                s && s->kind == ClassKind::Struct && !types.FindCustom(type.type))
                s->ForEachField([&](const FieldInfo& f) { ResetHandles(types, *f.type, f.Address(value)); });
            return;
        default: return;
    }
}

// Answers from the type alone whether ResetHandles could find anything to clear. Its cases mirror
// that function, so the two must change together. A list counts by its element type, even if a
// given list is empty.
bool MayHoldHandles(const TypeRegistry& types, const ValueType& type) {
    switch (type.kind) {
        case ValueKind::AssetRef:
        case ValueKind::TemplateRef: return true;
        case ValueKind::Vector: return type.at && MayHoldHandles(types, *type.element);
        case ValueKind::Struct: {
            const ClassInfo* s = types.FindClass(type.type);
            if (!s || s->kind != ClassKind::Struct || types.FindCustom(type.type)) return false;
            bool any = false;
            // Every field is still visited, but once one has matched, the short circuit skips the
            // recursive call for the rest.
            s->ForEachField([&](const FieldInfo& f) { any = any || MayHoldHandles(types, *f.type); });
            return any;
        }
        default: return false;
    }
}

}  // namespace eng::detail
