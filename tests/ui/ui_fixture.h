// A scene with an app, scripted input sampled every frame, the default screen, and helpers that
// build widgets at plain rects.
#pragma once
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/app.h"
#include "core/screen.h"
#include "core/time.h"
#include "input/input.h"
#include "scene/scene.h"
#include "ui/canvas.h"
#include "ui/event_system.h"
#include "ui/image.h"
#include "ui/rect_transform.h"
#include "ui/ui_system.h"

// Each test gets fresh engine state: the constructor resets the static time, input and screen
// values, and the destructor puts back the input, screen size and insets. Members are declared in
// dependency order, since `app` takes `scene` and `sampling` takes `app`, and they are destroyed
// in reverse, so the sampling connection goes before the app it was made from.
struct UIFixture : ::testing::Test {
    UIFixture() {
        eng::Time::Reset();
        eng::Input::Reset();
        eng::Screen::width = 540;
        eng::Screen::height = 960;
        // Set after the reset, so this script is the source in force when the test body starts.
        eng::Input::SetSource(input);
    }
    ~UIFixture() override {
        eng::Input::Reset();
        eng::Screen::width = 540;
        eng::Screen::height = 960;
        eng::Screen::safeAreaInsets = {};
    }

    eng::Scene scene{"UI"};
    eng::App app{scene};
    std::shared_ptr<eng::ScriptInputSource> input = std::make_shared<eng::ScriptInputSource>();
    eng::ScopedConnection sampling = eng::Input::SampleEveryFrame(app);

    eng::UISystem& ui() { return scene.GetSystem<eng::UISystem>(); }

    eng::Canvas& MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        eng::GameObject& g = scene.CreateObject(name);
        g.layer = 5;
        auto& c = g.AddComponent<eng::Canvas>();
        c.sortingOrder = sortingOrder;
        return c;
    }
    eng::EventSystem& MakeEventSystem() { return scene.CreateObject("EventSystem").AddComponent<eng::EventSystem>(); }

    // An object whose rect is (x, y, w, h) in its parent's frame, anchored at the top left.
    eng::RectTransform& Widget(const std::string& name, eng::Component& parent, float x, float y, float w, float h) {
        eng::GameObject& g = scene.CreateObject(name, &parent.transform());
        g.layer = 5;
        auto& rt = g.AddComponent<eng::RectTransform>();
        Place(rt, x, y, w, h);
        return rt;
    }
    static void Place(eng::RectTransform& rt, float x, float y, float w, float h) {
        // With both anchors and the pivot at zero, the position is the top left corner and
        // sizeDelta is the full size: (100, 100, 200, 100) covers x 100 to 300 and y 100 to 200.
        rt.anchorMin = rt.anchorMax = rt.pivot = eng::vec2(0.0f);
        rt.anchoredPosition = {x, y};
        rt.sizeDelta = {w, h};
    }
    template <typename T = eng::Image>
    T& Add(eng::RectTransform& rt) {
        return rt.gameObject().AddComponent<T>();
    }
    template <typename T = eng::Image>
    T& Make(const std::string& name, eng::Component& parent, float x, float y, float w, float h) {
        return Add<T>(Widget(name, parent, x, y, w, h));
    }

    void Frames(int n) {
        // A fixed step, so a drag of 0.1 s lasts six frames.
        for (int i = 0; i < n; ++i) app.Frame(1.0f / 60.0f);
    }
    // The name of the topmost widget under a point, or "".
    std::string TopAt(float x, float y) {
        eng::UIRaycastHit hit;
        // The hit is read only when the raycast reports one.
        return ui().Raycast({x, y}, hit) ? hit.gameObject->name() : "";
    }
};
