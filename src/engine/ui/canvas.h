// Canvas: the root of an interface. Screen-space canvases cover the screen and scale with it
// (a camera canvas is drawn by its camera at planeDistance, but laid out and hit like an
// overlay); a world-space canvas is a panel in the world, its rect given by its own RectTransform's size,
// centred on its pivot at the object's position, facing along the object's forward. A canvas
// under another canvas is part of that one (its own sorting order is not used).
#pragma once
#include <cstdint>

#include "core/math.h"
#include "scene/component.h"
#include "scene/object.h"
#include "ui/rect.h"

namespace eng {

class Camera;

enum class RenderMode : uint8_t { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
enum class CanvasScaleMode : uint8_t { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;       // camera and world canvases; empty: the main camera
    float planeDistance = 100.0f;  // [Units: wu] ScreenSpaceCamera: how far in front of the camera
    int sortingOrder = 0;          // higher draws on top and is hit first
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    vec2 referenceResolution{540.0f, 960.0f};  // [Units: px] [Limit: > 0] the size the layout was made for
    float matchWidthOrHeight = 0.5f;           // [Limit: 0..1] 0 follows the width, 1 the height
    float scaleFactor = 1.0f;                  // [Limit: > 0] ConstantPixelSize
    bool raycastTarget = true;                 // false: nothing on it catches the finger (badges, bars)

    // Screen pixels per canvas unit (1 for world canvases).
    float ScaleFactor() const;
    // Its rect in canvas units: the screen for screen-space canvases, its own size in the world.
    Rect CanvasRect() const;
    // The camera that shows it: worldCamera, else the main camera; null for overlays.
    Camera* GetCamera() const;

    // A screen point in canvas units; for world canvases through the camera onto its plane,
    // with `distance` from the camera. False when it cannot be seen there.
    bool ScreenToCanvasPoint(vec2 screenPoint, vec2& canvasPoint, float* distance = nullptr) const;
    // World canvases: where a world ray meets the panel, in canvas units, and how far along.
    bool RayToCanvasPoint(const Ray& ray, vec2& canvasPoint, float& distance) const;
    // A canvas point on the screen, with the distance in front of the camera (world canvases).
    bool CanvasToScreenPoint(vec2 canvasPoint, vec2& screenPoint) const;
    // World canvases: canvas units (x right, y down) to the world.
    mat4 CanvasToWorldMatrix() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace eng
