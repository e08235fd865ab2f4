#pragma once
#include <string>
#include <vector>

#include "app/app.h"
#include "core/time.h"
#include "scene/scene.h"

// A scene with an app around it, fresh clocks per test.
struct SceneFixture {
    SceneFixture() { eng::Time::Reset(); }
    eng::Scene scene{"Test"};
    eng::App app{scene};
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) app.Frame(dt);
    }
};

// Records each hook it receives into a shared journal.
struct Journal : eng::Component {
    explicit Journal(std::vector<std::string>* out, std::string tag = "") : log(out), name(std::move(tag)) {}
    std::vector<std::string>* log;
    std::string name;
    void Note(const char* what) { log->push_back(name + ":" + what); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};
