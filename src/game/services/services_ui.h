// The default layouts of the services' panels, built in code when the scene brings none: canvases
// over the game's own interface, panels, labels whose text comes from I18nManager, buttons and
// toggles. Positions are canvas units on a 540 x 960 reference screen, from the parent's centre,
// y down.
#pragma once
#include "core/math.h"
#include "scene/game_object.h"

namespace eng {
class Button;
class Image;
class Text;
class Toggle;
}  // namespace eng

namespace menagerie::services_ui {

// Draw order of the services' canvases, above the game's interface.
inline constexpr int kBannerOrder = 600;
inline constexpr int kSettingsOrder = 700;
inline constexpr int kNoInternetOrder = 800;
inline constexpr int kConsentOrder = 900;
inline constexpr int kInterstitialOverlayOrder = 950;
inline constexpr int kAdOrder = 1000;

inline constexpr eng::color kPanelColor{0.13f, 0.15f, 0.22f, 1.0f};
inline constexpr eng::color kButtonColor{0.27f, 0.52f, 0.86f, 1.0f};
inline constexpr eng::color kSecondaryColor{0.24f, 0.27f, 0.37f, 1.0f};
inline constexpr eng::color kShade{0.0f, 0.0f, 0.0f, 0.65f};

// A screen-space canvas on `g` (which keeps its name and place).
void MakeCanvas(eng::GameObject& g, int sortingOrder);
// A child with a rect of `size` at `center`.
eng::GameObject& Node(eng::GameObject& parent, const char* name, eng::vec2 center, eng::vec2 size);
// A child that fills its parent.
eng::GameObject& Fill(eng::GameObject& parent, const char* name);
eng::Image& Panel(eng::GameObject& g, const eng::color& c);
// A label; `key` is looked up in the player's language (empty: set by code).
eng::Text& Label(eng::GameObject& parent, const char* name, const char* key, eng::vec2 center, eng::vec2 size,
                 float fontSize = 30.0f);
// A coloured button with a label.
eng::Button& MakeButton(eng::GameObject& parent, const char* name, const char* key, eng::vec2 center, eng::vec2 size,
                        const eng::color& c = kButtonColor);
// A toggle with a check box and a label.
eng::Toggle& MakeToggle(eng::GameObject& parent, const char* name, const char* key, eng::vec2 center, eng::vec2 size);

}  // namespace menagerie::services_ui
