// The ad mediation network the services layer talks to. There is no vendor SDK and no network
// here: this is a local stand-in with the operations and events a mediation SDK offers, whose
// fill, load time, ad length and revenue come from designer settings and one seeded generator,
// so every run with the same settings and frames plays out the same.
//
// Loads and ads run on real time (an ad is on screen while the game is frozen). Without network
// reachability (DevicePlatform) nothing loads or shows, so nothing pays. Events are
// queued and delivered on the main thread in the scene's system update, as an SDK calls back on
// the next frame; the player's close button (CloseAd) delivers at once.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/event.h"
#include "scene/scene.h"

namespace menagerie {

// Designer settings of the local network (part of OVConfig).
struct LocalMediationSettings {
    float initTime = 0.5f;               // [Units: s] [Limit: >= 0] real time until the SDK reports initialised
    float fillRate = 1.0f;               // [Limit: 0..1] chance that a load finds an ad
    float loadTime = 1.0f;               // [Units: s] [Limit: >= 0] real time a load takes
    float displayFailRate = 0.0f;        // [Limit: 0..1] chance that a ready ad fails to show
    float interstitialLength = 5.0f;     // [Units: s] [Limit: > 0]
    float rewardedLength = 15.0f;        // [Units: s] [Limit: > 0] the reward is earned at the end
    float bannerRefresh = 30.0f;         // [Units: s] [Limit: > 0] a shown banner loads a new ad this often
    double interstitialRevenue = 0.004;  // [Units: USD] mean revenue of one impression
    double rewardedRevenue = 0.012;
    double bannerRevenue = 0.00005;
    std::vector<std::string> networks{"LocalNetworkA", "LocalNetworkB"};  // ad sources, drawn per load
    std::string countryCode = "FR";                                       // reported in the SDK configuration
    int consentDialogState = 1;  // 1: a consent dialog applies to the user, 2: it does not, 0: unknown
    uint64_t seed = 1;           // the generator's seed
};

struct SdkConfiguration {
    int consentDialogState = 0;
    std::string countryCode;
};

// What the SDK tells about one ad.
struct AdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;  // "INTER", "REWARDED" or "BANNER"
    std::string networkName;
    std::string networkPlacement;
    std::string placement;
    std::string creativeIdentifier;
    double revenue = 0.0;  // [Units: USD]
};

struct ErrorInfo {
    int code = 0;
    std::string message;
};

enum class AdFormat { Interstitial, Rewarded, Banner };
const char* AdFormatName(AdFormat format);  // "INTER", "REWARDED", "BANNER"

// The events one ad format raises; the first argument is always the ad unit.
struct AdFormatEvents {
    eng::Event<const std::string&, const AdInfo&> OnAdLoadedEvent;
    eng::Event<const std::string&, const ErrorInfo&> OnAdLoadFailedEvent;
    eng::Event<const std::string&, const AdInfo&> OnAdDisplayedEvent;
    eng::Event<const std::string&, const ErrorInfo&, const AdInfo&> OnAdDisplayFailedEvent;
    eng::Event<const std::string&, const AdInfo&> OnAdHiddenEvent;
    eng::Event<const std::string&, const AdInfo&> OnAdClickedEvent;
    eng::Event<const std::string&, const AdInfo&> OnAdRevenuePaidEvent;
    eng::Event<const std::string&, const AdInfo&> OnAdReceivedRewardEvent;  // rewarded only
};

class LocalMediation : public eng::SceneSystem {
public:
    explicit LocalMediation(eng::Scene& scene) : eng::SceneSystem(scene) {}

    // Who closes a full-screen ad: headless it closes by itself at its end; in the window the
    // player does, with the close button of the ad panel. Set once by the app.
    static inline bool playerClosesAds = false;

    // --- SDK operations ---
    void SetSettings(const LocalMediationSettings& settings);
    const LocalMediationSettings& settings() const { return _settings; }
    void SetSdkKey(std::string key) { _sdkKey = std::move(key); }
    void SetUserId(std::string id) { _userId = std::move(id); }
    void SetVerboseLogging(bool verbose) { _verbose = verbose; }
    void InitializeSdk();
    bool IsInitialized() const { return _initialized; }
    void SetHasUserConsent(bool consent) { _hasUserConsent = consent; }
    void SetIsAgeRestrictedUser(bool restricted) { _ageRestricted = restricted; }
    bool hasUserConsent() const { return _hasUserConsent; }
    bool isAgeRestrictedUser() const { return _ageRestricted; }
    bool hasSdkKey() const { return !_sdkKey.empty(); }
    bool hasUserId() const { return !_userId.empty(); }

    void LoadInterstitial(const std::string& adUnit) { Load(AdFormat::Interstitial, adUnit); }
    bool IsInterstitialReady(const std::string& adUnit) const { return IsReady(AdFormat::Interstitial, adUnit); }
    void ShowInterstitial(const std::string& adUnit) { Show(AdFormat::Interstitial, adUnit); }
    void LoadRewardedAd(const std::string& adUnit) { Load(AdFormat::Rewarded, adUnit); }
    bool IsRewardedAdReady(const std::string& adUnit) const { return IsReady(AdFormat::Rewarded, adUnit); }
    void ShowRewardedAd(const std::string& adUnit) { Show(AdFormat::Rewarded, adUnit); }
    // The banner loads by itself once created and again every `bannerRefresh` while shown.
    void CreateBanner(const std::string& adUnit, std::string placement);
    void ShowBanner(const std::string& adUnit);
    void HideBanner(const std::string& adUnit);
    bool IsBannerShown() const { return _banner.created && _banner.shown; }
    void ShowMediationDebugger();
    int mediationDebuggerShown() const { return _debuggerShown; }

    eng::Event<const SdkConfiguration&> OnSdkInitializedEvent;
    AdFormatEvents interstitial, rewarded, banner;
    AdFormatEvents& Events(AdFormat format);

    // --- The ad on screen, as its panel sees it ---
    struct ShownAd {
        AdFormat format;
        std::string adUnit;
        AdInfo info;
        float elapsed = 0.0f;  // [Units: s] real time on screen
        float length = 0.0f;
        bool rewardEarned = false;
    };
    const ShownAd* current() const { return _shown ? &*_shown : nullptr; }
    // The player's close button: false when no full-screen ad is on screen. A rewarded ad closed
    // before its end pays nothing.
    bool CloseAd();
    // The player taps the ad.
    bool ClickAd();

    // Advances loads and the ad on screen by the frame's real time, then delivers the events.
    void Update() override;

private:
    enum class LoadState { None, Loading, Ready };
    struct Unit {
        LoadState state = LoadState::None;
        float timer = 0.0f;
        AdInfo ad;
    };
    struct Banner {
        std::string adUnit;
        std::string placement;
        bool created = false;
        bool shown = false;
        bool loading = false;
        float timer = 0.0f;
    };

    bool Online() const;
    void Load(AdFormat format, const std::string& adUnit);
    bool IsReady(AdFormat format, const std::string& adUnit) const;
    void Show(AdFormat format, const std::string& adUnit);
    AdInfo MakeAd(AdFormat format, const std::string& adUnit, const std::string& placement);
    void FinishLoad(AdFormat format, const std::string& adUnit, Unit& unit);
    void FinishBannerLoad();
    void Hide();
    double NextUnit();  // uniform in [0, 1)
    void Verbose(const std::string& text) const;
    void Post(std::function<void()> event) { _queue.push_back(std::move(event)); }
    void Deliver();

    LocalMediationSettings _settings;
    std::string _sdkKey;
    std::string _userId;
    bool _verbose = false;
    bool _wasOnline = true;
    bool _initializing = false;
    bool _initialized = false;
    float _initTimer = 0.0f;
    bool _hasUserConsent = false;
    bool _ageRestricted = false;
    uint64_t _rng = 0;
    uint64_t _creative = 0;
    int _debuggerShown = 0;
    std::map<std::string, Unit> _units[2];  // interstitial, rewarded
    Banner _banner;
    std::optional<ShownAd> _shown;
    std::vector<std::function<void()>> _queue;
};

}  // namespace menagerie
