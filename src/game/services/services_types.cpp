/*
 * Describes the services' settings, texts and components to the type registry, pairing each
 * field's name with a member pointer. RegisterServicesTypes does all the registering in one pass
 * and attaches a check to each of the two asset types, the configuration and the translations. The
 * checks take the asset as const and only report problems into the validation context; they repair
 * nothing. A new designer field needs an entry here as well as a member in its class, or the
 * registry does not learn of it.
 */
#include "game/services/services_types.h"

#include <cmath>

#include "assets/type_registry.h"
#include "audio/audio_types.h"
#include "game/services/ads_manager.h"
#include "game/services/analytics.h"
#include "game/services/gdpr_manager.h"
#include "game/services/i18n_manager.h"
#include "game/services/local_ad_panel.h"
#include "game/services/no_internet_manager.h"
#include "game/services/ov_config.h"
#include "game/services/ov_data_manager.h"
#include "game/services/ov_manager.h"
#include "game/services/push_notification_manager.h"
#include "game/services/rate_manager.h"
#include "game/services/setting_manager.h"
#include "game/services/sound_manager.h"
#include "game/services/vibration_manager.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/text.h"
#include "ui/toggle.h"

namespace menagerie {

namespace {

// Goes through all the rules without an early return, so a config with a negative interval and no
// networks gets an error for both. The field names passed to Error repeat the registered ones and
// must change with them.
void CheckConfig(const OVConfig& c, eng::ValidationContext& ctx) {
    // Written as a negated >= because any comparison with NaN is false: NaN is reported here,
    // while a plain `< 0` test would let it through. The float checks below are written the same
    // way for the same reason.
    if (!(c.InterstitialInterval >= 0.0f)) ctx.Error("InterstitialInterval", "must be 0 or more seconds");
    if (!c.privacyPolicyUrl.starts_with("https://") && !c.privacyPolicyUrl.starts_with("http://"))
        ctx.Error("privacyPolicyUrl", "must be a web page (http or https)");
    // The index goes into the field name, so a wrong second entry is reported as "mmps[1]". An
    // empty list passes.
    for (size_t i = 0; i < c.mmps.size(); ++i)
        if (c.mmps[i] != "LocalAttribution")
            ctx.Error("mmps[" + std::to_string(i) + "]", "no attribution provider of that name in this build");
    const LocalMediationSettings& m = c.localMediation;
    // Both ends are allowed, so 0 and 1 pass, while a fillRate of 1.2 is reported under
    // "localMediation.fillRate".
    auto rate = [&](const char* field, float v) {
        if (!(v >= 0.0f && v <= 1.0f)) ctx.Error(std::string("localMediation.") + field, "must be between 0 and 1");
    };
    // Unlike the interval above, zero is refused here: these durations must be longer than 0
    // seconds.
    auto positive = [&](const char* field, float v) {
        if (!(v > 0.0f)) ctx.Error(std::string("localMediation.") + field, "must be more than 0 seconds");
    };
    rate("fillRate", m.fillRate);
    rate("displayFailRate", m.displayFailRate);
    positive("interstitialLength", m.interstitialLength);
    positive("rewardedLength", m.rewardedLength);
    positive("bannerRefresh", m.bannerRefresh);
    // Does not go through `positive`, because a load time of 0 is valid.
    if (!(m.loadTime >= 0.0f)) ctx.Error("localMediation.loadTime", "must be 0 or more seconds");
    // Only an empty list is reported; the names in it are not looked at.
    if (m.networks.empty()) ctx.Error("localMediation.networks", "needs at least one network");
}

}  // namespace

// Fills `reg` with the types of the services layer. A registered name is a separate text from the
// member it points to, so renaming a member in C++ leaves the registered name alone, and changing
// the text changes the name by which the registry knows the field.
void RegisterServicesTypes(eng::TypeRegistry& reg) {
    // The sound components below build on the audio types, so they are brought in here instead of
    // being left to the caller.
    eng::RegisterAudioTypes(reg);

    // A plain value held inside OVConfig as localMediation, which is why CheckConfig puts
    // "localMediation." before these field names.
    reg.Struct<LocalMediationSettings>("LocalMediationSettings")
        .Field("initTime", &LocalMediationSettings::initTime)
        .Field("fillRate", &LocalMediationSettings::fillRate)
        .Field("loadTime", &LocalMediationSettings::loadTime)
        .Field("displayFailRate", &LocalMediationSettings::displayFailRate)
        .Field("interstitialLength", &LocalMediationSettings::interstitialLength)
        .Field("rewardedLength", &LocalMediationSettings::rewardedLength)
        .Field("bannerRefresh", &LocalMediationSettings::bannerRefresh)
        .Field("interstitialRevenue", &LocalMediationSettings::interstitialRevenue)
        .Field("rewardedRevenue", &LocalMediationSettings::rewardedRevenue)
        .Field("bannerRevenue", &LocalMediationSettings::bannerRevenue)
        .Field("networks", &LocalMediationSettings::networks)
        .Field("countryCode", &LocalMediationSettings::countryCode)
        .Field("consentDialogState", &LocalMediationSettings::consentDialogState)
        .Field("seed", &LocalMediationSettings::seed);
    // Registered as an asset, not a struct, because OVManager::config refers to it through an
    // AssetRef and falls back to OVConfig::Load when that is empty.
    reg.Asset<OVConfig>("OVConfig")
        .Field("AndroidInterstitial", &OVConfig::AndroidInterstitial)
        .Field("AndroidRewarded", &OVConfig::AndroidRewarded)
        .Field("AndroidBanner", &OVConfig::AndroidBanner)
        .Field("InterstitialInterval", &OVConfig::InterstitialInterval)
        .Field("BannerDisplayOnInit", &OVConfig::BannerDisplayOnInit)
        .Field("activeLogs", &OVConfig::activeLogs)
        .Field("deviceKey", &OVConfig::deviceKey)
        .Field("SoundEffect", &OVConfig::SoundEffect)
        .Field("SoundMusic", &OVConfig::SoundMusic)
        .Field("Vibration", &OVConfig::Vibration)
        .Field("VERSION", &OVConfig::VERSION)
        .Field("mediationSdkKey", &OVConfig::mediationSdkKey)
        .Field("privacyPolicyUrl", &OVConfig::privacyPolicyUrl)
        .Field("adPlatform", &OVConfig::adPlatform)
        .Field("InterstitialUnitName", &OVConfig::InterstitialUnitName)
        .Field("RewardedUnitName", &OVConfig::RewardedUnitName)
        .Field("BannerUnitName", &OVConfig::BannerUnitName)
        .Field("mmps", &OVConfig::mmps)
        .Field("attributionApiKey", &OVConfig::attributionApiKey)
        .Field("localMediation", &OVConfig::localMediation);
    // The field names CheckConfig reports, such as "InterstitialInterval", are the ones listed
    // just above.
    reg.AddValidator<OVConfig>(CheckConfig);

    // The two structs are registered before the asset that holds the languages.
    reg.Struct<I18nEntry>("I18nEntry").Field("key", &I18nEntry::key).Field("text", &I18nEntry::text);
    reg.Struct<I18nLanguage>("I18nLanguage")
        .Field("code", &I18nLanguage::code)
        .Field("name", &I18nLanguage::name)
        .Field("texts", &I18nLanguage::texts);
    reg.Asset<SO_I18n>("SO_I18n").Field("languages", &SO_I18n::languages);
    // CheckTranslations returns its findings as a list and knows nothing of the validation
    // context; this lambda copies each one across. An empty list means the asset passes.
    reg.AddValidator<SO_I18n>([](const SO_I18n& texts, eng::ValidationContext& ctx) {
        for (const TextProblem& p : CheckTranslations(texts)) ctx.Error(p.field, p.message);
    });

    // Only the configuration is a designer field. The manager references are filled in Awake and
    // the session list during play, so they are left out.
    reg.Component<OVManager>("OVManager").Base<OVBehaviour>().Field("config", &OVManager::config);
    // No fields: the milestone lists are public members, but they get their values in the
    // constructor and are not offered to the scene.
    reg.Component<OVDataManager>("OVDataManager").Base<ADataManager>();
    // The scene can set `enabled`, but OVManager::Awake overwrites it with the stored analytics
    // consent.
    reg.Component<AnalyticsManager>("AnalyticsManager")
        .Base<OVBehaviour>()
        .Field("enabled", &AnalyticsManager::enabled);
    reg.Component<MmpManager>("MmpManager").Base<OVBehaviour>();
    // Registered before LocalAttribution, which names it as its base. LocalAttribution is also the
    // one provider name CheckConfig accepts in `mmps`.
    reg.Component<BaseMmp>("BaseMmp").Base<OVBehaviour>();
    reg.Component<LocalAttribution>("LocalAttribution").Base<BaseMmp>();

    // The shared base of most managers here, registered ahead of the types that name it.
    reg.Component<BaseManager>("BaseManager").Base<OVBehaviour>();
    reg.Component<AdsManager>("AdsManager")
        .Base<BaseManager>()
        .Field("iInterstitial", &AdsManager::iInterstitial)
        .Field("iLoader", &AdsManager::iLoader)
        .Field("iBanner", &AdsManager::iBanner)
        .Field("delayInterstitialOverride", &AdsManager::delayInterstitialOverride);
    // Plain data, so a struct, whereas PartnerLink below is a component that sits on an object.
    reg.Struct<PartnerPrivacy>("PartnerPrivacy")
        .Field("label", &PartnerPrivacy::label)
        .Field("link", &PartnerPrivacy::link)
        .Field("display", &PartnerPrivacy::display);
    reg.Component<PartnerLink>("PartnerLink")
        .Base<OVBehaviour>()
        .Field("label", &PartnerLink::label)
        .Field("link", &PartnerLink::link);
    reg.Component<GdprManager>("GdprManager")
        .Base<BaseManager>()
        .Field("canvas", &GdprManager::canvas)
        .Field("step1", &GdprManager::step1)
        .Field("step2", &GdprManager::step2)
        .Field("step3", &GdprManager::step3)
        .Field("bS1Accept", &GdprManager::bS1Accept)
        .Field("bS1No", &GdprManager::bS1No)
        .Field("bS2Accept", &GdprManager::bS2Accept)
        .Field("bS2Next", &GdprManager::bS2Next)
        .Field("bS3Accept", &GdprManager::bS3Accept)
        .Field("bS3Back", &GdprManager::bS3Back)
        .Field("togAnalytics", &GdprManager::togAnalytics)
        .Field("togAds", &GdprManager::togAds)
        .Field("partnerGrid", &GdprManager::partnerGrid)
        .Field("texts", &GdprManager::texts)
        .Field("privacies", &GdprManager::privacies);
    reg.Component<LocalAdPanel>("LocalAdPanel")
        .Base<OVBehaviour>()
        .Field("panel", &LocalAdPanel::panel)
        .Field("countdown", &LocalAdPanel::countdown)
        .Field("bClose", &LocalAdPanel::bClose)
        .Field("bannerStrip", &LocalAdPanel::bannerStrip);
    // No fields: whether the popup is shown is state of the running game, which starts as false.
    reg.Component<RateManager>("RateManager").Base<BaseManager>();
    // Has nothing to set, but being registered lets a scene bring one, which OVManager::Awake then
    // finds instead of adding its own.
    reg.Component<PushNotificationManager>("PushNotificationManager").Base<BaseManager>();
    reg.Component<VibrationManager>("VibrationManager").Base<BaseManager>();
    reg.Component<NoInternetManager>("NoInternetManager")
        .Base<BaseManager>()
        .Field("canvas", &NoInternetManager::canvas);
    reg.Component<I18nManager>("I18nManager").Base<BaseManager>().Field("texts", &I18nManager::texts);
    reg.Component<I18nText>("I18nText").Base<OVBehaviour>().Field("key", &I18nText::key);
    // Derives from AResourcesManager, not BaseManager, and is not among the managers
    // OVManager::Awake adds.
    reg.Component<SoundResourcesManager>("SoundResourcesManager")
        .Base<AResourcesManager>()
        .Field("effectsPath", &SoundResourcesManager::effectsPath)
        .Field("musicsPath", &SoundResourcesManager::musicsPath);
    reg.Component<SoundElement>("SoundElement").Base<OVBehaviour>().Field("audioSource", &SoundElement::audioSource);
    reg.Component<SoundManager>("SoundManager")
        .Base<BaseManager>()
        .Field("musicName", &SoundManager::musicName)
        .Field("musicVolume", &SoundManager::musicVolume);
    // When OVManager::Awake finds no such component it adds one on a new "SettingsPanel" object,
    // and then no scene data has filled these fields.
    reg.Component<SettingManager>("SettingManager")
        .Base<BaseManager>()
        .Field("bClose", &SettingManager::bClose)
        .Field("bCloseBlackBG", &SettingManager::bCloseBlackBG)
        .Field("bDataPrivacy", &SettingManager::bDataPrivacy)
        .Field("bSoundEffect", &SettingManager::bSoundEffect)
        .Field("bSoundMusic", &SettingManager::bSoundMusic)
        .Field("bVibration", &SettingManager::bVibration)
        .Field("bLang", &SettingManager::bLang)
        .Field("panelBts", &SettingManager::panelBts)
        .Field("content", &SettingManager::content)
        .Field("tVersion", &SettingManager::tVersion)
        .Field("bVersion", &SettingManager::bVersion);
}

}  // namespace menagerie
