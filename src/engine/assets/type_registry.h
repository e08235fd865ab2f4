// The reflection table: for every component, data-asset and plain-struct class that designers
// fill in, its name, its base (fields inherit), a factory and its designer fields. Each module
// registers its own classes from one function that the app (and each test) calls at start:
//
//   void RegisterMergeTypes(eng::TypeRegistry& reg) {
//       reg.Enum<MergeFamily>("MergeFamily", {{"None", MergeFamily::None}, {"Crystal", MergeFamily::Crystal}});
//       reg.Struct<MergeItemInfos>("MergeItemInfos")
//           .Field("family", &MergeItemInfos::family)
//           .Field("tier", &MergeItemInfos::tier);
//       reg.Component<MergeGrid>("MergeGrid").Base<OVBehaviour>()
//           .Field("saveKey", &MergeGrid::saveKey)
//           .Field("_gridSize", &MergeGrid::_gridSize)          // private: see below
//           .Field("_prefabGridSlot", &MergeGrid::_prefabGridSlot);
//       reg.Asset<SO_MergeFamily>("SO_MergeFamily").Field("mergeFamilyType", &SO_MergeFamily::mergeFamilyType);
//       reg.AddValidator<SO_MergeFamily>([](const SO_MergeFamily& f, eng::ValidationContext& ctx) {
//           if (f.listSubFamilies.empty()) ctx.Error("listSubFamilies", "a family needs at least one tier");
//       });
//   }
//
// Private fields: declare the registration function a friend of the class
// (`friend void RegisterMergeTypes(eng::TypeRegistry&);`). Values behind a setter that clamps or
// notifies: `.Property("value", &Slider::value, &Slider::SetValue)` (see ClassBuilder::Property).
//
// Field types: bool, every integer type, float, double, std::string, enums, vec2/3/4, ivec2/3,
// quat (written as Euler degrees), color, std::vector of any of these, registered plain structs,
// Ref<GameObject>, Ref<T> of a component, AssetRef<T>, TemplateRef<T>, and custom kinds.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "assets/handles.h"
#include "core/math.h"
#include "scene/component.h"
#include "scene/object.h"

namespace eng {

class AssetDatabase;
class TypeRegistry;

enum class ValueKind : uint8_t {
    Bool,
    Int,
    Float,
    Double,
    String,
    Enum,
    Vec2,
    Vec3,
    Vec4,
    IVec2,
    IVec3,
    Quat,
    Color,
    Vector,
    Struct,
    ObjectRef,
    ComponentRef,
    AssetRef,
    TemplateRef,
};

// How the loader stores, copies and writes one C++ type; one per type for the whole process.
struct ValueType {
    ValueKind kind{};
    std::type_index type = typeid(void);
    // Boxed copies: compiled templates keep their field values in these.
    void* (*create)() = nullptr;
    void* (*clone)(const void*) = nullptr;
    void (*destroy)(void*) = nullptr;
    void (*assign)(void* dst, const void* src) = nullptr;
    // Int and Enum.
    int64_t intMin = 0, intMax = 0;
    int64_t (*getInt)(const void*) = nullptr;
    void (*setInt)(void*, int64_t) = nullptr;
    // Vector.
    const ValueType* element = nullptr;
    size_t (*size)(const void*) = nullptr;
    void (*resize)(void*, size_t) = nullptr;
    void* (*at)(void*, size_t) = nullptr;  // null for std::vector<bool>
    void (*setBoolAt)(void*, size_t, bool) = nullptr;
    // References. `target`: the referenced class (for templates, the root's component class).
    std::type_index target = typeid(void);
    bool (*matchesComponent)(const Component&) = nullptr;
    bool (*matchesAsset)(const DataAsset&) = nullptr;
    void (*setObject)(void*, GameObject*) = nullptr;
    void (*setComponent)(void*, Component*) = nullptr;
    void (*setAsset)(void*, const std::shared_ptr<DataAsset>&) = nullptr;
    void (*setTemplate)(void*, const std::shared_ptr<const Template>&) = nullptr;
    void (*reset)(void*) = nullptr;
    // What a reference points at, for tools: the object path of a scene reference, the resource
    // path of an asset or template; empty when it points at nothing.
    std::string (*describe)(const void*) = nullptr;
};

template <typename M>
const ValueType& TypeOf();

namespace detail {
template <typename T>
struct VectorTraits : std::false_type {};
template <typename E, typename A>
struct VectorTraits<std::vector<E, A>> : std::true_type {
    using Element = E;
};
template <typename T>
struct RefTraits : std::false_type {};
template <typename U>
struct RefTraits<Ref<U>> : std::true_type {
    using Target = U;
};
template <typename T>
struct AssetRefTraits : std::false_type {};
template <typename U>
struct AssetRefTraits<AssetRef<U>> : std::true_type {
    using Target = U;
};
template <typename T>
struct TemplateRefTraits : std::false_type {};
template <typename U>
struct TemplateRefTraits<TemplateRef<U>> : std::true_type {
    using Target = U;
};

template <typename M>
ValueType MakeValueType() {
    ValueType t;
    t.type = typeid(M);
    t.create = []() -> void* { return new M(); };
    t.clone = [](const void* p) -> void* { return new M(*static_cast<const M*>(p)); };
    t.destroy = [](void* p) { delete static_cast<M*>(p); };
    t.assign = [](void* d, const void* s) { *static_cast<M*>(d) = *static_cast<const M*>(s); };
    if constexpr (std::is_same_v<M, bool>) {
        t.kind = ValueKind::Bool;
    } else if constexpr (std::is_integral_v<M>) {
        t.kind = ValueKind::Int;
        t.intMin = static_cast<int64_t>(std::numeric_limits<M>::min());
        t.intMax = std::numeric_limits<M>::max() > static_cast<std::make_unsigned_t<int64_t>>(INT64_MAX)
                       ? INT64_MAX
                       : static_cast<int64_t>(std::numeric_limits<M>::max());
        t.getInt = [](const void* p) { return static_cast<int64_t>(*static_cast<const M*>(p)); };
        t.setInt = [](void* p, int64_t v) { *static_cast<M*>(p) = static_cast<M>(v); };
    } else if constexpr (std::is_same_v<M, float>) {
        t.kind = ValueKind::Float;
    } else if constexpr (std::is_same_v<M, double>) {
        t.kind = ValueKind::Double;
    } else if constexpr (std::is_same_v<M, std::string>) {
        t.kind = ValueKind::String;
    } else if constexpr (std::is_enum_v<M>) {
        using U = std::underlying_type_t<M>;
        t.kind = ValueKind::Enum;
        t.intMin = static_cast<int64_t>(std::numeric_limits<U>::min());
        t.intMax = std::numeric_limits<U>::max() > static_cast<std::make_unsigned_t<int64_t>>(INT64_MAX)
                       ? INT64_MAX
                       : static_cast<int64_t>(std::numeric_limits<U>::max());
        t.getInt = [](const void* p) { return static_cast<int64_t>(*static_cast<const M*>(p)); };
        t.setInt = [](void* p, int64_t v) { *static_cast<M*>(p) = static_cast<M>(static_cast<U>(v)); };
    } else if constexpr (std::is_same_v<M, vec2>) {
        t.kind = ValueKind::Vec2;
    } else if constexpr (std::is_same_v<M, vec3>) {
        t.kind = ValueKind::Vec3;
    } else if constexpr (std::is_same_v<M, vec4>) {
        t.kind = ValueKind::Vec4;
    } else if constexpr (std::is_same_v<M, ivec2>) {
        t.kind = ValueKind::IVec2;
    } else if constexpr (std::is_same_v<M, glm::ivec3>) {
        t.kind = ValueKind::IVec3;
    } else if constexpr (std::is_same_v<M, quat>) {
        t.kind = ValueKind::Quat;
    } else if constexpr (std::is_same_v<M, color>) {
        t.kind = ValueKind::Color;
    } else if constexpr (VectorTraits<M>::value) {
        using E = typename VectorTraits<M>::Element;
        t.kind = ValueKind::Vector;
        t.element = &TypeOf<E>();
        t.size = [](const void* p) { return static_cast<const M*>(p)->size(); };
        t.resize = [](void* p, size_t n) { static_cast<M*>(p)->resize(n); };
        if constexpr (std::is_same_v<E, bool>)
            t.setBoolAt = [](void* p, size_t i, bool v) { (*static_cast<M*>(p))[i] = v; };
        else
            t.at = [](void* p, size_t i) -> void* { return &(*static_cast<M*>(p))[i]; };
    } else if constexpr (RefTraits<M>::value) {
        using U = typename RefTraits<M>::Target;
        t.target = typeid(U);
        t.reset = [](void* p) { static_cast<M*>(p)->Reset(); };
        if constexpr (std::is_same_v<U, GameObject>) {
            t.kind = ValueKind::ObjectRef;
            t.setObject = [](void* p, GameObject* g) { static_cast<M*>(p)->Reset(g); };
            t.describe = [](const void* p) {
                const auto* g = static_cast<const M*>(p)->get();
                return g ? g->Path() : std::string();
            };
        } else {
            static_assert(std::is_base_of_v<Component, U>, "Ref<T> fields need a GameObject or a component class");
            t.kind = ValueKind::ComponentRef;
            t.matchesComponent = [](const Component& c) { return IsA<U>(c); };
            t.setComponent = [](void* p, Component* c) { static_cast<M*>(p)->Reset(dynamic_cast<U*>(c)); };
            t.describe = [](const void* p) {
                const auto* c = static_cast<const M*>(p)->get();
                return c ? c->gameObject().Path() : std::string();
            };
        }
    } else if constexpr (AssetRefTraits<M>::value) {
        using U = typename AssetRefTraits<M>::Target;
        static_assert(std::is_base_of_v<DataAsset, U>, "AssetRef<T> needs a data-asset class");
        t.kind = ValueKind::AssetRef;
        t.target = typeid(U);
        t.matchesAsset = [](const DataAsset& a) { return IsA<U>(a); };
        t.setAsset = [](void* p, const std::shared_ptr<DataAsset>& a) {
            *static_cast<M*>(p) = M(std::dynamic_pointer_cast<U>(a));
        };
        t.reset = [](void* p) { static_cast<M*>(p)->Reset(); };
        t.describe = [](const void* p) {
            const auto* a = static_cast<const M*>(p)->get();
            return a ? a->path() : std::string();
        };
    } else if constexpr (TemplateRefTraits<M>::value) {
        using U = typename TemplateRefTraits<M>::Target;
        t.kind = ValueKind::TemplateRef;
        t.target = typeid(U);
        if constexpr (!std::is_same_v<U, GameObject>) {
            static_assert(std::is_base_of_v<Component, U>, "TemplateRef<T> needs GameObject or a component class");
            t.matchesComponent = [](const Component& c) { return IsA<U>(c); };
        }
        t.setTemplate = [](void* p, const std::shared_ptr<const Template>& tp) { *static_cast<M*>(p) = M(tp); };
        t.reset = [](void* p) { static_cast<M*>(p)->Reset(); };
        t.describe = [](const void* p) {
            const auto* tp = static_cast<const M*>(p)->get();
            return tp ? tp->path() : std::string();
        };
    } else {
        static_assert(std::is_class_v<M> && std::is_default_constructible_v<M> && std::is_copy_assignable_v<M>,
                      "unsupported designer field type");
        t.kind = ValueKind::Struct;  // a registered plain struct or a custom kind
    }
    return t;
}
}  // namespace detail

template <typename M>
const ValueType& TypeOf() {
    static const ValueType type = detail::MakeValueType<M>();
    return type;
}

enum class ClassKind : uint8_t { Component, Asset, Struct };

// One designer field: a data member, or a property (a getter and a setter). The owner pointer
// is the object as a Component* (component classes), a DataAsset* (data-asset classes) or the
// struct itself, passed as void*.
struct FieldInfo {
    std::string name;
    const ValueType* type = nullptr;
    std::string kind;  // a named custom kind for this field ("sprite"); empty for the type's own
    bool IsProperty() const { return get != nullptr; }
    // Data members only: properties have no address.
    void* Address(void* owner) const { return address ? address(member, owner) : nullptr; }
    // Either form: copies the value out into `out` (a value of `type`), or in from `value`.
    void Load(const void* owner, void* out) const {
        if (get)
            get(member, owner, out);
        else
            type->assign(out, address(member, const_cast<void*>(owner)));
    }
    void Store(void* owner, const void* value) const {
        if (set)
            set(setter, owner, value);
        else
            type->assign(address(member, owner), value);
    }

    alignas(void*) unsigned char member[2 * sizeof(void*)] = {};  // the data member, or the getter
    alignas(void*) unsigned char setter[2 * sizeof(void*)] = {};
    void* (*address)(const unsigned char* member, void* owner) = nullptr;
    void (*get)(const unsigned char* getter, const void* owner, void* out) = nullptr;
    void (*set)(const unsigned char* setter, void* owner, const void* value) = nullptr;
};

class ValidationContext;

struct ClassInfo {
    std::string name;
    std::type_index type = typeid(void);
    ClassKind kind = ClassKind::Struct;
    bool registered = false;  // false while only named as a base or a validator's type
    const ClassInfo* base = nullptr;
    std::vector<FieldInfo> fields;                              // this class's own; bases' come first when walking
    std::unique_ptr<Component> (*createComponent)() = nullptr;  // null: abstract or not default-constructible
    std::shared_ptr<DataAsset> (*createAsset)() = nullptr;
    std::vector<std::function<void(const void* owner, ValidationContext&)>> validators;

    // Own fields first, then the bases'.
    const FieldInfo* FindField(std::string_view fieldName) const;
    bool IsA(std::type_index t) const;
    bool IsA(const ClassInfo& other) const { return IsA(other.type); }
    bool CanCreate() const { return createComponent || createAsset; }
    // Bases first, each class's fields in registration order.
    template <typename F>
    void ForEachField(F&& f) const {
        if (base) base->ForEachField(f);
        for (const FieldInfo& field : fields) f(field);
    }
};

struct EnumInfo {
    std::string name;
    std::type_index type = typeid(void);
    bool flags = false;  // members combine: written as a name, a list of names or an integer
    std::vector<std::pair<std::string, int64_t>> members;
    const std::string* NameOf(int64_t value) const;
    std::optional<int64_t> ValueOf(std::string_view memberName) const;
};

// A designer value parsed by another module from a name: an ease, a sprite, an audio clip.
struct CustomKind {
    std::string name;
    std::type_index type = typeid(void);
    std::function<bool(std::string_view text, void* out)> parse;
};

// Passed to validators: reports problems at the checked object.
class ValidationContext {
public:
    using Sink = std::function<void(std::string line)>;
    ValidationContext(AssetDatabase& assets, std::string location, Sink sink)
        : _assets(&assets), _location(std::move(location)), _sink(std::move(sink)) {}

    // `field` may be a path ("listSubFamilies[1].startIndex").
    void Error(std::string_view field, std::string_view message);
    void Error(std::string_view message);
    AssetDatabase& assets() const { return *_assets; }
    int errors() const { return _errors; }

private:
    AssetDatabase* _assets;
    std::string _location;  // "assets/x.prefab.json: /Grid/Slot_0 MergeGridSlot"
    Sink _sink;
    int _errors = 0;
};

namespace detail {
template <typename Owner, typename M>
void* FieldAddress(const unsigned char* member, void* owner) {
    M Owner::*mp;
    std::memcpy(&mp, member, sizeof mp);
    Owner* o;
    if constexpr (std::is_base_of_v<Component, Owner>)
        o = static_cast<Owner*>(static_cast<Component*>(owner));
    else if constexpr (std::is_base_of_v<DataAsset, Owner>)
        o = static_cast<Owner*>(static_cast<DataAsset*>(owner));
    else
        o = static_cast<Owner*>(owner);
    return &(o->*mp);
}
template <typename T>
T& ToOwner(void* owner) {
    if constexpr (std::is_base_of_v<Component, T>)
        return *static_cast<T*>(static_cast<Component*>(owner));
    else if constexpr (std::is_base_of_v<DataAsset, T>)
        return *static_cast<T*>(static_cast<DataAsset*>(owner));
    else
        return *static_cast<T*>(owner);
}
template <typename T>
const void* OwnerPointer(const T& object) {
    if constexpr (std::is_base_of_v<Component, T>)
        return static_cast<const Component*>(&object);
    else if constexpr (std::is_base_of_v<DataAsset, T>)
        return static_cast<const DataAsset*>(&object);
    else
        return &object;
}
template <typename T>
const T& FromOwner(const void* owner) {
    if constexpr (std::is_base_of_v<Component, T>)
        return *static_cast<const T*>(static_cast<const Component*>(owner));
    else if constexpr (std::is_base_of_v<DataAsset, T>)
        return *static_cast<const T*>(static_cast<const DataAsset*>(owner));
    else
        return *static_cast<const T*>(owner);
}
template <typename Owner, typename R>
void PropertyGet(const unsigned char* getter, const void* owner, void* out) {
    R (Owner::*g)() const;
    std::memcpy(&g, getter, sizeof g);
    *static_cast<std::remove_cvref_t<R>*>(out) = (FromOwner<Owner>(owner).*g)();
}
template <typename Owner, typename S, typename A>
void PropertySet(const unsigned char* setter, void* owner, const void* value) {
    S (Owner::*s)(A);
    std::memcpy(&s, setter, sizeof s);
    (ToOwner<Owner>(owner).*s)(*static_cast<const std::remove_cvref_t<A>*>(value));
}
}  // namespace detail

template <typename T>
class ClassBuilder {
public:
    ClassBuilder(TypeRegistry& registry, ClassInfo& info) : _registry(&registry), _info(&info) {}

    // The registered base whose fields this class inherits.
    template <typename B>
    ClassBuilder& Base();

    // `kind` names a custom kind for this field (or its list's elements), e.g. "sprite".
    template <typename M, typename C>
    ClassBuilder& Field(std::string_view name, M C::*member, std::string_view kind = {}) {
        static_assert(std::is_base_of_v<C, T>, "the member must belong to the class or one of its bases");
        M T::*mp = member;
        FieldInfo f;
        f.name = std::string(name);
        f.type = &TypeOf<M>();
        f.kind = std::string(kind);
        static_assert(sizeof(mp) <= sizeof(f.member));
        std::memcpy(f.member, &mp, sizeof mp);
        f.address = &detail::FieldAddress<T, M>;
        AddField(std::move(f));
        return *this;
    }

    // A value kept behind a getter and a setter because setting it clamps or notifies:
    // `.Property("color", &Graphic::color, &Graphic::SetColor)`. The getter returns the value or a
    // const reference, the setter takes it by value or by const reference. Designers write it like
    // a field. New components get their setters called after every field and reference of the new
    // objects is set, before any creation hook, in registration order (bases first): register a
    // value after the values that bound it (a slider's min and max before its value).
    template <typename R, typename C, typename S, typename D, typename A>
    ClassBuilder& Property(std::string_view name, R (C::*getter)() const, S (D::*setter)(A),
                           std::string_view kind = {}) {
        using M = std::remove_cvref_t<R>;
        static_assert(std::is_base_of_v<Component, T> || std::is_base_of_v<DataAsset, T>,
                      "properties are for component and data-asset classes");
        static_assert(std::is_base_of_v<C, T> && std::is_base_of_v<D, T>,
                      "the getter and the setter must belong to the class or one of its bases");
        static_assert(std::is_same_v<M, std::remove_cvref_t<A>>, "the getter and the setter must agree on the type");
        static_assert(!std::is_reference_v<A> || std::is_same_v<A, const M&>,
                      "the setter takes the value by value or by const reference");
        R (T::*g)() const = getter;
        S (T::*s)(A) = setter;
        FieldInfo f;
        f.name = std::string(name);
        f.type = &TypeOf<M>();
        f.kind = std::string(kind);
        static_assert(sizeof(g) <= sizeof(f.member) && sizeof(s) <= sizeof(f.setter));
        std::memcpy(f.member, &g, sizeof g);
        std::memcpy(f.setter, &s, sizeof s);
        f.get = &detail::PropertyGet<T, R>;
        f.set = &detail::PropertySet<T, S, A>;
        AddField(std::move(f));
        return *this;
    }

    const ClassInfo& info() const { return *_info; }

private:
    void AddField(FieldInfo f);
    TypeRegistry* _registry;
    ClassInfo* _info;
};

class TypeRegistry {
public:
    TypeRegistry();
    ~TypeRegistry();
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    // A scene component class, created by its default constructor.
    template <typename T>
    ClassBuilder<T> Component(std::string_view name) {
        static_assert(std::is_base_of_v<eng::Component, T>, "Component<T> needs a component class");
        ClassInfo& c = ClassFor(typeid(T), ClassKind::Component);
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            c.createComponent = []() -> std::unique_ptr<eng::Component> { return std::make_unique<T>(); };
        Define(c, name);
        return {*this, c};
    }
    // A data-asset class (loaded from *.asset.json).
    template <typename T>
    ClassBuilder<T> Asset(std::string_view name) {
        static_assert(std::is_base_of_v<DataAsset, T>, "Asset<T> needs a class derived from eng::DataAsset");
        ClassInfo& c = ClassFor(typeid(T), ClassKind::Asset);
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            c.createAsset = []() -> std::shared_ptr<DataAsset> { return std::make_shared<T>(); };
        Define(c, name);
        return {*this, c};
    }
    // A plain record nested in other fields, written as a JSON object.
    template <typename T>
    ClassBuilder<T> Struct(std::string_view name) {
        static_assert(!std::is_base_of_v<eng::Component, T> && !std::is_base_of_v<DataAsset, T>);
        ClassInfo& c = ClassFor(typeid(T), ClassKind::Struct);
        Define(c, name);
        return {*this, c};
    }
    // Enum members by name; designers write the name (or the integer value).
    template <typename E>
    TypeRegistry& Enum(std::string_view name, std::initializer_list<std::pair<std::string_view, E>> members) {
        return DefineEnum<E>(name, members, false);
    }
    // An enum whose members are bits: a name, a list of names or any integer.
    template <typename E>
    TypeRegistry& Flags(std::string_view name, std::initializer_list<std::pair<std::string_view, E>> members) {
        return DefineEnum<E>(name, members, true);
    }
    // A value parsed from a string by `parse` (false: not a valid name). It applies to every field
    // of type T when T is an enum or a class; for other types (std::string...) only to fields that
    // name it.
    template <typename T>
    TypeRegistry& Custom(std::string_view name, std::function<bool(std::string_view, T&)> parse) {
        CustomKind k;
        k.name = std::string(name);
        k.type = typeid(T);
        k.parse = [p = std::move(parse)](std::string_view text, void* out) { return p(text, *static_cast<T*>(out)); };
        const ValueKind vk = TypeOf<T>().kind;
        AddCustom(std::move(k), vk == ValueKind::Enum || vk == ValueKind::Struct);
        return *this;
    }
    // Run by `menagerie assets check` on every loaded T (and subclass).
    template <typename T>
    TypeRegistry& AddValidator(std::function<void(const T&, ValidationContext&)> check) {
        constexpr ClassKind kind = std::is_base_of_v<eng::Component, T> ? ClassKind::Component
                                   : std::is_base_of_v<DataAsset, T>    ? ClassKind::Asset
                                                                        : ClassKind::Struct;
        static_assert(kind != ClassKind::Struct, "validators are for component and data-asset classes");
        ClassFor(typeid(T), kind)
            .validators.push_back([c = std::move(check)](const void* owner, ValidationContext& ctx) {
                c(detail::FromOwner<T>(owner), ctx);
            });
        return *this;
    }
    // A physics layer name designers may write instead of its number.
    TypeRegistry& Layer(std::string_view name, int index);

    const ClassInfo* FindClass(std::string_view name) const;
    const ClassInfo* FindClass(std::type_index type) const;
    const EnumInfo* FindEnum(std::type_index type) const;
    const CustomKind* FindCustom(std::type_index type) const;  // kinds that apply by default
    const CustomKind* FindCustom(std::string_view name) const;
    std::optional<int> FindLayer(std::string_view name) const;
    // The registered name of a class or enum, else the C++ name.
    std::string TypeName(std::type_index type) const;
    // Registered names close to `name` (for "did you mean" hints).
    std::string Suggest(std::string_view name, ClassKind kind) const;
    // Mistakes in the registration itself: bases never registered, names used twice, field
    // types that name no registered struct, enum or custom kind.
    std::vector<std::string> Problems() const;

private:
    template <typename>
    friend class ClassBuilder;

    template <typename E>
    TypeRegistry& DefineEnum(std::string_view name, std::initializer_list<std::pair<std::string_view, E>> members,
                             bool flags) {
        static_assert(std::is_enum_v<E>);
        std::vector<std::pair<std::string, int64_t>> list;
        for (const auto& [n, v] : members) list.emplace_back(std::string(n), static_cast<int64_t>(v));
        AddEnum(typeid(E), name, std::move(list), flags);
        return *this;
    }

    ClassInfo& ClassFor(std::type_index type, ClassKind kind);
    void Define(ClassInfo& c, std::string_view name);
    void AddEnum(std::type_index type, std::string_view name, std::vector<std::pair<std::string, int64_t>> members,
                 bool flags);
    void AddCustom(CustomKind kind, bool byDefault);
    void NoteProblem(std::string problem);

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

template <typename T>
template <typename B>
ClassBuilder<T>& ClassBuilder<T>::Base() {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Base<B>() needs a base class of T");
    static_assert(std::is_base_of_v<Component, B> || std::is_base_of_v<DataAsset, B>,
                  "only component and data-asset classes have registered bases");
    _info->base = &_registry->ClassFor(typeid(B), _info->kind);
    return *this;
}

template <typename T>
void ClassBuilder<T>::AddField(FieldInfo f) {
    // Registering twice (tests do) replaces rather than duplicates.
    for (FieldInfo& existing : _info->fields)
        if (existing.name == f.name) {
            existing = std::move(f);
            return;
        }
    _info->fields.push_back(std::move(f));
}

}  // namespace eng
