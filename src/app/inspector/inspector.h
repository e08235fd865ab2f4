// The in-game inspector: Dear ImGui windows over the game (F1, or `menagerie play --inspect`)
// showing the scene tree, the selected object's transform and designer fields (edited live,
// through the same parsing, clamping and setters a scene file goes through) and the save's keys.
// Only in the window build with Dear ImGui's SDL2 and OpenGL 3 backends installed.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/log.h"
#include "core/math.h"
#include "platform/window_runner.h"
#include "scene/object.h"

namespace eng {
class Component;
class GameObject;
class Scene;
}  // namespace eng

namespace menagerie {

class Inspector final : public eng::WindowOverlay {
public:
    // Null, with the reason, when the backends cannot start on this window.
    static std::unique_ptr<Inspector> Open(const eng::WindowOverlayHost& host, std::string& error);
    ~Inspector() override;
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    bool OnNativeEvent(const void* sdlEvent) override;
    void Draw(eng::WindowContent& content, const SceneDrawn& drawn) override;

    // What the panels do, for tests and scripts as for the mouse.
    void SetSearch(std::string_view text);
    const std::string& search() const { return _search; }
    // The object of that exact name (active or not), selected; null when there is none.
    eng::GameObject* SelectByName(eng::Scene& scene, std::string_view name);
    void Select(eng::GameObject* object) { _selected.Reset(object); }
    eng::GameObject* selected() const { return _selected.get(); }
    // A designer value (JSON text) into the field of the selected object's first component of
    // class `className`; false with the reason in `error`.
    bool EditField(std::string_view className, std::string_view field, std::string_view json, std::string& error);
    // Objects the tree showed in the last drawn frame (search applied).
    int shownObjects() const { return _shownObjects; }
    // The last log lines since the inspector first opened, oldest first.
    const std::deque<eng::LogLine>& logLines() const { return _log; }
    // Heap allocations the game made between the last two inspector frames (its own excluded).
    uint64_t allocationsLastFrame() const { return _allocationsLastFrame; }

    // Puts the avatar on the ground at (x, z), as the sim's warp does; the game window's warp
    // button calls it with the ground point clicked next.
    std::function<void(eng::Scene&, eng::vec2)> onWarp;
    void ArmWarp() { _warpArmed = true; }
    bool warpArmed() const { return _warpArmed; }

private:
    Inspector() = default;
    struct Panels;
    void DrawTree(eng::Scene& scene);
    void DrawObject();
    void DrawSave();
    void DrawFrame(eng::WindowContent& content, const SceneDrawn& drawn);
    void DrawLog();
    void DrawGame(eng::Scene& scene);
    void WarpToClick(eng::Scene& scene);

    static constexpr size_t kLogLines = 500;
    std::deque<eng::LogLine> _log;
    int _logLevel = 0;  // the least level shown
    std::string _logFilter;

    static constexpr int kHistory = 240;  // frames in the rolling graphs
    static constexpr int kSeries = 9;     // each phase, render, and the whole frame
    float _history[kSeries][kHistory] = {};
    int _historyAt = 0;
    float _allocHistory[kHistory] = {};
    uint64_t _allocationsAtEnd = 0;  // the count when the last inspector frame ended
    uint64_t _allocationsLastFrame = 0;
    bool _warpArmed = false;
    bool _warpClicked = false;
    eng::vec2 _warpClick{0.0f};  // window pixels, origin top left

    bool WriteField(eng::Component& component, const void* field, std::string_view json, std::string& error);

    eng::Ref<eng::GameObject> _selected;
    std::string _search;
    std::string _lastError;
    int _shownObjects = 0;
    bool _ready = false;
};

// The factory `WindowRunOptions::makeOverlay` takes.
std::unique_ptr<eng::WindowOverlay> MakeInspectorOverlay(const eng::WindowOverlayHost& host);

}  // namespace menagerie
