// The services configuration, a designer data asset (services/OVConfig): ad units, the
// interstitial interval, log categories, the device key and the local platforms' settings.
// Keys and identifiers here are secrets of the build: nothing writes them to the log, the
// analytics record or the screen.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assets/handles.h"
#include "game/services/local_mediation.h"

namespace menagerie {

class OVConfig : public eng::DataAsset {
public:
    static constexpr const char* kAssetPath = "services/OVConfig";

    std::string AndroidInterstitial;     // ad unit; empty disables interstitials
    std::string AndroidRewarded;         // ad unit; empty disables rewarded ads
    std::string AndroidBanner;           // ad unit; empty disables the banner
    float InterstitialInterval = 20.0f;  // [Units: s] [Limit: >= 0] real time between two interstitials
    bool BannerDisplayOnInit = true;
    int activeLogs = 0;     // log categories: 1 resource loading, 2 requests, 4 mediation SDK
    std::string deviceKey;  // the services layer's device identifier, the SDK's user id

    // Which switches the settings panel has.
    bool SoundEffect = true;
    bool SoundMusic = true;
    bool Vibration = true;
    std::string VERSION = "1.36.1";  // the services layer's version, on the settings panel

    std::string mediationSdkKey;  // the mediation SDK's key
    std::string privacyPolicyUrl = "https://menagerie.example/privacy";
    std::string adPlatform = "LocalMediation";  // "ad_platform" of the revenue reports
    // What revenue reports call each ad unit, in place of its identifier.
    std::string InterstitialUnitName = "Interstitial";
    std::string RewardedUnitName = "Rewarded";
    std::string BannerUnitName = "Banner";
    // Attribution providers switched on, in start-up order.
    std::vector<std::string> mmps{"LocalAttribution"};
    std::string attributionApiKey;
    LocalMediationSettings localMediation;

    // "[Tessera][CONFIG]" + text, as a warning.
    static void LogWarning(std::string_view text);
    // The line only when its category is switched on.
    static void Log(int category, std::string_view text);

    // The asset at `path` through the asset database. A missing or broken asset gives the
    // defaults (every ad format off), with one warning.
    static eng::AssetRef<OVConfig> Load(std::string_view path = kAssetPath);
};

}  // namespace menagerie
