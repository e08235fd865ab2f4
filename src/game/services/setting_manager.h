// The settings panel: switches for sound effects, music and vibration, the language switch, the
// privacy button and the version line. Every switch shows the saved value after each change.
#pragma once
#include <string>

#include "core/math.h"
#include "game/services/base_manager.h"
#include "scene/object.h"

namespace menagerie {

class I18nText;

class SettingManager : public BaseManager {
public:
    static constexpr eng::color COLOR_ON{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr eng::color COLOR_OFF{0.7f, 0.7f, 0.7f, 1.0f};
    static constexpr float kVersionDoubleTap = 0.3f;  // [Units: s] of game time

    eng::Ref<eng::GameObject> bClose, bCloseBlackBG, bDataPrivacy, bSoundEffect, bSoundMusic, bVibration, bLang;
    eng::Ref<eng::GameObject> panelBts;
    eng::Ref<eng::GameObject> content;
    eng::Ref<eng::GameObject> tVersion, bVersion;
    // The tint of each switch's button image.
    eng::color soundEffectColor = COLOR_ON, soundMusicColor = COLOR_ON, vibrationColor = COLOR_ON;

    void Awake() override;
    void Start() override;
    void OnEnable() override;

    void Show();
    bool IsShown() const { return gameObject().activeSelf(); }
    void Refresh();

    // The buttons.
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
    void UpdateLanguageButton();

    float _versionLastClick = -1.0e6f;
    std::string _versionText;
    std::string _langFlag;
};

}  // namespace menagerie
