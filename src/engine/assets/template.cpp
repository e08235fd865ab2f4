// Templates and scenes: JSON object trees compiled once into flat recipes, then instantiated by
// creating objects and copying field values.
#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "assets/internal.h"
#include "core/log.h"

namespace eng {

Template::Template() = default;
Template::~Template() = default;

// Returns null when the template has no recipe, and also when its recipe has no objects. Without a
// pose the root keeps the local position and rotation from the file, relative to `parent`.
GameObject* Template::Instantiate(Scene& scene, Transform* parent) const {
    return _recipe ? _recipe->Instantiate(scene, parent, nullptr, nullptr, nullptr) : nullptr;
}

// The pose replaces the root's position and rotation from the file and is given in world space,
// whatever `parent` is. The root's scale and the local placement of the objects below it still
// come from the recipe.
GameObject* Template::Instantiate(Scene& scene, const vec3& worldPosition, const quat& worldRotation,
                                  Transform* parent) const {
    const detail::Pose pose{worldPosition, worldRotation};
    return _recipe ? _recipe->Instantiate(scene, parent, &pose, nullptr, nullptr) : nullptr;
}

// Object 0 is the template's root, so this is the rotation it has in the file, local to its
// parent. An absent or empty recipe gives the identity rotation.
quat Template::rootRotation() const {
    return _recipe && !_recipe->objects.empty() ? _recipe->objects[0].rotation : kIdentity;
}

namespace detail {

// Builds in passes: objects, then components with their plain fields, then references, then
// property setters. Each pass relies on the one before being complete for the whole recipe.
// `roots` receives every top-level object, which matters for scenes, while the return value is
// only the first one. `created` is overwritten with the components in recipe order. An empty
// recipe returns null and leaves both lists untouched.
GameObject* Recipe::Instantiate(Scene& scene, Transform* parent, const Pose* pose, std::vector<GameObject*>* roots,
                                std::vector<Component*>* created) const {
    if (objects.empty()) return nullptr;
    // Creation hooks wait until every field and reference below is set.
    Scene::LoadBatch batch(scene);
    std::vector<GameObject*> objs(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        const RecipeObject& o = objects[i];
        // A parent's entry in `objs` is already filled, because the compiler adds an object before
        // anything under it. Any change to the order of `objects` must keep parents at lower
        // indexes than their children.
        GameObject& g = scene.CreateObject(o.name, o.parent < 0 ? parent : &objs[o.parent]->transform());
        g.tag = o.tag;
        g.layer = o.layer;
        Transform& t = g.transform();
        t.SetLocalPosition(o.position);
        t.SetLocalRotation(o.rotation);
        t.SetLocalScale(o.scale);
        // Only the inactive case is written, so this relies on a new object starting active.
        if (!o.active) g.SetActive(false);
        objs[i] = &g;
        if (roots && o.parent < 0) roots->push_back(&g);
    }
    // Moves the first object alone; its children follow through their local transforms. It runs
    // before any component is added, so components are created on an object that is already in
    // place.
    if (pose) objs[0]->transform().SetPositionAndRotation(pose->position, pose->rotation);

    // Kept parallel to `components`: entry k is the instance of recipe component k, which is what
    // lets a RefPatch name its target by index.
    std::vector<Component*> comps(components.size());
    for (size_t k = 0; k < components.size(); ++k) {
        const RecipeComponent& part = components[k];
        Component& c = objs[part.object]->AddComponent(part.cls->createComponent());
        // This is the address of the Component base, the same one Fields takes from a prototype
        // when it boxes a default. Stores and reads of a field must agree on that starting point.
        void* owner = static_cast<void*>(&c);
        // Plain fields are copied with their references still unset, since a referenced component
        // may come later in the list and not exist yet.
        for (const FieldWrite& w : part.writes)
            if (!w.field->IsProperty()) w.field->Store(owner, w.value.get());
        if (!part.enabled) c.SetEnabled(false);
        comps[k] = &c;
    }
    // Fills in the references inside one value. Walk follows the recorded steps from the start of
    // the value to the slot that holds the reference, so references nested in a field work too. A
    // component reference has both indexes set, hence `component` is tested first; `object` alone
    // means a reference to the object itself.
    auto patch = [&](const FieldWrite& w, void* value) {
        for (const RefPatch& p : w.patches) {
            void* at = Walk(value, p.steps);
            if (p.component >= 0)
                p.type->setComponent(at, comps[p.component]);
            else
                p.type->setObject(at, objs[p.object]);
        }
    };
    // A separate loop, because a component may refer to one that is created after it. Plain fields
    // are patched in place inside the new component, so the recipe's own values stay as they were.
    for (size_t k = 0; k < components.size(); ++k) {
        void* owner = static_cast<void*>(comps[k]);
        for (const FieldWrite& w : components[k].writes)
            if (!w.field->IsProperty()) patch(w, w.field->Address(owner));
    }
    // Setters last, so that they see every field and reference of the new objects; the writes
    // are in registration order.
    for (size_t k = 0; k < components.size(); ++k) {
        void* owner = static_cast<void*>(comps[k]);
        for (const FieldWrite& w : components[k].writes) {
            if (!w.field->IsProperty()) continue;
            if (w.patches.empty()) {
                // With no references to fill in, the recipe's value is handed to the setter as it
                // is and no copy is made.
                w.field->Store(owner, w.value.get());
                continue;
            }
            BoxedValue v = w.value;  // the recipe's copy stays unresolved for the next instance
            patch(w, v.get());
            w.field->Store(owner, v.get());
        }
    }
    // Moving is fine here, as nothing below reads `comps`.
    if (created) *created = std::move(comps);
    return objs[0];
}

namespace {

constexpr std::string_view kLayerHelp = "expected a layer number 0..31 or a layer name";

// A field's place among its class's fields, bases first.
size_t FieldRank(const ClassInfo& cls, const FieldInfo* field) {
    // Walks all fields and remembers the count at the match. For a class with two inherited
    // fields, its own first field has rank 2. A field that does not belong to the class gives
    // SIZE_MAX and would sort after all others.
    size_t i = 0, rank = SIZE_MAX;
    cls.ForEachField([&](const FieldInfo& f) {
        if (&f == field) rank = i;
        ++i;
    });
    return rank;
}

// Compiles one document into `out`. Objects are referred to by index, because `out.objects` may
// reallocate each time a child or a nested template is added, so a reference to an element must
// not be held across such a call. `scene` decides how reference paths are read. The members are
// references, so a compiler must not outlive the arguments it was made from.
struct DocCompiler {
    AssetDatabase::Impl& db;
    const std::string& file;
    Recipe& out;
    bool scene;

    const TypeRegistry& types() const { return db.types; }
    void Report(const std::string& objectPath, std::string_view message) {
        db.Report(fmt::format("{}: {}: {}", file, objectPath, message));
    }

    // The properties every object has; false when `key` is not one of them.
    bool ObjectProperty(RecipeObject& o, const std::string& key, const Json& v, const std::string& path) {
        // Returns true only when `target` was written; otherwise the problem is reported and the
        // old value stays. With `uniformAllowed`, a lone number fills all three axes, so a scale
        // of 2 becomes (2, 2, 2).
        auto vector3 = [&](vec3& target, bool uniformAllowed) {
            if (uniformAllowed && v.is_number()) {
                target = vec3(v.get<float>());
            } else if (v.is_array() && v.size() == 3 &&
                       std::all_of(v.begin(), v.end(), [](const Json& x) { return x.is_number(); })) {
                target = vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
            } else {
                Report(path, fmt::format("{}: expected [x, y, z], got {}", key, Describe(v)));
                return false;
            }
            return true;
        };
        if (key == "tag") {
            if (v.is_string())
                o.tag = v.get<std::string>();
            else
                Report(path, fmt::format("tag: expected a string, got {}", Describe(v)));
        } else if (key == "layer") {
            // The range is checked on 64 bits before narrowing to int, so a huge number cannot
            // wrap into 0..31. Layer 31 passes; 32 fails here, is not a string either, and ends in
            // the report. A number with a fraction part, such as 3.0, is not an integer in JSON
            // terms and is refused as well.
            if (v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= 31)
                o.layer = v.get<int>();
            else if (auto named = v.is_string() ? types().FindLayer(v.get<std::string>()) : std::nullopt)
                o.layer = *named;
            else
                Report(path, fmt::format("layer: {}, got {}", kLayerHelp, Describe(v)));
        } else if (key == "active") {
            if (v.is_boolean())
                o.active = v.get<bool>();
            else
                Report(path, fmt::format("active: expected a bool, got {}", Describe(v)));
        } else if (key == "position") {
            vector3(o.position, false);
        } else if (key == "rotation") {
            // Parsed into a temporary so that a bad value leaves the object's rotation untouched
            // instead of converting a half-read one.
            vec3 euler;
            if (vector3(euler, false)) o.rotation = EulerDegrees(euler);
        } else if (key == "scale") {
            vector3(o.scale, true);
        } else {
            return false;
        }
        // A known key with a bad value also gets here: it has been reported already, and returning
        // false would make the caller report it again as an unknown key.
        return true;
    }

    // A missing name is normal and silently gives the fallback; a name of the wrong type is
    // reported and gives the fallback too, so the object still gets built.
    std::string NameOf(const Json& j, std::string_view fallback, const std::string& parentPath) {
        auto it = j.find("name");
        if (it == j.end()) return std::string(fallback);
        if (it->is_string()) return it->get<std::string>();
        Report(parentPath + "/" + std::string(fallback), fmt::format("name: expected a string, got {}", Describe(*it)));
        return std::string(fallback);
    }

    // Keys that begin with "//" are notes in the data and are ignored at every level that calls
    // this.
    static bool Skip(const std::string& key) { return key.starts_with("//"); }

    // One object (or template instance) and everything under it; its index, or -1.
    int Entry(const Json& j, int parent, const std::string& parentPath, std::string_view defaultName) {
        // Nothing is added to the recipe in this case, so the indexes of the other objects are not
        // affected.
        if (!j.is_object()) {
            Report(parentPath.empty() ? "/" : parentPath, fmt::format("expected an object, got {}", Describe(j)));
            return -1;
        }
        if (j.contains("template")) return Instance(j, parent, parentPath);
        RecipeObject o;
        o.parent = parent;
        o.name = NameOf(j, defaultName, parentPath);
        const std::string path = parentPath + "/" + o.name;
        for (const auto& [key, v] : j.items()) {
            if (Skip(key) || key == "name" || key == "components" || key == "children") continue;
            if (!ObjectProperty(o, key, v, path))
                Report(path, fmt::format("unknown key \"{}\"{}", key, ObjectKeyHint(key, false)));
        }
        o.docPath = path;
        // The index is taken before the push, and the object goes in before its children. A root
        // with children A and C, where A holds B, is stored as root 0, A 1, B 2, C 3. Instantiate
        // and FindBelow both depend on this order.
        const int index = static_cast<int>(out.objects.size());
        out.objects.push_back(std::move(o));
        // Components go first, so an object's own components precede those of its children in the
        // recipe and are created and given their fields in that order.
        if (auto c = j.find("components"); c != j.end()) Components(*c, index, path);
        if (auto ch = j.find("children"); ch != j.end()) Children(*ch, index, path);
        return index;
    }

    // The two lists differ only in "template" and "overrides", which make sense on a template
    // instance alone. Both must follow the keys that Entry, Instance and ObjectProperty accept, or
    // the hints will mislead.
    static std::string ObjectKeyHint(const std::string& key, bool instance) {
        static const std::vector<std::string_view> plain = {"name",     "tag",   "layer",      "active",  "position",
                                                            "rotation", "scale", "components", "children"};
        static const std::vector<std::string_view> inst = {"template",  "name",       "tag",      "layer",
                                                           "active",    "position",   "rotation", "scale",
                                                           "overrides", "components", "children"};
        return EditHint(key, instance ? inst : plain);
    }

    void Children(const Json& list, int parent, const std::string& path) {
        if (!list.is_array()) {
            Report(path, fmt::format("children: expected a list, got {}", Describe(list)));
            return;
        }
        // The returned index is not needed: a broken child has been reported by Entry, and its
        // siblings still load.
        for (const Json& child : list) Entry(child, parent, path, "GameObject");
    }

    // Copies the named template into this recipe, then lays the instance's own settings over the
    // copy. Whatever goes wrong with the template, an object is still added, so this returns a
    // valid index in every case.
    int Instance(const Json& j, int parent, const std::string& parentPath) {
        const Json& t = j["template"];
        const std::string templatePath = t.is_string() ? t.get<std::string>() : std::string();
        AssetDatabase::Impl::TemplateEntry* entry = nullptr;
        // The name is the last path segment: "grid/Slot" gives "Slot". Without a slash, rfind
        // returns npos, and npos + 1 wraps to 0, which keeps the whole string.
        std::string fallbackName =
            templatePath.empty() ? "GameObject" : templatePath.substr(templatePath.rfind('/') + 1);
        // 12 is the length of ".prefab.json", so a path written with its suffix gives the same
        // name as one without.
        if (fallbackName.ends_with(".prefab.json")) fallbackName.resize(fallbackName.size() - 12);
        std::string name = NameOf(j, fallbackName, parentPath);
        // Used for reports until the template is loaded, as only then is it known whether the
        // instance takes its name from the template's root.
        const std::string guessPath = parentPath + "/" + name;

        if (!t.is_string() || templatePath.empty()) {
            Report(guessPath, fmt::format("template: expected a template path, got {}", Describe(t)));
        } else {
            AssetDatabase::Impl::Resolved r;
            std::string why;
            switch (db.Resolve(templatePath, ".prefab.json", r, why)) {
                case AssetDatabase::Impl::Found::Missing:
                    Report(guessPath, fmt::format("no template \"{}\"", templatePath));
                    break;
                case AssetDatabase::Impl::Found::Refused: Report(guessPath, why); break;
                case AssetDatabase::Impl::Found::Yes:
                    entry = db.LoadTemplateFile(r);
                    if (entry->compiling) {
                        Report(guessPath, fmt::format("template \"{}\" contains itself", templatePath));
                        entry = nullptr;
                    } else if (!entry->templ) {
                        Report(guessPath, fmt::format("template \"{}\" could not be loaded", templatePath));
                        entry = nullptr;
                    }
                    break;
            }
        }
        const Recipe* inner = entry ? TemplateAccess::recipe(*entry->templ) : nullptr;
        // An empty recipe is treated like a missing template, since the name lookup below and
        // Flatten both read object 0.
        if (inner && inner->objects.empty()) inner = nullptr;
        // An instance without a name takes the one of the template's root, not the file name. A
        // name of the wrong type counts as present and leaves the file name in use.
        if (inner && !j.contains("name")) name = inner->objects[0].name;
        const std::string path = parentPath + "/" + name;

        int root;
        if (inner) {
            root = Flatten(*inner, parent, path, name);
        } else {
            // Stands in for the missing template so that children and references still resolve.
            RecipeObject o;
            o.parent = parent;
            o.name = name;
            o.docPath = path;
            root = static_cast<int>(out.objects.size());
            out.objects.push_back(std::move(o));
        }
        for (const auto& [key, v] : j.items()) {
            if (Skip(key) || key == "template" || key == "name" || key == "overrides" || key == "components" ||
                key == "children")
                continue;
            // Applied to the copied root, so a key given here replaces the template's value and an
            // absent key keeps it.
            if (!ObjectProperty(out.objects[root], key, v, path))
                Report(path, fmt::format("unknown key \"{}\"{}", key, ObjectKeyHint(key, true)));
        }
        // Overrides run before the instance's own components and children are added, so they can
        // only reach what the template brought in. They are skipped when the template is missing,
        // which saves a second report for each path in them.
        if (auto o = j.find("overrides"); o != j.end() && inner) Overrides(*o, root, path);
        if (auto c = j.find("components"); c != j.end()) Components(*c, root, path);
        if (auto ch = j.find("children"); ch != j.end()) Children(*ch, root, path);
        return root;
    }

    // Copies a compiled template in, its root under `parent`.
    int Flatten(const Recipe& in, int parent, const std::string& path, const std::string& name) {
        // Indexes inside the template count from 0 and are shifted by what `out` already holds.
        // With 5 objects present, the template's root becomes 5, and an object whose parent was 1
        // now has parent 6. Components have a count of their own, hence the second base.
        const int objectBase = static_cast<int>(out.objects.size());
        const int componentBase = static_cast<int>(out.components.size());
        const size_t rootPathLength = in.objects[0].docPath.size();
        for (size_t i = 0; i < in.objects.size(); ++i) {
            // Works on a copy, because the compiled template is shared with its other users.
            RecipeObject o = in.objects[i];
            o.parent = o.parent < 0 ? parent : o.parent + objectBase;
            if (i == 0) o.name = name;
            // Swaps the root part of the path for the instance's path. With root "/Slot" and
            // instance path "/Board/Left", "/Slot/Icon" becomes "/Board/Left/Icon". The min keeps
            // substr from throwing if a path is shorter than the root's.
            o.docPath = path + o.docPath.substr(std::min(rootPathLength, o.docPath.size()));
            out.objects.push_back(std::move(o));
        }
        for (const RecipeComponent& part : in.components) {
            RecipeComponent c = part;
            c.object += objectBase;
            for (FieldWrite& w : c.writes)
                for (RefPatch& p : w.patches) {
                    // The template's references were resolved when it was compiled, so they hold
                    // indexes, not paths, and must move with the objects. A negative component
                    // index marks a reference to an object and has to stay negative.
                    if (p.object >= 0) p.object += objectBase;
                    if (p.component >= 0) p.component += componentBase;
                }
            out.components.push_back(std::move(c));
        }
        return objectBase;
    }

    // The object at `relative` ("A/B", "" for `from` itself) below `from`; -1 if none.
    int FindBelow(int from, std::string_view relative) const {
        // Goes down one path segment at a time. Empty segments and "." are skipped, so "A//B" and
        // "./A/B" both mean "A/B".
        int at = from;
        while (!relative.empty() && at >= 0) {
            const size_t slash = relative.find('/');
            const std::string_view segment = relative.substr(0, slash);
            relative = slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
            if (segment.empty() || segment == ".") continue;
            int next = -1;
            // The search starts after `at` because children are stored after their parent. Among
            // children with the same name the first one wins, and a later twin is not tried if the
            // rest of the path is not found under it.
            for (size_t i = static_cast<size_t>(at) + 1; i < out.objects.size() && next < 0; ++i)
                if (out.objects[i].parent == at && out.objects[i].name == segment) next = static_cast<int>(i);
            at = next;
        }
        return at;
    }

    // Template documents: relative to the root ("." is the root; "/Root/..." names it). Scenes:
    // "/Root/Child", from the scene's top-level objects.
    int FindReference(std::string_view path) const {
        // Object 0 is the root of a template document. It exists here, because a reference comes
        // from a component and a component can only be added to an object.
        if (!scene) {
            if (path == "." || path.empty()) return 0;
            if (path.front() != '/') return FindBelow(0, path);
            path.remove_prefix(1);
            const size_t slash = path.find('/');
            if (path.substr(0, slash) != out.objects[0].name) return -1;
            return FindBelow(0, slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1));
        }
        if (!path.empty() && path.front() == '/') path.remove_prefix(1);
        const size_t slash = path.find('/');
        const std::string_view rootName = path.substr(0, slash);
        // Every top-level object with the name is tried until the rest of the path is found too.
        // With two roots called "Enemy" of which only the second has a "Gun", "/Enemy/Gun" finds
        // the second one's.
        for (size_t i = 0; i < out.objects.size(); ++i)
            if (out.objects[i].parent < 0 && out.objects[i].name == rootName) {
                const int found = FindBelow(
                    static_cast<int>(i), slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1));
                if (found >= 0) return found;
            }
        return -1;
    }

    void Overrides(const Json& j, int root, const std::string& rootPath) {
        if (!j.is_object()) {
            Report(rootPath, fmt::format("overrides: expected {{\"Child/Path\": {{...}}}}, got {}", Describe(j)));
            return;
        }
        for (const auto& [relative, body] : j.items()) {
            if (Skip(relative)) continue;
            // An empty path or "." selects the instance's root itself.
            const int target = FindBelow(root, relative);
            if (target < 0) {
                Report(rootPath, fmt::format("overrides: no object \"{}\" in the template", relative));
                continue;
            }
            const std::string path = out.objects[target].docPath;
            if (!body.is_object()) {
                Report(path, fmt::format("overrides: expected an object, got {}", Describe(body)));
                continue;
            }
            for (const auto& [key, v] : body.items()) {
                // Object properties are tried first, so a key such as "position" is not looked up
                // as a component type. What remains must be the name of a component class.
                if (Skip(key) || ObjectProperty(out.objects[target], key, v, path)) continue;
                const ClassInfo* cls = types().FindClass(key);
                if (!cls || cls->kind != ClassKind::Component) {
                    Report(path, fmt::format("unknown key or component type \"{}\"{}", key,
                                             types().Suggest(key, ClassKind::Component)));
                    continue;
                }
                RecipeComponent* part = nullptr;
                // IsA lets an override name a base class of the component. If several components
                // on the object match, the first in recipe order gets the values.
                for (RecipeComponent& c : out.components)
                    if (c.object == target && c.cls->IsA(*cls)) {
                        part = &c;
                        break;
                    }
                if (!part) {
                    Report(path, fmt::format("has no {} to override", cls->name));
                    continue;
                }
                // The values now come from this file: its checks report here.
                part->originFile = file;
                part->originPath = path;
                Fields(*part, v, path);
            }
        }
    }

    void Components(const Json& list, int object, const std::string& path) {
        if (!list.is_array()) {
            Report(path, fmt::format("components: expected a list, got {}", Describe(list)));
            return;
        }
        for (const Json& c : list) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                Report(path, fmt::format("components: expected {{\"type\": \"Name\", \"fields\": {{...}}}}, got {}",
                                         Describe(c)));
                continue;
            }
            const std::string& typeName = c["type"].get_ref<const std::string&>();
            const ClassInfo* cls = types().FindClass(typeName);
            if (!cls || cls->kind != ClassKind::Component) {
                Report(path, fmt::format("unknown component type \"{}\"{}", typeName,
                                         types().Suggest(typeName, ClassKind::Component)));
                continue;
            }
            // Checked here because Instantiate calls createComponent without testing it.
            if (!cls->createComponent) {
                Report(path,
                       fmt::format("{} cannot be created from data (abstract, or no default constructor)", typeName));
                continue;
            }
            RecipeComponent part;
            part.object = object;
            part.cls = cls;
            part.originFile = file;
            part.originPath = path;
            // Only remembered at this point: the fields are parsed once the component is in the
            // recipe, so a component with bad fields is still created.
            const Json* fields = nullptr;
            for (const auto& [key, v] : c.items()) {
                if (key == "type" || Skip(key)) continue;
                if (key == "fields")
                    fields = &v;
                else if (key == "enabled" && v.is_boolean())
                    part.enabled = v.get<bool>();
                else if (key == "enabled")
                    Report(path, fmt::format("{}: enabled: expected a bool, got {}", typeName, Describe(v)));
                else
                    Report(path, fmt::format("{}: unknown key \"{}\"", typeName, key));
            }
            out.components.push_back(std::move(part));
            // The reference to the last component stays valid during the call, as Fields changes
            // that component's writes and adds no components.
            if (fields) Fields(out.components.back(), *fields, path);
        }
    }

    void Fields(RecipeComponent& part, const Json& fields, const std::string& path) {
        ValueContext ctx{db, fmt::format("{}: {} {}", file, path, part.cls->name),
                         scene ? RefMode::Scene : RefMode::Template};
        if (!fields.is_object()) {
            db.Report(fmt::format("{}: fields: expected an object, got {}", ctx.where, Describe(fields)));
            return;
        }
        // Values start from what a new component holds, so a bad one keeps its default.
        Component* proto = db.Prototype(*part.cls);
        for (const auto& [key, v] : fields.items()) {
            if (Skip(key)) continue;
            const FieldInfo* f = part.cls->FindField(key);
            if (!f) {
                std::vector<std::string_view> names;
                part.cls->ForEachField([&](const FieldInfo& x) { names.push_back(x.name); });
                db.Report(fmt::format("{}.{}: unknown field{}", ctx.where, key, EditHint(key, names)));
                continue;
            }
            // A field the template has already written is reused, so an override is parsed over
            // the template's value, not the class default, and each field keeps a single write.
            FieldWrite* w = nullptr;
            for (FieldWrite& existing : part.writes)
                if (existing.field == f) w = &existing;
            if (!w) {
                FieldWrite fresh;
                fresh.field = f;
                fresh.value = BoxedValue(*f, static_cast<const void*>(proto));
                // Kept in registration order, the order setters run in.
                const size_t rank = FieldRank(*part.cls, f);
                // Inserts before the first write of a higher rank. With ranks 0 and 3 present, a
                // field of rank 2 goes between them, whatever the order of keys in the file.
                auto at = std::find_if(part.writes.begin(), part.writes.end(),
                                       [&](const FieldWrite& x) { return FieldRank(*part.cls, x.field) > rank; });
                // The pointer is taken from the iterator that insert returns, because inserting
                // may move the whole vector.
                w = &*part.writes.insert(at, std::move(fresh));
            }
            // Plain data goes into the boxed value; references are noted in `patches`, to be
            // resolved at the end of the document.
            ParseField(ctx, *f, v, w->value.get(), &w->patches);
        }
    }

    // References of this file, once all of its objects exist.
    void ResolveReferences() {
        // Groups component indexes by object, in recipe order, so that each reference looks only
        // at the components of its target.
        std::vector<std::vector<int>> componentsOf(out.objects.size());
        for (size_t k = 0; k < out.components.size(); ++k)
            componentsOf[out.components[k].object].push_back(static_cast<int>(k));
        // References that cannot be resolved are removed, so Instantiate can use the indexes of
        // those that remain without checking them.
        for (RecipeComponent& part : out.components)
            for (FieldWrite& w : part.writes)
                std::erase_if(w.patches, [&](RefPatch& p) { return !Resolve(p, componentsOf); });
    }

    // False drops the reference (the field stays empty).
    bool Resolve(RefPatch& p, const std::vector<std::vector<int>>& componentsOf) {
        // Already resolved when the nested template it came from was compiled, and shifted by
        // Flatten since. Its path was relative to that template and has been cleared, so it must
        // not be looked up again.
        if (p.object >= 0) return true;
        const int target = FindReference(p.path);
        if (target < 0) {
            db.Report(fmt::format("{}: no object \"{}\"", p.where, p.path));
            return false;
        }
        if (p.type->kind == ValueKind::ComponentRef) {
            const ClassInfo* named = nullptr;
            if (!p.componentType.empty()) {
                named = types().FindClass(p.componentType);
                if (!named || named->kind != ClassKind::Component) {
                    db.Report(fmt::format("{}: unknown component type \"{}\"{}", p.where, p.componentType,
                                          types().Suggest(p.componentType, ClassKind::Component)));
                    return false;
                }
            }
            // Picks the first component on the target that fits both the type named in the data,
            // if there is one, and the type of the field. The field's check needs an instance, so
            // the class's prototype stands for the component that does not exist yet; a class
            // without a prototype cannot match.
            for (int k : componentsOf[target]) {
                const ClassInfo* cls = out.components[k].cls;
                if (named && !cls->IsA(*named)) continue;
                Component* proto = db.Prototype(*cls);
                if (proto && p.type->matchesComponent(*proto)) {
                    p.component = k;
                    break;
                }
            }
            if (p.component < 0) {
                db.Report(fmt::format("{}: \"{}\" has no {}", p.where, p.path,
                                      named ? named->name : types().TypeName(p.type->target)));
                return false;
            }
        }
        // Set last, since an object index of 0 or more is what marks a reference as resolved.
        p.object = target;
        // The texts served only the lookup and its reports. They are released because the recipe
        // may stay cached for long and is copied into each document that nests it.
        p.path.clear();
        p.path.shrink_to_fit();
        p.componentType.clear();
        p.where.clear();
        p.where.shrink_to_fit();
        return true;
    }
};

}  // namespace

// Problems are reported and do not stop the compile, so `out` holds whatever could be read. It may
// end up empty, in which case Instantiate returns null.
void CompileDocument(AssetDatabase::Impl& db, const std::string& display, const std::string& rootName, const Json& doc,
                     bool scene, Recipe& out) {
    DocCompiler c{db, display, out, scene};
    if (!scene) {
        c.Entry(doc, -1, "", rootName);
    } else if (!doc.is_object()) {
        db.Report(fmt::format("{}: expected {{\"objects\": [...]}}, got {}", display, Describe(doc)));
        return;
    } else {
        for (const auto& [key, v] : doc.items()) {
            if (DocCompiler::Skip(key)) continue;
            if (key != "objects") {
                db.Report(fmt::format("{}: unknown key \"{}\"", display, key));
            } else if (!v.is_array()) {
                db.Report(fmt::format("{}: objects: expected a list, got {}", display, Describe(v)));
            } else {
                for (const Json& o : v) c.Entry(o, -1, "", "GameObject");
            }
        }
    }
    // Must come after all entries, since a reference may point to an object that appears later in
    // the file.
    c.ResolveReferences();
}

}  // namespace detail
}  // namespace eng
