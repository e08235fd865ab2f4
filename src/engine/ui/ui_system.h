// The scene's interface: which objects carry interface components, the layout of every canvas
// in draw order, and the ray cast of the widgets under a screen point.
//
// The tree of each canvas is gathered at most once per frame (and again when interface
// components are enabled or disabled); rects are computed afresh on every query, so a widget
// moved during a frame is hit where it is now.
#pragma once
#include <unordered_map>
#include <vector>

#include "core/math.h"
#include "scene/scene.h"
#include "ui/rect.h"

namespace eng {

class Canvas;
class CanvasGroup;
class Component;
class Graphic;
class LayoutGroup;
class PointerHandler;
class RectTransform;

// One object of a canvas's tree, in draw order.
struct UINode {
    GameObject* object = nullptr;
    RectTransform* rectTransform = nullptr;  // null: a plain object, it takes its parent's rect
    Graphic* graphic = nullptr;
    CanvasGroup* group = nullptr;
    LayoutGroup* layout = nullptr;
    Component* handlerComponent = nullptr;
    PointerHandler* handler = nullptr;
    int parent = -1;  // index in the canvas's nodes; -1 for the canvas's own object

    // Computed by every layout:
    Rect rect;           // in its own frame, canvas units
    Affine2 toCanvas;    // its frame to the canvas
    Affine2 fromCanvas;  // the inverse, when `invertible`
    bool invertible = true;
    float alpha = 1.0f;  // product of the canvas groups' alpha above and on it
    bool blocksRaycasts = true;
    bool interactable = true;

    // Corners in canvas units: top left, top right, bottom right, bottom left.
    std::array<vec2, 4> CanvasCorners() const { return Corners(rect, toCanvas); }
};

struct CanvasLayout {
    Canvas* canvas = nullptr;
    float scaleFactor = 1.0f;  // screen pixels per canvas unit (screen-space canvases)
    std::vector<UINode> nodes;
};

struct UIRaycastHit {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    vec2 screenPosition{0.0f};
    float distance = 0.0f;  // from the camera, world canvases only
    int nodeIndex = 0;
    int canvasIndex = 0;  // in Layout()
};

class UISystem : public SceneSystem {
public:
    explicit UISystem(Scene& scene) : SceneSystem(scene) {}

    // Every root canvas with its nodes, bottom first: world and camera canvases, then
    // overlays, each group by sortingOrder (ties by the order they were enabled).
    const std::vector<CanvasLayout>& Layout();

    // The widgets under a screen point, topmost first. A widget counts when it and its canvas
    // are raycast targets, it is active and enabled, not under a canvas group that lets clicks
    // through, and has a rect of some size that holds the point.
    void RaycastAll(vec2 screenPoint, std::vector<UIRaycastHit>& hits);
    // The topmost of those; false when there is none.
    bool Raycast(vec2 screenPoint, UIRaycastHit& hit);
    bool IsPointerOverUI(vec2 screenPoint);

    // The nearest pointer handler at or above a hit node.
    PointerHandler* FindHandler(const UIRaycastHit& hit, Component** component) const;
    // The layout node of an object this frame, or null.
    const UINode* FindNode(const GameObject& object, const CanvasLayout** canvas = nullptr);

    // Interface components announce themselves while active and enabled.
    void Attach(RectTransform& c);
    void Detach(RectTransform& c);
    void Attach(Graphic& c);
    void Detach(Graphic& c);
    void Attach(CanvasGroup& c);
    void Detach(CanvasGroup& c);
    void Attach(LayoutGroup& c);
    void Detach(LayoutGroup& c);
    void Attach(Canvas& c);
    void Detach(Canvas& c);
    void AttachHandler(Component& c, PointerHandler& h);
    void DetachHandler(Component& c);
    // The tree is gathered again before the next query.
    void MarkStructureDirty() { _structureDirty = true; }

    void EndOfFrame() override { _structureDirty = true; }

private:
    struct Slots {
        RectTransform* rect = nullptr;
        Graphic* graphic = nullptr;
        CanvasGroup* group = nullptr;
        LayoutGroup* layout = nullptr;
        Canvas* canvas = nullptr;
        Component* handlerComponent = nullptr;
        PointerHandler* handler = nullptr;
        bool empty() const { return !rect && !graphic && !group && !layout && !canvas && !handlerComponent; }
    };
    Slots& SlotsOf(GameObject& g);
    void Forget(GameObject& g);
    void Rebuild();
    bool Cast(vec2 screenPoint, std::vector<UIRaycastHit>* all, UIRaycastHit* first);
    void Gather(CanvasLayout& layout, GameObject& g, int parent);
    void ComputeRects(CanvasLayout& layout);

    std::unordered_map<const GameObject*, Slots> _slots;
    std::vector<Canvas*> _canvases;  // enabled, in enable order
    std::vector<CanvasLayout> _layouts;
    std::vector<Canvas*> _rootScratch;
    bool _structureDirty = true;
};

}  // namespace eng
