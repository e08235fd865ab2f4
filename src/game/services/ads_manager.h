// The one facade through which the game shows ads: interstitials behind the first-opportunity,
// interval and readiness rules, rewarded ads that pay only when watched to their end, and the
// bottom banner. While a full-screen ad is on screen the game is frozen (time scale 0) and the
// music paused; the caller's completion runs once the ad is gone. It also applies the player's
// advertising consent and reports impressions and revenue.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/event.h"
#include "game/services/base_manager.h"
#include "game/services/local_mediation.h"
#include "scene/object.h"

namespace eng {
class Image;
}

namespace menagerie {

class AdsManager : public BaseManager {
public:
    static constexpr const char* BANNER_PLACEMENT = "MY_BANNER_PLACEMENT";
    // Load retries after a failure: 2 s of game time, doubling up to this.
    static constexpr float kFirstRetryDelay = 2.0f;
    static constexpr float kMaxRetryDelay = 64.0f;

    eng::Ref<eng::Image> iInterstitial;  // overlay between a delayed request and its ad
    eng::Ref<eng::Image> iLoader;        // spinner inside the overlay
    eng::Ref<eng::Image> iBanner;        // backdrop behind the banner while it is meant to show

    bool rewardedVisible = false;
    bool interstitialVisible = false;
    std::function<void(bool)> aRewarded;
    std::function<void()> aInterstitial;
    float delayInterstitialOverride = -1.0f;  // [Units: s] 0 or more replaces the configured interval

    // --- For game code ---
    // True: an interstitial will show and `action` runs after it closes. False: nothing shows and
    // `action` has already run. `delai` < 0: no overlay, show now; 0: overlay, show now; > 0:
    // overlay, show after that many seconds of real time (a stopped game must not hold the
    // overlay up for ever); an ad gone by then closes the request. `force` skips the interval only.
    bool ShowInterstitial(std::function<void()> action, float delai = -1.0f, bool force = false);
    // True: a rewarded ad shows; `action(true)` runs after it closes if it was watched to its
    // end, `action(false)` otherwise. False: `action(false)` has already run.
    bool ShowRewarded(std::function<void(bool)> action);
    bool IsRewardBasedVideo() const;
    bool IsInterstitial(bool force) const;
    bool IsInterstitialOrRewardedVisible() const { return rewardedVisible || interstitialVisible; }
    void HideBanner(bool hide);
    bool IsBannerVisible() const { return _isEnableBanner && !_bannerHide; }
    void DisplayGDPR();
    void TimeScaleOff();
    void TimeScaleOn();
    std::string GetAppTrackingStatus() const { return ""; }
    float delayInterstitial() const { return _delayInterstitial; }

    // State readers (tests, the snapshot, the settings panel).
    bool isEnableInterstitial() const { return _isEnableInterstitial; }
    bool isEnableRewarded() const { return _isEnableRewarded; }
    bool isEnableBanner() const { return _isEnableBanner; }
    bool hasDataPrivacy() const { return _hasDataPrivacy; }
    bool canDisplayInterstitial() const { return _canDisplayInterstitial; }
    bool frozen() const { return _frozen; }
    const std::map<std::string, double>& pendingRevenues() const { return _tooSmallRevenuesCB; }
    const std::optional<SdkConfiguration>& sdkConfiguration() const { return _sdkConfiguration; }
    float retryDelay(AdFormat format) const;
    // Raised when the SDK reports initialised and the formats are set up.
    eng::Event<> onFormatsReady;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    LocalMediation* mediation() const { return _mediation; }

private:
    enum class Pending { None, Interstitial, Rewarded };

    void BuildDefaultLayout();
    float Interval() const;
    void OnSdkInitialized(const SdkConfiguration& configuration);
    void ApplyConsent();
    void SetupFormats();
    void SetupBanner();
    void SetupFullscreen(AdFormat format);
    void ShowInterstitialNow();
    void Load(AdFormat format);
    float& RetryDelay(AdFormat format);
    void ScheduleRetry(AdFormat format);
    void OnBackOnline();

    void OnInterstitialDisplayed();
    void OnInterstitialHidden();
    void OnInterstitialDisplayFailed();
    void OnRewardedDisplayed();
    void OnRewardedHidden();
    void OnRewardedDisplayFailed();
    void OnRewardReceived();
    void EndFullscreen();
    void RunInterstitialCompletion();
    void RunRewardedCompletion(bool success);

    void RecordImpression(AdFormat format, const AdInfo& ad);
    void ReportRevenue(AdFormat format, const AdInfo& ad);
    const std::string& UnitName(AdFormat format) const;
    const std::string& UnitId(AdFormat format) const;
    bool IsEnabled(AdFormat format) const;
    void LogRequest(const std::string& text) const;

    bool _finishRewarded = false;
    float _delayInterstitial = 0.0f;
    bool _isEnableRewarded = false;
    bool _isEnableInterstitial = false;
    bool _isEnableBanner = false;
    bool _bannerHide = true;
    bool _hasDataPrivacy = false;
    bool _canDisplayInterstitial = false;
    std::optional<SdkConfiguration> _sdkConfiguration;
    float _onDisplayTimeScale = 0.0f;
    std::map<std::string, double> _tooSmallRevenuesCB;

    // A full-screen ad froze the game; the saved scale is restored only by the matching thaw.
    bool _frozen = false;
    // The format a request is in progress for, from an accepted request until its ad is gone.
    Pending _pending = Pending::None;
    float _retryDelay[3] = {kFirstRetryDelay, kFirstRetryDelay, kFirstRetryDelay};  // by AdFormat
    bool _online = true;
    LocalMediation* _mediation = nullptr;
    eng::ConnectionBag _connections;
};

}  // namespace menagerie
