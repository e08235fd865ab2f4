// The settings panel: switches for sound effects, music and vibration, the language switch, the
// privacy button and the version line. Every switch shows the saved value after each change.
#pragma once
#include <string>

#include "core/event.h"
#include "core/math.h"
#include "game/services/base_manager.h"
#include "scene/object.h"

namespace eng {
class Button;
class Text;
}  // namespace eng

namespace menagerie {

class SettingManager : public BaseManager {
public:
    static constexpr eng::color COLOR_ON{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr eng::color COLOR_OFF{0.7f, 0.7f, 0.7f, 1.0f};
    static constexpr float kVersionDoubleTap = 0.3f;  // [Units: s] of game time

    eng::Ref<eng::Button> bClose, bCloseBlackBG, bDataPrivacy, bSoundEffect, bSoundMusic, bVibration, bLang;
    eng::Ref<eng::GameObject> panelBts;
    eng::Ref<eng::GameObject> content;
    eng::Ref<eng::Text> tVersion;
    eng::Ref<eng::Button> bVersion;

    void Awake() override;
    void Start() override;
    void OnEnable() override;

    // Activates the panel.
    void Show();
    bool IsShown() const { return gameObject().activeSelf(); }
    void Refresh();
    // The tint of a switch's button image.
    static eng::color SwitchColor(const eng::Button* button);

    // What the buttons do.
    void ClickClose() { gameObject().SetActive(false); }
    void ClickDataPrivacy();
    void ClickSoundEffect();
    void ClickSoundMusic();
    void ClickVibration();
    void ClickLang();
    void ClickVersion();

    const std::string& versionText() const { return _versionText; }
    // The flag the language button shows (a resource path).
    const std::string& langFlag() const { return _langFlag; }

private:
    void BuildDefaultLayout();
    void UpdateLanguageButton();

    float _versionLastClick = -1.0e6f;
    std::string _versionText;
    std::string _langFlag;
    eng::ConnectionBag _clicks;
};

}  // namespace menagerie
