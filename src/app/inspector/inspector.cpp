/*
 * Draws a Dear ImGui debugging overlay over a running scene and lets its user browse, change and
 * watch it live. Open starts the ImGui context and its two backends and routes log lines into the
 * overlay; the destructor undoes that. Events come in through OnNativeEvent, which tells the
 * caller which ones the overlay keeps, and Draw then builds the panels once per frame. The panels
 * share the selected object: the tree, the monster table and SelectByName set it, while the object
 * panel and EditField act on it. Field edits from either place pass as JSON text through
 * WriteField to the active asset database.
 */
#include "inspector/inspector.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cstdio>
#include <functional>

#include <nlohmann/json.hpp>

#include "alloc_count/alloc_count.h"
#include "app/app.h"
#include "assets/resources.h"
#include "assets/type_registry.h"
#include "camera/camera.h"
#include "core/log.h"
#include "core/math.h"
#include "game/monster/monster_rank.h"
#include "game/world/monster_behaviour.h"
#include "game/zone/world_manager.h"
#include "nav/nav_system.h"
#include "physics/layers.h"
#include "physics/physics_system.h"
#include "prefs/pref_store.h"
#include "scene/component.h"
#include "scene/game_object.h"
#include "scene/scene.h"
#include "scene/transform.h"
#include "tween/tween_system.h"

namespace menagerie {

namespace {

using Json = nlohmann::json;
using eng::color;
using eng::ivec2;
using eng::Log;
using eng::quat;
using eng::vec2;
using eng::vec3;
using eng::vec4;

// Finds part anywhere in text by comparing lowercased characters, so "LIME" is found in
// "Slime_02". Both the object search and the log filter depend on it.
bool ContainsNoCase(std::string_view text, std::string_view part) {
    // An empty part has to match even an empty text. The search below would return text.begin(),
    // which equals text.end() for an empty string, so an empty log line would vanish under a blank
    // filter.
    if (part.empty()) return true;
    auto it = std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
        // The casts matter: std::tolower has undefined behaviour for a negative char other than
        // EOF, and plain char may be signed, so bytes above 127 must become unsigned first.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it != text.end();
}

// A field's current value, owned for the length of one widget.
class Value {
public:
    // The type descriptor allocates a blank value and the field then loads the owner's data into
    // it. Widgets change only this copy; the component itself changes when the copy is sent
    // through WriteField.
    Value(const eng::FieldInfo& field, const void* owner) : _type(field.type), _ptr(field.type->create()) {
        field.Load(owner, _ptr);
    }
    // The same descriptor that created the value must destroy it, since only it knows the real
    // type behind the void pointer. This is also why copying is deleted: two holders would destroy
    // one value twice.
    ~Value() { _type->destroy(_ptr); }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    template <typename T>
    T& as() {
        // The cast is not checked. T must be the exact type behind the field, which DrawObject
        // settles by switching on the field's kind first.
        return *static_cast<T*>(_ptr);
    }
    // For the descriptor's own functions, such as getInt, size and describe, which take the
    // untyped pointer.
    void* get() const { return _ptr; }

private:
    const eng::ValueType* _type;
    void* _ptr;
};

// Reads n floats lying one after another from v and makes a JSON array of them, so a vec2 of (1,
// 2.5) passed as &x with n = 2 gives [1.0, 2.5]. Callers pass the address of the first member and
// rely on the others following it directly.
Json Floats(const float* v, int n) {
    Json j = Json::array();
    for (int i = 0; i < n; ++i) j.push_back(v[i]);
    return j;
}

}  // namespace

// Starts things in dependency order: context, SDL2 backend, OpenGL backend, log sink. A failure at
// any step shuts down exactly what was started before it, fills error and returns null.
std::unique_ptr<Inspector> Inspector::Open(const eng::WindowOverlayHost& host, std::string& error) {
    if (!host.window || !host.glContext) {
        error = "no window to draw on";
        return nullptr;
    }
    // ImGui keeps one current context in a global, and the backends attach to it, so a second
    // inspector would take over the first one's state.
    if (ImGui::GetCurrentContext()) {
        error = "an inspector is already open";
        return nullptr;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // window places are not worth a file in the working folder
    ImGui::StyleColorsDark();
    // _ready is not yet set on this object. If a backend below fails, the destructor returns at
    // once and does not repeat the cleanup already done here.
    std::unique_ptr<Inspector> inspector(new Inspector());
    if (!ImGui_ImplSDL2_InitForOpenGL(host.window, host.glContext)) {
        error = "the SDL2 backend did not start";
        ImGui::DestroyContext();
        return nullptr;
    }
    // The shader version line has to suit the kind of context the window was made with: OpenGL ES
    // 3.0 or desktop OpenGL 3.3 core.
    if (!ImGui_ImplOpenGL3_Init(host.gles ? "#version 300 es" : "#version 330 core")) {
        error = "the OpenGL 3 backend did not start";
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        return nullptr;
    }
    // From here on the destructor owns the teardown of both backends, the context and the sink.
    inspector->_ready = true;
    // Lines go on to standard error as before; the window keeps the last of them.
    eng::Log::SetSink([self = inspector.get()](eng::LogLevel level, std::string_view text) {
        // The text is only a view, so it is copied into the kept line. Once the list holds more
        // than kLogLines the oldest line is dropped, which keeps its size bounded.
        self->_log.push_back({level, std::string(text)});
        if (self->_log.size() > kLogLines) self->_log.pop_front();
        eng::Log::WriteToDefaultSink(level, text);
    });
    return inspector;
}

Inspector::~Inspector() {
    if (!_ready) return;
    // The sink goes first because it holds a raw pointer to this object; a line logged after
    // destruction would otherwise be written into a dead list. The backends then shut down in
    // reverse order of starting, before the context they live in.
    eng::Log::SetSink({});
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

// Returns true when the event belongs to the overlay and should not reach the game. ImGui gets
// every event first, whatever the answer, so that its own idea of mouse and keys stays complete.
bool Inspector::OnNativeEvent(const void* sdlEvent) {
    const SDL_Event& ev = *static_cast<const SDL_Event*>(sdlEvent);
    ImGui_ImplSDL2_ProcessEvent(&ev);
    const ImGuiIO& io = ImGui::GetIO();
    // A click on one of the overlay's windows is not a pick. That lets the armed button in
    // DrawGame be pressed again to cancel without warping to the ground behind it.
    if (_warpArmed && ev.type == SDL_MOUSEBUTTONDOWN && ev.button.button == SDL_BUTTON_LEFT && !io.WantCaptureMouse) {
        // The click picks the ground; the game never sees it.
        _warpArmed = false;
        // Only the position is kept here, as no scene is at hand in the event handler. The next
        // Draw passes its scene to WarpToClick, which does the work.
        _warpClicked = true;
        _warpClick = {float(ev.button.x), float(ev.button.y)};
        return true;
    }
    switch (ev.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL: return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        // F1 passes through even while ImGui holds the keyboard, so typing in a text box does not
        // block that key for the code behind the overlay.
        case SDL_KEYUP: return io.WantCaptureKeyboard && ev.key.keysym.sym != SDLK_F1;
        case SDL_TEXTINPUT: return io.WantTextInput;
        default: return false;
    }
}

void Inspector::SetSearch(std::string_view text) { _search = std::string(text); }

// Looks at inactive objects too, so one that is switched off can be selected and switched on
// again. The result also becomes the current selection.
eng::GameObject* Inspector::SelectByName(eng::Scene& scene, std::string_view name) {
    eng::GameObject* found = scene.FindByName(name, /*includeInactive=*/true);
    _selected.Reset(found);
    return found;
}

// The single path by which fields are written, used by the widgets in DrawObject and by EditField.
// fieldInfo must point to an eng::FieldInfo belonging to the component's class; the cast below
// cannot check this. Returns false with error filled when there is no database or the database
// rejects the JSON.
bool Inspector::WriteField(eng::Component& component, const void* fieldInfo, std::string_view json,
                           std::string& error) {
    eng::AssetDatabase* db = eng::AssetDatabase::Active();
    if (!db) {
        error = "no asset database: this scene has no reflection table";
        return false;
    }
    const auto& field = *static_cast<const eng::FieldInfo*>(fieldInfo);
    if (!db->WriteField(component, field, json, error)) {
        Log::Warningf("Inspector : {}", error);
        return false;
    }
    return true;
}

// Writes a field of the selected object by class and field name, without any widget. The first
// component that is, or derives from, className decides the outcome: if it lacks the field the
// call fails there, and later components are not tried.
bool Inspector::EditField(std::string_view className, std::string_view field, std::string_view json,
                          std::string& error) {
    eng::GameObject* object = selected();
    eng::AssetDatabase* db = eng::AssetDatabase::Active();
    if (!object || !db) {
        error = object ? "no asset database" : "nothing is selected";
        return false;
    }
    for (const auto& c : object->components()) {
        const eng::ClassInfo* cls = db->types().FindClass(typeid(*c));
        // Components whose type the registry does not know have no ClassInfo and are passed over.
        // IsA rather than equality lets a base class name reach a derived component.
        if (!cls || !cls->IsA(*db->types().FindClass(className))) continue;
        const eng::FieldInfo* f = cls->FindField(field);
        if (!f) {
            error = std::string(className) + " has no field \"" + std::string(field) + "\"";
            return false;
        }
        return WriteField(*c, f, json, error);
    }
    error = object->name() + " has no " + std::string(className);
    return false;
}

// Makes one complete ImGui frame. The panels have to sit between NewFrame and Render, and DrawLog
// comes after DrawObject, so a warning about a rejected edit is already listed in the same frame.
void Inspector::Draw(eng::WindowContent& content, const SceneDrawn& drawn) {
    // Counted from the end of the last inspector frame, so its own drawing stays out.
    const uint64_t allocations = AllocationCount();
    _allocationsLastFrame = allocations - _allocationsAtEnd;
    // Runs before the panels are built, so they already read the scene as it stands after the
    // warp.
    if (_warpClicked) WarpToClick(content.scene());
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    DrawTree(content.scene());
    DrawObject();
    DrawSave();
    DrawFrame(content, drawn);
    DrawLog();
    DrawGame(content.scene());
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // Must stay the last step. If the counter read 1000 here and 1040 on entering the next Draw,
    // the frame is charged 40 allocations, and none of the overlay's own.
    _allocationsAtEnd = AllocationCount();
}

void Inspector::DrawTree(eng::Scene& scene) {
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(250, 330), ImGuiCond_FirstUseEver);
    // Counts the rows listed this frame: matches while searching, otherwise the nodes whose
    // ancestors are all open. A closed root with three children counts as 1, and a collapsed
    // window leaves 0.
    _shownObjects = 0;
    if (!ImGui::Begin("Scene")) {
        // ImGui wants End after every Begin, even one that returned false. The same goes for
        // BeginChild, whereas TreePop, EndCombo and EndTable may be called only when their opening
        // call returned true.
        ImGui::End();
        return;
    }
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%s", _search.c_str());
    if (ImGui::InputTextWithHint("##search", "search by name", buffer, sizeof buffer)) _search = buffer;
    ImGui::Separator();
    ImGui::BeginChild("tree");
    // A std::function, because the lambda has to call itself by name to walk down the children.
    std::function<void(eng::Transform&)> node = [&](eng::Transform& t) {
        eng::GameObject& g = t.gameObject();
        const bool inactive = !g.activeInHierarchy();
        if (inactive) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        // Each row carries the label "node" and names may repeat, so the object's address is what
        // keeps the ImGui IDs apart. It also keeps a node's open state when the object is renamed.
        ImGui::PushID(&g);
        if (!_search.empty()) {
            // A search lists every match flat, wherever it sits.
            if (ContainsNoCase(g.name(), _search)) {
                ++_shownObjects;
                if (ImGui::Selectable(g.name().c_str(), selected() == &g)) Select(&g);
            }
            // The colour is popped before the children are visited, because each node pushes its
            // own. The push and the pop hang on the same saved flag, so they stay balanced.
            if (inactive) ImGui::PopStyleColor();
            // Children are visited even when their parent does not match, or a match deep in the
            // tree would be lost.
            for (eng::Transform* c : t.children()) node(*c);
            ImGui::PopID();
            return;
        }
        ++_shownObjects;
        ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
        if (t.children().empty()) flags |= ImGuiTreeNodeFlags_Leaf;
        if (selected() == &g) flags |= ImGuiTreeNodeFlags_Selected;
        const bool open = ImGui::TreeNodeEx("node", flags, "%s", g.name().c_str());
        // A click on the arrow only opens or closes the node; a click elsewhere on the row selects
        // it.
        if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) Select(&g);
        if (inactive) ImGui::PopStyleColor();
        if (open) {
            for (eng::Transform* c : t.children()) node(*c);
            ImGui::TreePop();
        }
        ImGui::PopID();
    };
    for (eng::Transform* root : scene.roots()) node(*root);
    ImGui::EndChild();
    ImGui::End();
}

// Shows the selected object's transform and its components' fields, each as a widget chosen by the
// field's kind. Values are read afresh each frame and written back only when a widget reports a
// change, so the scene stays the one source of truth.
void Inspector::DrawObject() {
    eng::GameObject* g = selected();
    ImGui::SetNextWindowPos(ImVec2(8, 346), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(250, 380), ImGuiCond_FirstUseEver);
    // Begin is called before g is tested, so the End below has its partner in both cases.
    if (!ImGui::Begin("Object") || !g) {
        if (!g) ImGui::TextDisabled("Nothing selected");
        ImGui::End();
        return;
    }
    bool active = g->activeSelf();
    if (ImGui::Checkbox("##active", &active)) g->SetActive(active);
    ImGui::SameLine();
    ImGui::TextUnformatted(g->Path().c_str());
    eng::Transform& t = g->transform();
    if (ImGui::CollapsingHeader("Transform", ImGuiTreeNodeFlags_DefaultOpen)) {
        vec3 p = t.localPosition(), r = t.localEulerAngles(), s = t.localScale();
        if (ImGui::DragFloat3("position", &p.x, 0.05f)) t.SetLocalPosition(p);
        if (ImGui::DragFloat3("rotation", &r.x, 0.5f)) t.SetLocalEulerAngles(r);
        if (ImGui::DragFloat3("scale", &s.x, 0.01f)) t.SetLocalScale(s);
    }
    eng::AssetDatabase* db = eng::AssetDatabase::Active();
    if (!db) ImGui::TextDisabled("No reflection table in this scene: fields are not shown");
    for (const auto& owned : g->components()) {
        eng::Component& c = *owned;
        const eng::ClassInfo* cls = db ? db->types().FindClass(typeid(c)) : nullptr;
        ImGui::PushID(&c);
        // The title falls back from the reflected class name to the registry's name for the type,
        // and to plain "component" when there is no database. Only a component with a ClassInfo
        // can list its fields.
        const std::string title = cls ? cls->name : db ? db->types().TypeName(typeid(c)) : std::string("component");
        bool enabled = c.enabled();
        if (ImGui::Checkbox("##enabled", &enabled)) c.SetEnabled(enabled);
        ImGui::SameLine();
        if (ImGui::CollapsingHeader(title.c_str(), ImGuiTreeNodeFlags_DefaultOpen) && cls) {
            cls->ForEachField([&](const eng::FieldInfo& f) {
                const void* owner = static_cast<const void*>(&c);
                Value v(f, owner);
                std::string error;
                const char* label = f.name.c_str();
                // Sends an edited value as JSON through WriteField. A rejected edit leaves its
                // message in _lastError, shown at the foot of the panel, because the local error
                // string ends with this field.
                auto write = [&](const Json& j) {
                    if (!WriteField(c, &f, j.dump(), error)) _lastError = error;
                };
                switch (f.type->kind) {
                    case eng::ValueKind::Bool:
                        if (ImGui::Checkbox(label, &v.as<bool>())) write(v.as<bool>());
                        break;
                    case eng::ValueKind::Int: {
                        // DragInt edits a 32-bit int while getInt yields 64 bits, so the value is
                        // clamped rather than wrapped: 5000000000 is displayed as 2147483647.
                        int x = int(std::clamp<int64_t>(f.type->getInt(v.get()), INT32_MIN, INT32_MAX));
                        if (ImGui::DragInt(label, &x)) write(x);
                        break;
                    }
                    case eng::ValueKind::Float:
                        if (ImGui::DragFloat(label, &v.as<float>(), 0.01f)) write(v.as<float>());
                        break;
                    case eng::ValueKind::Double: {
                        float x = float(v.as<double>());
                        if (ImGui::DragFloat(label, &x, 0.01f)) write(x);
                        break;
                    }
                    case eng::ValueKind::String: {
                        char buffer[256];
                        std::snprintf(buffer, sizeof buffer, "%s", v.as<std::string>().c_str());
                        // Reports a change only on Enter, so the component is not rewritten with
                        // each keystroke.
                        if (ImGui::InputText(label, buffer, sizeof buffer, ImGuiInputTextFlags_EnterReturnsTrue))
                            write(std::string(buffer));
                        break;
                    }
                    case eng::ValueKind::Enum: {
                        // db cannot be null here: fields are listed only when cls was found, and
                        // cls comes from db.
                        const eng::EnumInfo* e = db->types().FindEnum(f.type->type);
                        const int64_t now = f.type->getInt(v.get());
                        const std::string* name = e ? e->NameOf(now) : nullptr;
                        const std::string shown = name ? *name : std::to_string(now);
                        // Only a registered enum without flags gets a list, and the member's name
                        // is what is written. One that is a set of flags, or unknown to the
                        // registry, is shown but not editable.
                        if (e && !e->flags && ImGui::BeginCombo(label, shown.c_str())) {
                            for (const auto& [memberName, value] : e->members)
                                if (ImGui::Selectable(memberName.c_str(), value == now)) write(memberName);
                            ImGui::EndCombo();
                        } else if (!e || e->flags) {
                            ImGui::LabelText(label, "%s", shown.c_str());
                        }
                        break;
                    }
                    case eng::ValueKind::Vec2:
                        if (ImGui::DragFloat2(label, &v.as<vec2>().x, 0.01f)) write(Floats(&v.as<vec2>().x, 2));
                        break;
                    case eng::ValueKind::Vec3:
                        if (ImGui::DragFloat3(label, &v.as<vec3>().x, 0.01f)) write(Floats(&v.as<vec3>().x, 3));
                        break;
                    case eng::ValueKind::Vec4:
                        if (ImGui::DragFloat4(label, &v.as<vec4>().x, 0.01f)) write(Floats(&v.as<vec4>().x, 4));
                        break;
                    case eng::ValueKind::IVec2: {
                        ivec2& x = v.as<ivec2>();
                        if (ImGui::DragInt2(label, &x.x)) write(Json::array({x.x, x.y}));
                        break;
                    }
                    case eng::ValueKind::IVec3: {
                        auto& x = v.as<glm::ivec3>();
                        if (ImGui::DragInt3(label, &x.x)) write(Json::array({x.x, x.y, x.z}));
                        break;
                    }
                    case eng::ValueKind::Quat: {
                        // Rotations are edited as three Euler angles in degrees, and those three
                        // numbers are written, not the quaternion's four parts.
                        vec3 e = eng::ToEulerDegrees(v.as<quat>());
                        if (ImGui::DragFloat3(label, &e.x, 0.5f)) write(Floats(&e.x, 3));
                        break;
                    }
                    case eng::ValueKind::Color: {
                        color& x = v.as<color>();
                        if (ImGui::ColorEdit4(label, &x.r)) write(Json::array({x.r, x.g, x.b, x.a}));
                        break;
                    }
                    case eng::ValueKind::Vector: ImGui::LabelText(label, "list of %zu", f.type->size(v.get())); break;
                    case eng::ValueKind::Struct: ImGui::LabelText(label, "(record)"); break;
                    case eng::ValueKind::ObjectRef:
                    case eng::ValueKind::ComponentRef:
                    case eng::ValueKind::AssetRef:
                    case eng::ValueKind::TemplateRef: {
                        // describe is optional in the type descriptor, so it is tested before the
                        // call; without it, or with an empty result, the reference reads "(none)".
                        const std::string path = f.type->describe ? f.type->describe(v.get()) : std::string();
                        ImGui::LabelText(label, "%s", path.empty() ? "(none)" : path.c_str());
                        break;
                    }
                }
            });
        }
        ImGui::PopID();
    }
    if (!_lastError.empty()) ImGui::TextColored(ImVec4(1, 0.45f, 0.4f, 1), "%s", _lastError.c_str());
    ImGui::End();
}

// Lists the installed preference store and edits it in place. Without a store the window is not
// created at all.
void Inspector::DrawSave() {
    eng::PrefStore* store = eng::Prefs::Installed();
    if (!store) return;
    ImGui::SetNextWindowPos(ImVec2(266, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(266, 330), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowCollapsed(true, ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Save")) {
        ImGui::End();
        return;
    }
    for (const auto& [key, value] : store->Entries()) {
        ImGui::PushID(key.c_str());
        // Each case must take the alternative that belongs to its kind, since std::get throws when
        // the variant holds another type. Every editor waits for Enter, so half-typed text is not
        // stored.
        switch (value.Kind()) {
            case eng::PrefKind::Int: {
                int x = std::get<int32_t>(value.value);
                if (ImGui::InputInt(key.c_str(), &x, 1, 10, ImGuiInputTextFlags_EnterReturnsTrue))
                    store->SetInt(key, x);
                break;
            }
            case eng::PrefKind::Int64: {
                long long x = std::get<int64_t>(value.value);
                if (ImGui::InputScalar(key.c_str(), ImGuiDataType_S64, &x, nullptr, nullptr, nullptr,
                                       ImGuiInputTextFlags_EnterReturnsTrue))
                    store->SetInt64(key, x);
                break;
            }
            case eng::PrefKind::Float: {
                float x = std::get<float>(value.value);
                if (ImGui::InputFloat(key.c_str(), &x, 0, 0, "%.3f", ImGuiInputTextFlags_EnterReturnsTrue))
                    store->SetFloat(key, x);
                break;
            }
            case eng::PrefKind::String: {
                char buffer[512];
                std::snprintf(buffer, sizeof buffer, "%s", std::get<std::string>(value.value).c_str());
                if (ImGui::InputText(key.c_str(), buffer, sizeof buffer, ImGuiInputTextFlags_EnterReturnsTrue))
                    store->SetString(key, buffer);
                break;
            }
        }
        ImGui::PopID();
    }
    ImGui::End();
}

// Records this frame's timings into ring buffers, then plots them. Recording comes before Begin so
// that the time series has no gaps while the window is collapsed.
void Inspector::DrawFrame(eng::WindowContent& content, const SceneDrawn& drawn) {
    using P = eng::FramePhaseTimes;
    // Rows 0 to P::Count - 1 hold the phases, the next one rendering and the last one the sum. The
    // assertion ties kSeries to that layout, so a new phase cannot overrun _history.
    constexpr int kRender = P::Count, kWhole = P::Count + 1;
    static_assert(kWhole + 1 == kSeries);
    const P* times = content.app().phaseTimes;
    double whole = drawn.renderMilliseconds;
    for (int i = 0; i < P::Count; ++i) {
        // Phase times may be missing, in which case each phase counts as 0 and the whole equals
        // the render time alone.
        const double ms = times ? times->ms[i] : 0.0;
        _history[i][_historyAt] = float(ms);
        whole += ms;
    }
    _history[kRender][_historyAt] = float(drawn.renderMilliseconds);
    _history[kWhole][_historyAt] = float(whole);
    // After this step _historyAt names the oldest sample, which is the offset the plots need to
    // run from old to new. The newest sits one slot behind: with a kHistory of 4 and _historyAt at
    // 0, that is (0 + 4 - 1) % 4 = 3.
    _historyAt = (_historyAt + 1) % kHistory;

    ImGui::SetNextWindowPos(ImVec2(266, 346), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(266, 380), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Frame")) {
        ImGui::End();
        return;
    }
    // Against the 60 fps budget: the line is 16.7 ms, the top 33.3 ms.
    constexpr float kBudget = 1000.0f / 60.0f;
    char label[64];
    std::snprintf(label, sizeof label, "frame %.2f ms", whole);
    ImGui::PlotLines("##whole", _history[kWhole], kHistory, _historyAt, label, 0.0f, 2.0f * kBudget,
                     ImVec2(ImGui::GetContentRegionAvail().x, 70));
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    // The plot spans 0 to twice the budget, so the budget itself falls on the vertical middle of
    // the plotted item.
    const float y = (lo.y + hi.y) * 0.5f;
    ImGui::GetWindowDrawList()->AddLine(ImVec2(lo.x, y), ImVec2(hi.x, y), IM_COL32(255, 200, 60, 200));
    // Runs up to and including kRender, which has no entry in P::kNames and is named by hand. The
    // sum has its own larger plot above.
    for (int i = 0; i <= kRender; ++i) {
        const char* name = i < P::Count ? P::kNames[i] : "render";
        std::snprintf(label, sizeof label, "%s %.2f ms", name,
                      double(_history[i][(_historyAt + kHistory - 1) % kHistory]));
        ImGui::PushID(i);
        ImGui::PlotLines("##phase", _history[i], kHistory, _historyAt, label, 0.0f, kBudget,
                         ImVec2(ImGui::GetContentRegionAvail().x, 22));
        ImGui::PopID();
    }
    int objects = 0, components = 0;
    std::function<void(eng::Transform&)> count = [&](eng::Transform& t) {
        ++objects;
        components += int(t.gameObject().components().size());
        for (eng::Transform* c : t.children()) count(*c);
    };
    for (eng::Transform* root : content.scene().roots()) count(*root);
    // _historyAt has already moved on, so the slot behind it is the one that belongs to this
    // frame's timings.
    _allocHistory[(_historyAt + kHistory - 1) % kHistory] = float(_allocationsLastFrame);
    std::snprintf(label, sizeof label, "heap allocations %llu", static_cast<unsigned long long>(_allocationsLastFrame));
    // FLT_MAX as the upper limit lets ImGui scale the top to the largest sample, as allocations
    // have no fixed budget; the bottom stays at 0.
    ImGui::PlotHistogram("##allocs", _allocHistory, kHistory, _historyAt, label, 0.0f, FLT_MAX,
                         ImVec2(ImGui::GetContentRegionAvail().x, 30));
    ImGui::Text("objects %d  components %d", objects, components);
    eng::Scene& scene = content.scene();
    const eng::PhysicsSystem* physics = scene.FindSystem<eng::PhysicsSystem>();
    const eng::NavSystem* nav = scene.FindSystem<eng::NavSystem>();
    const eng::TweenSystem* tweens = scene.FindSystem<eng::TweenSystem>();
    // The systems may be absent from a scene and then count as zero. size_t(0) keeps the argument
    // the width that %zu expects.
    ImGui::Text("trigger pairs %zu  agents %d", physics ? physics->world().TouchingTriggerPairCount() : size_t(0),
                nav ? nav->world().AgentCount() : 0);
    ImGui::Text("tweens %d  draw calls %d", tweens ? tweens->ActiveCount() : 0, drawn.drawCalls);
    ImGui::End();
}

void Inspector::DrawGame(eng::Scene& scene) {
    ImGui::SetNextWindowPos(ImVec2(8, 560), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(524, 166), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowCollapsed(true, ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Game")) {
        ImGui::End();
        return;
    }
    if (onWarp) {
        // The button is a toggle, and it is offered only when someone has set onWarp to carry the
        // warp out. The pick itself happens in OnNativeEvent.
        if (ImGui::Button(_warpArmed ? "Click the ground..." : "Warp the avatar")) _warpArmed = !_warpArmed;
    }
    const auto& monsters = scene.ObjectsOfType<MonsterBehaviour>();
    const WorldManager* world = WorldManager::Instance;
    ImGui::Text("zone %s   monsters %zu", world ? ToString(world->currentZone()) : "(no world)", monsters.size());
    if (ImGui::BeginTable("monsters", 4, ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY | ImGuiTableFlags_Resizable)) {
        ImGui::TableSetupColumn("monster");
        ImGui::TableSetupColumn("state");
        ImGui::TableSetupColumn("rank");
        ImGui::TableSetupColumn("health");
        ImGui::TableHeadersRow();
        for (MonsterBehaviour* m : monsters) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            // Monsters can share a name, so the pointer keeps their rows apart. The selectable
            // spans all columns, so a click anywhere on the row selects the monster for the object
            // panel too.
            ImGui::PushID(m);
            if (ImGui::Selectable(m->gameObject().name().c_str(), selected() == &m->gameObject(),
                                  ImGuiSelectableFlags_SpanAllColumns))
                Select(&m->gameObject());
            ImGui::PopID();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(ToString(m->state()));
            ImGui::TableNextColumn();
            const float mult = m->StatHandler().baseStatMultiplier();
            ImGui::TextUnformatted(ToString(ManagerMonsterRank::GetRankFromStatMult(mult)).c_str());
            ImGui::TableNextColumn();
            ImGui::Text("%.0f", double(m->currentHealthPoint()));
        }
        ImGui::EndTable();
    }
    ImGui::End();
}

void Inspector::WarpToClick(eng::Scene& scene) {
    // Cleared before anything can return, so a click that finds no camera or no ground is dropped
    // and not retried every frame.
    _warpClicked = false;
    eng::Camera* camera = eng::Camera::main();
    if (!camera || !onWarp) return;
    const eng::Ray ray = camera->ScreenPointToRay(_warpClick);
    eng::RaycastHit hit;
    // Only the Ground layer is tested and triggers are ignored, so monsters, props on other layers
    // and trigger zones do not stop the ray, which reaches 1000 units.
    const eng::LayerMask ground = eng::LayerMask::Layer(eng::PhysicsLayers::NameToLayer("Ground"));
    if (!scene.GetSystem<eng::PhysicsSystem>().Raycast(ray, hit, 1000.0f, ground,
                                                       eng::QueryTriggerInteraction::Ignore)) {
        Log::Warning("Inspector : no ground under that point");
        return;
    }
    // The target is a point on the ground plane, so the hit's x and z are passed on and its height
    // is dropped: a hit at (3, 1.5, 8) becomes (3, 8).
    onWarp(scene, {hit.point.x, hit.point.z});
}

void Inspector::DrawLog() {
    ImGui::SetNextWindowPos(ImVec2(8, 732), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(524, 220), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowCollapsed(true, ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Log")) {
        ImGui::End();
        return;
    }
    // The combo's index is compared with the numeric log level below, so these names must keep the
    // order of eng::LogLevel.
    static const char* const kLevels[] = {"debug", "info", "warning", "error"};
    ImGui::SetNextItemWidth(100);
    ImGui::Combo("##level", &_logLevel, kLevels, 4);
    ImGui::SameLine();
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%s", _logFilter.c_str());
    if (ImGui::InputTextWithHint("##filter", "filter", buffer, sizeof buffer)) _logFilter = buffer;
    ImGui::Separator();
    ImGui::BeginChild("lines");
    // Nothing inside this loop may log: the sink set in Open appends to _log and may drop its
    // front while it is being walked.
    for (const eng::LogLine& line : _log) {
        // With "warning" chosen _logLevel is 2, and lines whose level is below 2 are skipped. A
        // line must pass both the level and the text filter.
        if (int(line.level) < _logLevel || !ContainsNoCase(line.text, _logFilter)) continue;
        const ImVec4 colour = line.level == eng::LogLevel::Error     ? ImVec4(1, 0.4f, 0.4f, 1)
                              : line.level == eng::LogLevel::Warning ? ImVec4(1, 0.8f, 0.3f, 1)
                              : line.level == eng::LogLevel::Debug   ? ImVec4(0.6f, 0.6f, 0.6f, 1)
                                                                     : ImVec4(0.9f, 0.9f, 0.9f, 1);
        ImGui::TextColored(colour, "[%s] %s", eng::LogLevelName(line.level), line.text.c_str());
    }
    // Follows new lines only while the view is already at the bottom, so someone who has scrolled
    // up to read is not pulled away.
    if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
    ImGui::End();
}

// Wraps Open for callers that want only an overlay or nothing: a failure is logged as a warning
// and null is returned, so the caller has to cope with having no overlay.
std::unique_ptr<eng::WindowOverlay> MakeInspectorOverlay(const eng::WindowOverlayHost& host) {
    std::string error;
    auto inspector = Inspector::Open(host, error);
    if (!inspector) Log::Warningf("Inspector : {}", error);
    return inspector;
}

}  // namespace menagerie
