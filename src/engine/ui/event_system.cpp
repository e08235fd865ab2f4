/*
 * Turns a polled pointer state into widget callbacks. Update feeds Process, which compares the new
 * state with _down to tell press, hold and release apart. A press finds its handler through the
 * UISystem and keeps the component in _pressed; held steps reach it through Handler, and Release
 * ends the press. All event systems share g_current, and Update routes only for the one it points
 * to.
 */
#include "ui/event_system.h"

#include "core/log.h"
#include "input/input.h"
#include "scene/game_object.h"
#include "scene/scene.h"

namespace eng {

namespace {
EventSystem* g_current = nullptr;
}

EventSystem* EventSystem::current() { return g_current; }

void EventSystem::OnEnable() {
    if (!g_current)
        g_current = this;
    else if (g_current != this)
        Log::Warningf("EventSystem : {} is a second event system; it stays idle", gameObject().Path());
}

void EventSystem::OnDisable() {
    if (_down) Release(_data.position, true);  // the press was not finished by the player
    if (g_current == this) g_current = nullptr;
}

void EventSystem::RaycastAll(vec2 screenPoint, std::vector<UIRaycastHit>& hits) const {
    scene().GetSystem<UISystem>().RaycastAll(screenPoint, hits);
}

bool EventSystem::IsPointerOverUI(vec2 screenPoint) const {
    return scene().GetSystem<UISystem>().IsPointerOverUI(screenPoint);
}

bool EventSystem::IsPointerOverGameObject() const { return IsPointerOverUI(Input::mousePosition()); }

GameObject* EventSystem::pressedObject() const { return _down ? _pressedObject.get() : nullptr; }

// Looked up afresh on each call, so a widget switched off during the press gets no drag calls
// while it is off.
PointerHandler* EventSystem::Handler() const {
    Component* c = _pressed.get();
    if (!c || !c->isActiveAndEnabled()) return nullptr;
    return dynamic_cast<PointerHandler*>(c);
}

void EventSystem::Update() {
    // A second event system in the scene would click everything twice; only the current routes.
    if (current() == this) Process(Input::GetMouseButton(), Input::mousePosition(), Input::pointerCanceled());
}

void EventSystem::Process(bool down, vec2 position, bool canceled) {
    if (!down && !_down) return;
    UISystem& ui = scene().GetSystem<UISystem>();
    if (down && !_down) {
        _down = true;
        _data = {};
        _data.position = _data.pressPosition = position;
        _pressed.Reset();
        _pressedObject.Reset();
        UIRaycastHit hit;
        // _down stays set on a miss, so a pointer that goes down on empty space and slides onto a
        // widget does not press it.
        if (!ui.Raycast(position, hit)) return;
        _pressedObject.Reset(hit.gameObject);
        _data.pressedObject = hit.gameObject;
        Component* component = nullptr;
        PointerHandler* handler = ui.FindHandler(hit, &component);
        if (!handler) return;
        _pressed.Reset(component);
        handler->OnPointerDown(_data);
        return;
    }
    if (!down) {
        if (_down) Release(position, canceled);
        return;
    }

    // Held.
    _data.delta = position - _data.position;
    // Stored after the delta, which is measured from the previous position. It advances even when
    // no handler wants the drag, so a delta covers one step only.
    _data.position = position;
    PointerHandler* h = Handler();
    if (!h || !h->WantsDrag()) return;
    if (!_data.dragging) {
        const vec2 moved = position - _data.pressPosition;
        const float threshold = h->UseDragThreshold() ? dragThreshold : 0.0f;
        // Compares squared lengths: with a threshold of 10, a move of (6, 8) gives 100, which is
        // not below 100, so the drag begins. The second test stops a zero threshold from starting
        // a drag without movement.
        if (glm::dot(moved, moved) < threshold * threshold || moved == vec2(0.0f)) return;
        _data.dragging = true;
        h->OnBeginDrag(_data);
        if (!(h = Handler())) return;  // the listener may have switched it off
        h->OnDrag(_data);
        return;
    }
    if (_data.delta != vec2(0.0f)) h->OnDrag(_data);
}

void EventSystem::Release(vec2 position, bool canceled) {
    // Cleared before any listener runs, so one that disables this component does not enter Release
    // a second time through OnDisable.
    _down = false;
    _data.delta = position - _data.position;
    _data.position = position;
    _data.canceled = canceled;
    const Ref<Component> pressed = _pressed;
    _pressed.Reset();
    // Each listener may switch the widget off; ask again before every call.
    auto live = [&]() -> PointerHandler* {
        Component* c = pressed.get();
        return c && c->isActiveAndEnabled() ? dynamic_cast<PointerHandler*>(c) : nullptr;
    };
    PointerHandler* h = live();
    if (!h) return;
    h->OnPointerUp(_data);
    if (_data.dragging && (h = live())) h->OnEndDrag(_data);
    if (canceled || !(h = live())) return;
    // A click needs the release over the widget that took the press.
    UISystem& ui = scene().GetSystem<UISystem>();
    UIRaycastHit hit;
    if (!ui.Raycast(position, hit)) return;
    Component* under = nullptr;
    ui.FindHandler(hit, &under);
    // Handler components are compared, not the objects hit, so a release over another graphic that
    // leads to the same handler still clicks.
    if (under == pressed.get()) h->OnPointerClick(_data);
}

}  // namespace eng
