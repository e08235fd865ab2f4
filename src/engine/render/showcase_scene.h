// A small built-in scene that shows every kind of thing the renderer draws: ground, lit shapes,
// shadows, particles, a trail, a world-space badge and a screen-space interface. The window opens
// it when no game scene is given, and the window test renders it.
#pragma once
#include "core/math.h"

namespace eng {
class Scene;
class GameObject;
}  // namespace eng

namespace eng::gfx {

// Where the showcase puts things whose colours the window test looks for.
struct ShowcaseLandmarks {
    GameObject* camera = nullptr;
    GameObject* redMonster = nullptr;     // albedo ShowcaseRed, centre of the view
    GameObject* blueMonster = nullptr;    // albedo ShowcaseBlue
    GameObject* yellowCrystal = nullptr;  // emissive yellow
    GameObject* ground = nullptr;         // albedo ShowcaseGrass
};

inline constexpr color kShowcaseRed{0.93f, 0.27f, 0.25f, 1.0f};
inline constexpr color kShowcaseBlue{0.25f, 0.52f, 0.95f, 1.0f};
inline constexpr color kShowcaseGrass{0.46f, 0.78f, 0.36f, 1.0f};
inline constexpr color kShowcaseButton{0.99f, 0.66f, 0.16f, 1.0f};

// `animate` false keeps everything still, so a test knows where things are.
ShowcaseLandmarks BuildShowcaseScene(Scene& scene, bool animate = true);

// `count` more small shapes in rows around the board, to load the renderer as a full grid would.
void AddShowcaseCrowd(Scene& scene, int count);

}  // namespace eng::gfx
