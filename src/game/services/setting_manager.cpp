/*
 * Runs the settings panel: switches for sound effects, music and vibration, a language button, the
 * privacy entry, and a version line that reacts to a double tap. Awake builds the layout if the
 * scene has none and applies the configuration; Start then looks up the language manager and
 * connects the remaining buttons. The on/off values live in the services store: a switch click
 * toggles the stored value, and Refresh repaints the buttons from it. Managers are looked up
 * through the root at each use, and a missing one makes that step do nothing.
 */
#include "game/services/setting_manager.h"

#include "core/time.h"
#include "game/services/ads_manager.h"
#include "game/services/application.h"
#include "game/services/i18n_manager.h"
#include "game/services/local_mediation.h"
#include "game/services/ov_data_manager.h"
#include "game/services/ov_manager.h"
#include "game/services/services_ui.h"
#include "game/services/sound_manager.h"
#include "game/services/vibration_manager.h"
#include "prefs/pref_store.h"
#include "renderdata/sprite.h"
#include "scene/scene.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/text.h"

namespace menagerie {

namespace {
void ShowButton(const eng::Ref<eng::Button>& b, bool shown) {
    if (b) b->gameObject().SetActive(shown);
}
// Reads the button's own active flag, so the answer does not depend on whether a parent is hidden.
bool Shown(const eng::Ref<eng::Button>& b) { return b && b->gameObject().activeSelf(); }
// Prefers the graphic the button itself tints, then falls back to an Image on the same object;
// null when there is neither.
eng::Image* ImageOf(const eng::Button* b) {
    if (!b) return nullptr;
    if (auto* img = dynamic_cast<eng::Image*>(b->targetGraphic.get())) return img;
    return b->GetComponent<eng::Image>();
}
constexpr eng::color kSwitchLabelColor{0.16f, 0.18f, 0.24f, 1.0f};
}  // namespace

void SettingManager::BuildDefaultLayout() {
    using namespace services_ui;
    eng::GameObject& panel = gameObject();
    MakeCanvas(panel, kSettingsOrder);
    eng::GameObject& shade = Fill(panel, "bCloseBlackBG");
    Panel(shade, kShade);
    bCloseBlackBG = &shade.AddComponent<eng::Button>();
    eng::GameObject& box = Node(panel, "content", {0, 0}, {440, 640});
    Panel(box, kPanelColor);
    content = &box;
    Label(box, "Title", "settings.title", {0, -265}, {400, 60}, 44.0f);
    // Rows are 64 high and 74 apart, which leaves gaps of 10. The last row's centre is at -70 +
    // 112 = 42 in the box, so it ends at 74, above the privacy button's top edge at 135 - 32 =
    // 103.
    eng::GameObject& switches = Node(box, "panelBts", {0, -70}, {380, 300});
    panelBts = &switches;
    // A switch's face is tinted white when on and grey when off, so its label is dark.
    auto makeSwitch = [&](const char* name, const char* key, float y) {
        eng::Button& b = MakeButton(switches, name, key, {0, y}, {380, 64});
        if (eng::Transform* label = b.transform().Find("Label"))
            if (auto* text = label->gameObject().GetComponent<eng::Text>()) text->SetColor(kSwitchLabelColor);
        return &b;
    };
    bSoundEffect = makeSwitch("bSoundEffect", "settings.soundEffect", -110);
    bSoundMusic = makeSwitch("bSoundMusic", "settings.music", -36);
    bVibration = makeSwitch("bVibration", "settings.vibration", 38);
    // No flag art ships, so the language button shows the language's name alone.
    bLang = &MakeButton(switches, "bLang", "", {0, 112}, {380, 64});
    bDataPrivacy = &MakeButton(box, "bDataPrivacy", "settings.privacy", {0, 135}, {380, 64});
    bClose = &MakeButton(box, "bClose", "settings.close", {0, 215}, {240, 64});
    eng::Text& version = Label(box, "tVersion", "", {0, 290}, {420, 36}, 20.0f);
    // The version text is itself the tap area of bVersion, so it has to receive pointer hits.
    version.raycastTarget = true;
    tVersion = &version;
    bVersion = &version.gameObject().AddComponent<eng::Button>();
    bVersion->transition = eng::Transition::None;
}

void SettingManager::Awake() {
    BaseManager::Awake();
    // `content` alone decides: a scene that sets it gets none of the default parts, which is why
    // the other references are tested before use.
    if (!content) BuildDefaultLayout();
    const OVConfig& c = config();
    ShowButton(bSoundEffect, c.SoundEffect);
    ShowButton(bSoundMusic, c.SoundMusic);
    ShowButton(bVibration, c.Vibration);
    // Stays hidden until Start has found more than one language.
    ShowButton(bLang, false);

    // With the default configuration this gives "v0.1.0  sdk1.36.1"; a stored sample "B" would add
    // " (B)".
    _versionText = std::string("v") + Application::version + "  sdk" + c.VERSION;
    const std::string sample = eng::Prefs::Current().GetString(OVManager::SAMPLE, "");
    if (!sample.empty()) _versionText += " (" + sample + ")";
    if (tVersion) tVersion->SetText(_versionText);
    if (bVersion) _clicks += bVersion->onClick.Connect([this] { ClickVersion(); });
}

void SettingManager::Start() {
    OVManager* ov = ovManager();
    I18nManager* i18n = ov ? ov->i18nManager() : nullptr;
    if (bLang && i18n && i18n->availableLanguages().size() > 1) {
        ShowButton(bLang, true);
        UpdateLanguageButton();
    }
    // Counted after the language button is settled, so the group disappears only when none of its
    // four buttons is left.
    const bool any = Shown(bSoundEffect) || Shown(bSoundMusic) || Shown(bVibration) || Shown(bLang);
    if (panelBts) panelBts->SetActive(any);
    auto wire = [this](const eng::Ref<eng::Button>& b, auto action) {
        if (b) _clicks += b->onClick.Connect([this, action] { (this->*action)(); });
    };
    wire(bClose, &SettingManager::ClickClose);
    wire(bCloseBlackBG, &SettingManager::ClickClose);
    wire(bDataPrivacy, &SettingManager::ClickDataPrivacy);
    wire(bSoundEffect, &SettingManager::ClickSoundEffect);
    wire(bSoundMusic, &SettingManager::ClickSoundMusic);
    wire(bVibration, &SettingManager::ClickVibration);
    wire(bLang, &SettingManager::ClickLang);
    Refresh();
}

// Picks up values that changed in the store while the panel was disabled.
void SettingManager::OnEnable() { Refresh(); }

void SettingManager::Show() { gameObject().SetActive(true); }

// Reports the colour actually painted, not the stored setting; a button without an image counts as
// on.
eng::color SettingManager::SwitchColor(const eng::Button* button) {
    const eng::Image* img = ImageOf(button);
    return img ? img->color() : COLOR_ON;
}

// Without a store the tints stay as they are, and a switch the configuration turns off is not
// tinted.
void SettingManager::Refresh() {
    OVDataManager* data = ovData();
    if (!data) return;
    const OVConfig& c = config();
    auto tint = [](const eng::Ref<eng::Button>& b, bool on) {
        if (eng::Image* img = ImageOf(b.get())) img->SetColor(on ? COLOR_ON : COLOR_OFF);
    };
    if (c.SoundEffect) tint(bSoundEffect, data->GetSoundEffect());
    if (c.SoundMusic) tint(bSoundMusic, data->GetSoundMusic());
    if (c.Vibration) tint(bVibration, data->GetVibration());
}

void SettingManager::ClickDataPrivacy() {
    OVManager* ov = ovManager();
    if (AdsManager* ads = ov ? ov->adsManager() : nullptr) ads->DisplayGDPR();
}

void SettingManager::ClickSoundEffect() {
    if (OVDataManager* data = ovData()) data->ToggleSoundEffect();
    Refresh();
}

void SettingManager::ClickSoundMusic() {
    if (OVDataManager* data = ovData()) data->ToggleSoundMusic();
    OVManager* ov = ovManager();
    // Comes after the toggle so that the music check runs with the new setting already stored.
    if (SoundManager* sound = ov ? ov->soundManager() : nullptr) sound->CheckStartStopMusic();
    Refresh();
}

void SettingManager::ClickVibration() {
    if (OVDataManager* data = ovData()) data->ToggleVibration();
    OVManager* ov = ovManager();
    // Requested whichever way the switch went; the new value is not tested here.
    if (VibrationManager* v = ov ? ov->vibrationManager() : nullptr) v->LightImpact(0.03f, "");
    Refresh();
}

void SettingManager::ClickLang() {
    OVManager* ov = ovManager();
    if (I18nManager* i18n = ov ? ov->i18nManager() : nullptr) i18n->NextLanguages();
    // Must follow NextLanguages, because it reads the language that is current by then.
    UpdateLanguageButton();
}

void SettingManager::UpdateLanguageButton() {
    OVManager* ov = ovManager();
    I18nManager* i18n = ov ? ov->i18nManager() : nullptr;
    if (!i18n) return;
    // Kept even when there is no language button to show it on.
    _langFlag = i18n->GetCurrentStrite();
    if (!bLang) return;
    // The flag and the label are found by child name and each is optional, so a button with only a
    // label still gets the language's name.
    if (eng::Transform* flag = bLang->transform().Find("Flag"))
        if (auto* img = flag->gameObject().GetComponent<eng::Image>())
            img->sprite = eng::MakeSprite(_langFlag, _langFlag);
    if (eng::Transform* label = bLang->transform().Find("Label"))
        if (auto* text = label->gameObject().GetComponent<eng::Text>()) text->SetText(i18n->currentLanguageName());
}

void SettingManager::ClickVersion() {
    const float now = static_cast<float>(eng::Time::time);
    if (now - _versionLastClick < kVersionDoubleTap) scene().GetSystem<LocalMediation>().ShowMediationDebugger();
    // Updated on every tap, so each tap is measured against the one just before it: three quick
    // taps call the debugger twice.
    _versionLastClick = now;
}

}  // namespace menagerie
