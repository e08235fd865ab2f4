/*
 * Turns the components attached to scene objects into flat node lists, one per root canvas, and
 * answers layout and hit queries from them. Attach and Detach fill per-object slots and mark the
 * structure dirty; the next layout or cast then runs Rebuild, which sorts the root canvases and
 * gathers their trees. ComputeRects walks a list forward so parents come before children, while
 * Cast walks it backward so the topmost widget is met first. Node pointers and indices handed out
 * refer to these lists and last until the next rebuild.
 */
#include "ui/ui_system.h"

#include <algorithm>

#include "camera/camera.h"
#include "scene/game_object.h"
#include "ui/canvas.h"
#include "ui/canvas_group.h"
#include "ui/graphic.h"
#include "ui/layout_group.h"
#include "ui/pointer_handler.h"
#include "ui/rect_transform.h"

namespace eng {

namespace {

// Overlays draw last and are hit first.
int ModeRank(const Canvas& c) {
    switch (c.renderMode) {
        case RenderMode::WorldSpace: return 0;
        case RenderMode::ScreenSpaceCamera: return 1;
        case RenderMode::ScreenSpaceOverlay: return 2;
    }
    return 2;
}

}  // namespace

// Creates the entry when there is none, so only the attaching side uses it; detaching looks the
// object up with find.
UISystem::Slots& UISystem::SlotsOf(GameObject& g) {
    _structureDirty = true;
    return _slots[&g];
}

// Call after the slot is cleared: the entry goes once its last component has left, so the map
// keeps no key for an object without any. The tree is marked dirty even if other components
// remain.
void UISystem::Forget(GameObject& g) {
    _structureDirty = true;
    auto it = _slots.find(&g);
    if (it != _slots.end() && it->second.empty()) _slots.erase(it);
}

void UISystem::Attach(RectTransform& c) { SlotsOf(c.gameObject()).rect = &c; }
void UISystem::Attach(Graphic& c) { SlotsOf(c.gameObject()).graphic = &c; }
void UISystem::Attach(CanvasGroup& c) { SlotsOf(c.gameObject()).group = &c; }
void UISystem::Attach(LayoutGroup& c) { SlotsOf(c.gameObject()).layout = &c; }
void UISystem::Attach(Canvas& c) {
    SlotsOf(c.gameObject()).canvas = &c;
    // Kept free of duplicates; the order of this list breaks ties in the sort in Rebuild.
    if (std::find(_canvases.begin(), _canvases.end(), &c) == _canvases.end()) _canvases.push_back(&c);
}
void UISystem::AttachHandler(Component& c, PointerHandler& h) {
    Slots& s = SlotsOf(c.gameObject());
    // PointerHandler is not itself a Component, so both pointers are kept: the component
    // identifies the owner on detach and tells FindHandler whether it is enabled.
    s.handlerComponent = &c;
    s.handler = &h;
}

// A slot is only cleared by the component that holds it, so a second component of a kind on
// one object cannot unhook the first.
void UISystem::Detach(RectTransform& c) {
    if (auto it = _slots.find(&c.gameObject()); it != _slots.end() && it->second.rect == &c) it->second.rect = nullptr;
    Forget(c.gameObject());
}
void UISystem::Detach(Graphic& c) {
    if (auto it = _slots.find(&c.gameObject()); it != _slots.end() && it->second.graphic == &c)
        it->second.graphic = nullptr;
    Forget(c.gameObject());
}
void UISystem::Detach(CanvasGroup& c) {
    if (auto it = _slots.find(&c.gameObject()); it != _slots.end() && it->second.group == &c)
        it->second.group = nullptr;
    Forget(c.gameObject());
}
void UISystem::Detach(LayoutGroup& c) {
    if (auto it = _slots.find(&c.gameObject()); it != _slots.end() && it->second.layout == &c)
        it->second.layout = nullptr;
    Forget(c.gameObject());
}
void UISystem::Detach(Canvas& c) {
    if (auto it = _slots.find(&c.gameObject()); it != _slots.end() && it->second.canvas == &c)
        it->second.canvas = nullptr;
    std::erase(_canvases, &c);
    Forget(c.gameObject());
}
void UISystem::DetachHandler(Component& c) {
    if (auto it = _slots.find(&c.gameObject()); it != _slots.end() && it->second.handlerComponent == &c) {
        it->second.handlerComponent = nullptr;
        it->second.handler = nullptr;
    }
    Forget(c.gameObject());
}

// Goes depth first, parent before children, which is both the draw order and the order
// ComputeRects needs. An inactive object drops its whole subtree.
void UISystem::Gather(CanvasLayout& layout, GameObject& g, int parent) {
    if (!g.activeInHierarchy()) return;
    // Children refer to their parent by index, not pointer, because the vector may move its nodes
    // as it grows.
    const int index = static_cast<int>(layout.nodes.size());
    UINode node;
    node.object = &g;
    node.parent = parent;
    if (auto it = _slots.find(&g); it != _slots.end()) {
        const Slots& s = it->second;
        node.rectTransform = s.rect;
        node.graphic = s.graphic;
        node.group = s.group;
        node.layout = s.layout;
        node.handlerComponent = s.handlerComponent;
        node.handler = s.handler;
    }
    layout.nodes.push_back(node);
    for (Transform* c : g.transform().children()) Gather(layout, c->gameObject(), index);
}

void UISystem::Rebuild() {
    std::vector<Canvas*>& roots = _rootScratch;
    roots.clear();
    for (Canvas* c : _canvases) {
        bool nested = false;
        // A canvas anywhere below another attached canvas is no root; its nodes are gathered as
        // part of the outer one's tree.
        for (const Transform* t = c->transform().parent(); t && !nested; t = t->parent()) {
            auto it = _slots.find(&t->gameObject());
            nested = it != _slots.end() && it->second.canvas != nullptr;
        }
        if (!nested) roots.push_back(c);
    }
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        if (ModeRank(*a) != ModeRank(*b)) return ModeRank(*a) < ModeRank(*b);
        return a->sortingOrder < b->sortingOrder;
    });
    // Node lists keep their storage from frame to frame.
    _layouts.resize(roots.size());
    for (size_t i = 0; i < roots.size(); ++i) {
        CanvasLayout& layout = _layouts[i];
        layout.canvas = roots[i];
        layout.nodes.clear();
        Gather(layout, roots[i]->gameObject(), -1);
    }
    _structureDirty = false;
}

// One forward pass is enough: a parent has a smaller index than its children, so its rect, alpha
// and flags are already done.
void UISystem::ComputeRects(CanvasLayout& layout) {
    layout.scaleFactor = layout.canvas->ScaleFactor();
    std::vector<UINode>& nodes = layout.nodes;
    for (size_t i = 0; i < nodes.size(); ++i) {
        UINode& n = nodes[i];
        float parentAlpha = 1.0f;
        bool parentBlocks = true, parentInteractable = true;
        if (n.parent < 0) {
            // The canvas's own object takes the canvas rect; its RectTransform is not consulted.
            n.rect = layout.canvas->CanvasRect();
            n.toCanvas = Affine2{};
        } else {
            const UINode& p = nodes[static_cast<size_t>(n.parent)];
            const UILayoutStep step = ComputeLayoutStep(n.rectTransform, n.object->transform(), p.rect, p.toCanvas);
            n.rect = step.rect;
            n.toCanvas = step.toCanvas;
            parentAlpha = p.alpha;
            parentBlocks = p.blocksRaycasts;
            parentInteractable = p.interactable;
        }
        // A transform flattened by a zero scale has no inverse; Cast skips such a node.
        n.invertible = n.toCanvas.Invert(n.fromCanvas);
        if (n.group) {
            // A group that ignores its parents starts from full alpha and open flags: under a
            // parent at 0.5, a group at 0.5 gives 0.25, or 0.5 when it ignores them. Otherwise the
            // flags are ANDed, so an inner group cannot restore what an outer one turned off.
            const bool fresh = n.group->ignoreParentGroups;
            n.alpha = (fresh ? 1.0f : parentAlpha) * n.group->alpha();
            n.blocksRaycasts = (fresh || parentBlocks) && n.group->blocksRaycasts;
            n.interactable = (fresh || parentInteractable) && n.group->interactable;
        } else {
            n.alpha = parentAlpha;
            n.blocksRaycasts = parentBlocks;
            n.interactable = parentInteractable;
        }
        // A layout group places its children before they are computed.
        if (n.layout) n.layout->Arrange(n.rect);
    }
}

const std::vector<CanvasLayout>& UISystem::Layout() {
    if (_structureDirty) Rebuild();
    for (CanvasLayout& l : _layouts) ComputeRects(l);
    return _layouts;
}

// Callers pass either all or first: all collects each hit, while first wants the topmost alone and
// lets the walk stop early.
bool UISystem::Cast(vec2 screenPoint, std::vector<UIRaycastHit>* all, UIRaycastHit* first) {
    if (_structureDirty) Rebuild();
    constexpr size_t kNone = static_cast<size_t>(-1);
    // Where the world hits begin in all. World canvases rank lowest and are visited last, so with
    // two overlay hits this is 2 and the sort by distance leaves those two in front.
    size_t worldStart = kNone;
    bool found = false;
    // World canvases mostly share one camera: one ray serves them all.
    const Camera* rayCamera = nullptr;
    Ray ray;
    for (size_t li = _layouts.size(); li-- > 0;) {
        CanvasLayout& layout = _layouts[li];
        const Canvas& canvas = *layout.canvas;
        if (!canvas.raycastTarget) continue;
        const bool world = canvas.renderMode == RenderMode::WorldSpace;
        vec2 canvasPoint;
        float distance = 0.0f;
        if (world) {
            const Camera* cam = canvas.GetCamera();
            if (!cam) continue;
            if (cam != rayCamera) {
                rayCamera = cam;
                ray = cam->ScreenPointToRay(screenPoint);
            }
            if (!canvas.RayToCanvasPoint(ray, canvasPoint, distance)) continue;
            // A panel no nearer than the best hit cannot win, so its rects are not computed. On a
            // tie the canvas later in draw order, visited first, keeps the hit.
            if (first && found && distance >= first->distance) continue;
            if (all && worldStart == kNone) worldStart = all->size();
        } else {
            // Pixels to canvas units: at scale 2, pixel (200, 100) becomes (100, 50).
            canvasPoint = screenPoint / canvas.ScaleFactor();
        }
        ComputeRects(layout);
        for (size_t i = layout.nodes.size(); i-- > 0;) {
            const UINode& n = layout.nodes[i];
            if (!n.graphic || !n.blocksRaycasts || !n.invertible || !n.graphic->raycastTarget) continue;
            // The point is taken into the widget's own frame, so a rotated widget is tested
            // against its plain rect.
            if (!n.rect.Contains(n.fromCanvas.Apply(canvasPoint))) continue;
            const UIRaycastHit hit{n.object, n.graphic,           layout.canvas,       screenPoint,
                                   distance, static_cast<int>(i), static_cast<int>(li)};
            if (all) {
                all->push_back(hit);
                continue;
            }
            *first = hit;
            found = true;
            break;
        }
        // A hit on a screen canvas is final, as the remaining canvases lie below it. A world hit
        // is not: a canvas visited later may be nearer.
        if (found && !world) return true;
    }
    // World panels are hit nearest first, each in its own draw order.
    if (all && worldStart != kNone)
        std::stable_sort(all->begin() + static_cast<std::ptrdiff_t>(worldStart), all->end(),
                         [](const UIRaycastHit& a, const UIRaycastHit& b) { return a.distance < b.distance; });
    return all ? !all->empty() : found;
}

void UISystem::RaycastAll(vec2 screenPoint, std::vector<UIRaycastHit>& hits) {
    hits.clear();
    Cast(screenPoint, &hits, nullptr);
}

// hit is left as it was when nothing is found.
bool UISystem::Raycast(vec2 screenPoint, UIRaycastHit& hit) { return Cast(screenPoint, nullptr, &hit); }

bool UISystem::IsPointerOverUI(vec2 screenPoint) {
    UIRaycastHit hit;
    return Raycast(screenPoint, hit);
}

// Climbs from the hit node by parent index, so a button answers for a label inside it. Call it
// before the next rebuild, while the hit's indices still match the lists. component is written
// only when a handler is found.
PointerHandler* UISystem::FindHandler(const UIRaycastHit& hit, Component** component) const {
    if (hit.canvasIndex < 0 || static_cast<size_t>(hit.canvasIndex) >= _layouts.size()) return nullptr;
    const std::vector<UINode>& nodes = _layouts[static_cast<size_t>(hit.canvasIndex)].nodes;
    for (int i = hit.nodeIndex; i >= 0 && static_cast<size_t>(i) < nodes.size();
         i = nodes[static_cast<size_t>(i)].parent) {
        const UINode& n = nodes[static_cast<size_t>(i)];
        // Asked afresh, since a component may be disabled after the tree was gathered; the climb
        // then goes on to the parent.
        if (n.handler && n.handlerComponent->isActiveAndEnabled()) {
            if (component) *component = n.handlerComponent;
            return n.handler;
        }
    }
    return nullptr;
}

// Lays out every canvas first, then searches them in turn. An object outside the gathered trees,
// such as an inactive one, gives null and leaves canvas untouched.
const UINode* UISystem::FindNode(const GameObject& object, const CanvasLayout** canvas) {
    for (const CanvasLayout& l : Layout())
        for (const UINode& n : l.nodes)
            if (n.object == &object) {
                if (canvas) *canvas = &l;
                return &n;
            }
    return nullptr;
}

}  // namespace eng
