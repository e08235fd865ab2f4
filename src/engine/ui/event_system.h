// The event system: once per frame (its Update) it routes the primary pointer to the widgets
// under it: press, drag, release, and a click when released over the widget it pressed. A
// release the system made (focus lost, a call, a cancelled touch) never clicks. The scene needs
// one for its widgets to hear the finger; a second one stays idle.
#pragma once
#include <vector>

#include "core/math.h"
#include "scene/component.h"
#include "scene/object.h"
#include "ui/pointer_handler.h"
#include "ui/ui_system.h"

namespace eng {

class EventSystem : public Component {
public:
    float dragThreshold = 10.0f;  // [Units: px] movement before a press becomes a drag

    // The enabled event system, or null.
    static EventSystem* current();

    // The widgets under a screen point, topmost first.
    void RaycastAll(vec2 screenPoint, std::vector<UIRaycastHit>& hits) const;
    bool IsPointerOverUI(vec2 screenPoint) const;
    // The pointer, now.
    bool IsPointerOverGameObject() const;
    // The widget the current press went down on, or null.
    GameObject* pressedObject() const;

    // One step of routing from a pointer state; Update feeds it from Input. `canceled`: a
    // release this step is the system's, so it ends the press without a click.
    void Process(bool down, vec2 position, bool canceled = false);

    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    PointerHandler* Handler() const;
    void Release(vec2 position, bool canceled);
    Ref<Component> _pressed;  // the handler component of the current press
    Ref<GameObject> _pressedObject;
    PointerEventData _data;
    bool _down = false;
};

}  // namespace eng
