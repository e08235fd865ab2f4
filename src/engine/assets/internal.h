// Inside the asset module only: compiled templates and the database's state.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "assets/handles.h"
#include "assets/resources.h"
#include "assets/type_registry.h"

namespace eng::detail {

using Json = nlohmann::json;

// A value of any designer type, owned.
class BoxedValue {
public:
    BoxedValue() = default;
    BoxedValue(const ValueType& type, const void* copyFrom) : _type(&type), _ptr(type.clone(copyFrom)) {}
    // The field's current value in `owner` (a data member's or a getter's).
    BoxedValue(const FieldInfo& field, const void* owner) : _type(field.type), _ptr(field.type->create()) {
        field.Load(owner, _ptr);
    }
    BoxedValue(const BoxedValue& o) : _type(o._type), _ptr(o._ptr ? o._type->clone(o._ptr) : nullptr) {}
    BoxedValue(BoxedValue&& o) noexcept : _type(o._type), _ptr(std::exchange(o._ptr, nullptr)) {}
    BoxedValue& operator=(BoxedValue o) noexcept {
        std::swap(_type, o._type);
        std::swap(_ptr, o._ptr);
        return *this;
    }
    ~BoxedValue() {
        if (_ptr) _type->destroy(_ptr);
    }
    void* get() const { return _ptr; }
    const ValueType* type() const { return _type; }

private:
    const ValueType* _type = nullptr;
    void* _ptr = nullptr;
};

// One step from a value into a part of it: a struct member, or a list element.
struct PathStep {
    const FieldInfo* field = nullptr;  // set: a member of a struct
    const ValueType* list = nullptr;   // set: element `index` of this list type
    size_t index = 0;
    bool operator==(const PathStep& o) const { return field == o.field && list == o.list && index == o.index; }
};
void* Walk(void* value, const std::vector<PathStep>& steps);

// A reference to an object or component of the same recipe, set after every object exists.
struct RefPatch {
    std::vector<PathStep> steps;      // from the field's value to the Ref
    const ValueType* type = nullptr;  // ObjectRef or ComponentRef
    int object = -1;                  // target object index, once resolved
    int component = -1;               // target component index (component references)
    // While the document compiles: what the designer wrote, and where.
    std::string path;
    std::string componentType;
    std::string where;
};

struct FieldWrite {
    const FieldInfo* field = nullptr;
    BoxedValue value;
    std::vector<RefPatch> patches;
};

struct RecipeComponent {
    int object = 0;
    const ClassInfo* cls = nullptr;
    bool enabled = true;
    std::vector<FieldWrite> writes;
    std::string originFile;  // display path of the file whose values it carries
    std::string originPath;  // its object's path in that file
};

struct RecipeObject {
    int parent = -1;
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    vec3 position{0.0f};
    quat rotation = kIdentity;
    vec3 scale{1.0f};
    std::string docPath;  // "/Grid/Slot_0" in the file being compiled
};

struct Pose {
    vec3 position;
    quat rotation;
};

// A flattened object tree: nested template instances are copied in with their overrides
// applied, so instantiating never looks anything up.
struct Recipe {
    std::vector<RecipeObject> objects;        // parents before children, file order
    std::vector<RecipeComponent> components;  // creation order = creation-hook order

    // Returns the first object; `roots` and `created` (aligned with `components`) on request.
    GameObject* Instantiate(Scene& scene, Transform* parent, const Pose* pose, std::vector<GameObject*>* roots,
                            std::vector<Component*>* created) const;
};

struct TemplateAccess {
    static Recipe* recipe(const Template& t) { return t._recipe.get(); }
    static void Set(Template& t, std::string path, std::unique_ptr<Recipe> recipe, bool hadErrors) {
        t._path = std::move(path);
        t._recipe = std::move(recipe);
        t._hadErrors = hadErrors;
    }
};

enum class RefMode { None, Template, Scene };

// Where a value is being parsed, for its messages and references.
struct ValueContext {
    AssetDatabase::Impl& db;
    std::string where;  // "assets/x.prefab.json: /Grid MergeGrid"
    RefMode refs = RefMode::None;
};

// Parses `j` into `out` (a value of `field`'s type); references to scene objects go to
// `patches`. Errors are reported and leave the bad part at its previous value.
void ParseField(ValueContext& ctx, const FieldInfo& field, const Json& j, void* out, std::vector<RefPatch>* patches);
// Clears every data-asset and template handle inside a value (to break ownership loops).
void ResetHandles(const TypeRegistry& types, const ValueType& type, void* value);
// Whether a value of this type can hold a data-asset or template handle.
bool MayHoldHandles(const TypeRegistry& types, const ValueType& type);
std::string Describe(const Json& j);
bool ParseJson(AssetDatabase::Impl& db, const std::string& text, const std::string& display, Json& out);
// A template (`scene` false: one root object, named `rootName` unless it says otherwise) or a
// scene ({"objects": [...]}) into a recipe; every problem is reported.
void CompileDocument(AssetDatabase::Impl& db, const std::string& display, const std::string& rootName, const Json& doc,
                     bool scene, Recipe& out);
std::string EditHint(std::string_view name, const std::vector<std::string_view>& candidates);

}  // namespace eng::detail

namespace eng {

struct AssetDatabase::Impl {
    Impl(AssetDatabase& self, const TypeRegistry& types, std::filesystem::path root);

    AssetDatabase& self;
    const TypeRegistry& types;
    std::filesystem::path root;
    std::filesystem::path canonicalRoot;
    std::string displayRoot;

    struct AssetEntry {
        std::shared_ptr<DataAsset> asset;
        const ClassInfo* cls = nullptr;
        std::string file;  // display path
        bool hadErrors = false;
    };
    struct TemplateEntry {
        std::shared_ptr<Template> templ;  // null when the file was broken
        std::string file;
        bool compiling = false;
        bool hadErrors = false;
    };
    std::unordered_map<std::string, AssetEntry> assets;        // by canonical file path
    std::unordered_map<std::string, TemplateEntry> templates;  // by canonical file path
    std::unordered_map<const ClassInfo*, std::unique_ptr<Component>> prototypes;
    std::vector<std::string> errors;
    bool logErrors = true;

    // Each file being loaded; a file that uses an already-broken one inherits its errors.
    struct Session {
        size_t firstError = 0;
        bool dependencyErrors = false;
    };
    std::vector<Session> sessions;
    void BeginSession() { sessions.push_back({errors.size(), false}); }
    bool EndSession() {  // true when this file (or one it used) had errors
        const Session s = sessions.back();
        sessions.pop_back();
        const bool bad = errors.size() > s.firstError || s.dependencyErrors;
        if (bad && !sessions.empty()) sessions.back().dependencyErrors = true;
        return bad;
    }
    void UsedBroken() {
        if (!sessions.empty()) sessions.back().dependencyErrors = true;
    }

    void Report(std::string line);

    // Turns a resource path into a file inside the assets folder. `suffix` is appended unless the
    // path already ends with it.
    enum class Found { Yes, Missing, Refused };
    struct Resolved {
        std::filesystem::path file;  // canonical
        std::string relative;        // inside the folder, with suffix
        std::string display;
    };
    // `named`: the path as the designer wrote it, for the messages (default: `path`).
    Found Resolve(std::string_view path, std::string_view suffix, Resolved& out, std::string& why,
                  std::string_view named = {}) const;
    // Paths found before, by what was asked (path and suffix): a scene start asks for the same
    // few files hundreds of times, and each first answer costs several file-system calls. Only
    // answers that passed every check are kept, so a kept path is as safe as a fresh one.
    mutable std::unordered_map<std::string, Resolved> resolved;
    mutable size_t diskLookups = 0;

    // Loaders shared by the public calls and by references inside other files. They report
    // their own errors; a reference reports its own "missing" line with `where`.
    AssetEntry* LoadAssetFile(const Resolved& r, const ClassInfo* onlyIfA);
    TemplateEntry* LoadTemplateFile(const Resolved& r);
    std::shared_ptr<DataAsset> AssetForField(std::string_view path, const ValueType& type, const std::string& where);
    std::shared_ptr<const Template> TemplateForField(std::string_view path, const ValueType& type,
                                                     const std::string& where);
    bool CompileScene(const Resolved& r, detail::Recipe& out);
    Component* Prototype(const ClassInfo& cls);
    // True when the template's root has a component that `matches` accepts.
    bool RootMatches(const Template& t, bool (*matches)(const Component&));
};

}  // namespace eng
