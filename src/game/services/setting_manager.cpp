#include "game/services/setting_manager.h"

#include "core/time.h"
#include "game/services/ads_manager.h"
#include "game/services/application.h"
#include "game/services/i18n_manager.h"
#include "game/services/local_mediation.h"
#include "game/services/ov_data_manager.h"
#include "game/services/ov_manager.h"
#include "game/services/sound_manager.h"
#include "game/services/vibration_manager.h"
#include "prefs/pref_store.h"
#include "scene/scene.h"

namespace menagerie {

namespace {
eng::GameObject& Child(eng::GameObject& parent, const char* name, const char* textKey = nullptr) {
    eng::GameObject* g = nullptr;
    if (eng::Transform* t = parent.transform().Find(name)) g = &t->gameObject();
    else g = &parent.scene().CreateObject(name, &parent.transform());
    if (textKey && !g->GetComponent<I18nText>()) g->AddComponent<I18nText>().SetKey(textKey);
    return *g;
}
}  // namespace

void SettingManager::Awake() {
    BaseManager::Awake();
    // The default layout, unless the scene brought its own.
    if (!content) {
        eng::GameObject& panel = gameObject();
        Child(panel, "Title", "settings.title");
        bCloseBlackBG = &Child(panel, "bCloseBlackBG");
        content = &Child(panel, "content");
        bClose = &Child(*content, "bClose", "settings.close");
        panelBts = &Child(*content, "panelBts");
        bSoundEffect = &Child(*panelBts, "bSoundEffect", "settings.soundEffect");
        bSoundMusic = &Child(*panelBts, "bSoundMusic", "settings.music");
        bVibration = &Child(*panelBts, "bVibration", "settings.vibration");
        bLang = &Child(*panelBts, "bLang", "settings.language");
        bDataPrivacy = &Child(*content, "bDataPrivacy", "settings.privacy");
        tVersion = &Child(*content, "tVersion");
        bVersion = tVersion;
    }
    const OVConfig& c = config();
    if (bSoundEffect) bSoundEffect->SetActive(c.SoundEffect);
    if (bSoundMusic) bSoundMusic->SetActive(c.SoundMusic);
    if (bVibration) bVibration->SetActive(c.Vibration);
    if (bLang) bLang->SetActive(false);

    _versionText = std::string("v") + Application::version + "  sdk" + c.VERSION;
    const std::string sample = eng::Prefs::Current().GetString(OVManager::SAMPLE, "");
    if (!sample.empty()) _versionText += " (" + sample + ")";
}

void SettingManager::Start() {
    OVManager* ov = ovManager();
    I18nManager* i18n = ov ? ov->i18nManager() : nullptr;
    if (bLang && i18n && i18n->availableLanguages().size() > 1) {
        bLang->SetActive(true);
        UpdateLanguageButton();
    }
    const bool any = (bSoundEffect && bSoundEffect->activeSelf()) || (bSoundMusic && bSoundMusic->activeSelf()) ||
                     (bVibration && bVibration->activeSelf()) || (bLang && bLang->activeSelf());
    if (panelBts) panelBts->SetActive(any);
    Refresh();
}

void SettingManager::OnEnable() { Refresh(); }

void SettingManager::Show() { gameObject().SetActive(true); }

void SettingManager::Refresh() {
    OVDataManager* data = ovData();
    if (!data) return;
    const OVConfig& c = config();
    if (c.SoundEffect) soundEffectColor = data->GetSoundEffect() ? COLOR_ON : COLOR_OFF;
    if (c.SoundMusic) soundMusicColor = data->GetSoundMusic() ? COLOR_ON : COLOR_OFF;
    if (c.Vibration) vibrationColor = data->GetVibration() ? COLOR_ON : COLOR_OFF;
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
    if (SoundManager* sound = ov ? ov->soundManager() : nullptr) sound->CheckStartStopMusic();
    Refresh();
}

void SettingManager::ClickVibration() {
    if (OVDataManager* data = ovData()) data->ToggleVibration();
    OVManager* ov = ovManager();
    if (VibrationManager* v = ov ? ov->vibrationManager() : nullptr) v->LightImpact(0.03f, "");
    Refresh();
}

void SettingManager::ClickLang() {
    OVManager* ov = ovManager();
    if (I18nManager* i18n = ov ? ov->i18nManager() : nullptr) i18n->NextLanguages();
    UpdateLanguageButton();
}

void SettingManager::UpdateLanguageButton() {
    OVManager* ov = ovManager();
    if (I18nManager* i18n = ov ? ov->i18nManager() : nullptr) _langFlag = i18n->GetCurrentStrite();
}

void SettingManager::ClickVersion() {
    const float now = static_cast<float>(eng::Time::time);
    if (now - _versionLastClick < kVersionDoubleTap) scene().GetSystem<LocalMediation>().ShowMediationDebugger();
    _versionLastClick = now;
}

}  // namespace menagerie
