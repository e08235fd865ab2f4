/*
 * Runs banner, interstitial and rewarded ads on top of a mediation system and reports their
 * revenue. Awake starts the SDK; its initialized event applies consent, connects the handlers of
 * each configured format and starts loading. A full-screen request claims _pending, and the
 * mediation's displayed, hidden or failed events then freeze and restore the game, release
 * _pending and run the caller's completion. Since _pending is shared, an interstitial and a
 * rewarded ad cannot be in progress together. Failed loads are retried with growing delays.
 */
#include "game/services/ads_manager.h"

#include <cmath>

#include <fmt/format.h>

#include "core/log.h"
#include "core/time.h"
#include "game/services/analytics.h"
#include "game/services/device_platform.h"
#include "game/services/gdpr_manager.h"
#include "game/services/local_ad_panel.h"
#include "game/services/ov_data_manager.h"
#include "game/services/ov_manager.h"
#include "game/services/rate_manager.h"
#include "game/services/services_ui.h"
#include "game/services/sound_manager.h"
#include "scene/scene.h"
#include "ui/image.h"
#include "ui/rect_transform.h"

namespace menagerie {

namespace {
// Null when there is no services root, so callers test the result before using it.
SoundManager* Sound() {
    OVManager* ov = OVBehaviour::ovManager();
    return ov ? ov->soundManager() : nullptr;
}
AnalyticsManager* Analytics() {
    OVManager* ov = OVBehaviour::ovManager();
    return ov ? ov->analyticsManager() : nullptr;
}
}  // namespace

// Builds two separate canvases, because the interstitial overlay and the banner backdrop need
// different sorting orders. Awake hides both right after.
void AdsManager::BuildDefaultLayout() {
    using namespace services_ui;
    eng::GameObject& overlayCanvas = Fill(gameObject(), "InterstitialCanvas");
    MakeCanvas(overlayCanvas, kInterstitialOverlayOrder);
    eng::GameObject& overlay = Fill(overlayCanvas, "iInterstitial");
    iInterstitial = &Panel(overlay, kShade);
    iLoader = &Panel(Node(overlay, "iLoader", {0, 0}, {96, 96}), kButtonColor);
    // The spinner takes no pointer input, so touches reach the shade panel behind it.
    iLoader->raycastTarget = false;

    eng::GameObject& bannerCanvas = Fill(gameObject(), "BannerBackdropCanvas");
    MakeCanvas(bannerCanvas, kBannerOrder);
    eng::GameObject& backdrop = Fill(bannerCanvas, "iBanner");
    auto* rt = backdrop.GetComponent<eng::RectTransform>();
    // Anchored across the full width of one edge: a sizeDelta of 0 in x keeps the parent's width,
    // and 96 is the fixed height.
    rt->anchorMin = {0.0f, 1.0f};
    rt->anchorMax = {1.0f, 1.0f};
    rt->pivot = {0.5f, 1.0f};
    rt->sizeDelta = {0.0f, 96.0f};
    iBanner = &Panel(backdrop, {0.08f, 0.08f, 0.1f, 1.0f});
}

void AdsManager::Awake() {
    BaseManager::Awake();
    // The overlay, its spinner and the banner backdrop, unless the scene brought its own.
    if (!iInterstitial || !iBanner) BuildDefaultLayout();
    iBanner->gameObject().SetActive(false);
    iInterstitial->gameObject().SetActive(false);

    const OVConfig& c = config();
    // With no unit configured at all, _mediation stays null and no format is enabled, so later
    // requests are refused. A single configured unit is enough to go on.
    if (c.AndroidInterstitial.empty() && c.AndroidRewarded.empty() && c.AndroidBanner.empty()) {
        OVConfig::LogWarning("[Ads] not init");
        return;
    }
    if (OVManager* ov = ovManager(); ov && ov->mmpManager()) ov->mmpManager()->Init();
    _mediation = &scene().GetSystem<LocalMediation>();
    _mediation->SetSettings(c.localMediation);
    _connections +=
        _mediation->OnSdkInitializedEvent.Connect([this](const SdkConfiguration& s) { OnSdkInitialized(s); });
    _mediation->SetSdkKey(c.mediationSdkKey);
    _mediation->SetUserId(c.deviceKey);
    _mediation->SetVerboseLogging((OVManager::activeLogs & OVManager::GUMediation) != 0);
    // Comes after the listener, settings, key and user id are in place, so an initialized event
    // raised during this very call is still handled with them set.
    _mediation->InitializeSdk();
    // The network's own screen: its ads and its banner.
    if (!scene().FindObjectOfType<LocalAdPanel>(true))
        scene().CreateObject("LocalAdPanel", &transform()).AddComponent<LocalAdPanel>();
}

void AdsManager::OnDestroy() {
    // A facade that goes away mid-ad must not leave the game frozen.
    TimeScaleOn();
    // The connected handlers capture this, so they must be gone before the object is.
    _connections.Clear();
    BaseManager::OnDestroy();
}

float AdsManager::Interval() const {
    // A negative override means "use the configured interval"; 0 is a real override and means no
    // wait.
    return delayInterstitialOverride >= 0.0f ? delayInterstitialOverride : config().InterstitialInterval;
}

// The readable name used in revenue data, as opposed to UnitId, which is what the mediation calls
// and event filters use.
const std::string& AdsManager::UnitName(AdFormat format) const {
    const OVConfig& c = config();
    switch (format) {
        case AdFormat::Interstitial: return c.InterstitialUnitName;
        case AdFormat::Rewarded: return c.RewardedUnitName;
        case AdFormat::Banner: return c.BannerUnitName;
    }
    return c.BannerUnitName;
}

void AdsManager::LogRequest(const std::string& text) const {
    OVConfig::Log(OVManager::GURequests, "[Tessera][Ads] " + text);
}

// --- Start-up ---

void AdsManager::OnSdkInitialized(const SdkConfiguration& configuration) {
    if (_sdkConfiguration) return;  // set up once
    _sdkConfiguration = configuration;
    // Decides what DisplayGDPR does later: open the consent popup, or just the privacy policy
    // page.
    if (configuration.consentDialogState == 1) _hasDataPrivacy = true;
    // Must precede SetupFormats, which starts loading ads: the mediation should know the consent
    // before the first request.
    ApplyConsent();
    SetupFormats();
    onFormatsReady.Invoke();
}

// Copies the stored choices to the mediation and to analytics. It runs at start-up and again when
// the consent popup closes, so a changed choice takes effect without a restart.
void AdsManager::ApplyConsent() {
    OVDataManager* data = ovData();
    if (_mediation) {
        _mediation->SetHasUserConsent(data ? data->GetGdprAds() : true);
        _mediation->SetIsAgeRestrictedUser(false);
    }
    if (AnalyticsManager* analytics = Analytics()) analytics->enabled = data ? data->GetGdprAnalytics() : true;
}

void AdsManager::SetupFormats() {
    _tooSmallRevenuesCB.clear();
    // Brings back the amounts ReportRevenue was still holding when they were last saved; done
    // before any revenue handler is connected, so that no new amount is overwritten.
    if (OVDataManager* data = ovData()) _tooSmallRevenuesCB = data->GetCobaltRevenue();
    const OVConfig& c = config();
    if (!c.AndroidBanner.empty()) SetupBanner();
    if (!c.AndroidInterstitial.empty()) SetupFullscreen(AdFormat::Interstitial);
    if (!c.AndroidRewarded.empty()) SetupFullscreen(AdFormat::Rewarded);
}

void AdsManager::SetupBanner() {
    const std::string unit = config().AndroidBanner;
    // Set before the HideBanner call below, which would otherwise only warn and return.
    _isEnableBanner = true;
    _mediation->CreateBanner(unit, BANNER_PLACEMENT);
    AdFormatEvents& ev = _mediation->banner;
    // The mediation raises one event per format for whatever unit it concerns, so each handler
    // first compares the unit id. The id is captured by copy because the handlers outlive this
    // function.
    auto mine = [unit](const std::string& u) { return u == unit; };
    _connections += ev.OnAdClickedEvent.Connect([mine](const std::string& u, const AdInfo&) {
        if (mine(u))
            if (AnalyticsManager* a = Analytics()) a->CountEvent("banner_click");
    });
    _connections += ev.OnAdLoadedEvent.Connect([mine](const std::string& u, const AdInfo&) {
        if (mine(u))
            if (AnalyticsManager* a = Analytics()) a->CountEvent("banner_show");
    });
    _connections += ev.OnAdRevenuePaidEvent.Connect([this, mine](const std::string& u, const AdInfo& ad) {
        if (mine(u)) RecordImpression(AdFormat::Banner, ad);
    });
    if (config().BannerDisplayOnInit) HideBanner(false);
    _connections += ev.OnAdRevenuePaidEvent.Connect([this, mine](const std::string& u, const AdInfo& ad) {
        if (mine(u)) ReportRevenue(AdFormat::Banner, ad);
    });
}

const std::string& AdsManager::UnitId(AdFormat format) const {
    const OVConfig& c = config();
    switch (format) {
        case AdFormat::Interstitial: return c.AndroidInterstitial;
        case AdFormat::Rewarded: return c.AndroidRewarded;
        case AdFormat::Banner: return c.AndroidBanner;
    }
    return c.AndroidBanner;
}

bool AdsManager::IsEnabled(AdFormat format) const {
    switch (format) {
        case AdFormat::Interstitial: return _isEnableInterstitial;
        case AdFormat::Rewarded: return _isEnableRewarded;
        case AdFormat::Banner: return _isEnableBanner;
    }
    return false;
}

// Interstitials and rewarded ads raise the same events and differ only in what they do with them.
void AdsManager::SetupFullscreen(AdFormat format) {
    // Connects one format's events and then asks for its first ad. The handlers capture inter or
    // format to pick their branch, so a new step common to both kinds belongs here, once.
    const bool inter = format == AdFormat::Interstitial;
    const std::string unit = UnitId(format);
    if (inter) {
        _isEnableInterstitial = true;
        // The countdown starts full, so the first unforced interstitial also waits a whole
        // interval.
        _delayInterstitial = Interval();
    } else {
        _isEnableRewarded = true;
    }
    AdFormatEvents& ev = _mediation->Events(format);
    auto mine = [unit](const std::string& u) { return u == unit; };
    _connections += ev.OnAdLoadedEvent.Connect([this, mine, format](const std::string& u, const AdInfo&) {
        // A successful load ends the back-off, so the next failure starts again from the shortest
        // delay.
        if (mine(u)) RetryDelay(format) = kFirstRetryDelay;
    });
    _connections += ev.OnAdLoadFailedEvent.Connect([this, mine, format](const std::string& u, const ErrorInfo&) {
        if (mine(u)) ScheduleRetry(format);
    });
    _connections +=
        ev.OnAdDisplayFailedEvent.Connect([this, mine, inter](const std::string& u, const ErrorInfo&, const AdInfo&) {
            if (!mine(u)) return;
            if (inter)
                OnInterstitialDisplayFailed();
            else
                OnRewardedDisplayFailed();
        });
    _connections += ev.OnAdHiddenEvent.Connect([this, mine, inter](const std::string& u, const AdInfo&) {
        if (!mine(u)) return;
        if (inter)
            OnInterstitialHidden();
        else
            OnRewardedHidden();
    });
    _connections += ev.OnAdDisplayedEvent.Connect([this, mine, inter](const std::string& u, const AdInfo&) {
        if (!mine(u)) return;
        if (inter)
            OnInterstitialDisplayed();
        else
            OnRewardedDisplayed();
    });
    // Interstitials carry no reward, so this event is connected for rewarded ads alone.
    if (!inter)
        _connections += ev.OnAdReceivedRewardEvent.Connect([this, mine](const std::string& u, const AdInfo&) {
            if (mine(u)) OnRewardReceived();
        });
    _connections += ev.OnAdClickedEvent.Connect([mine, inter](const std::string& u, const AdInfo&) {
        if (mine(u))
            if (AnalyticsManager* a = Analytics()) a->CountEvent(inter ? "interstitial_click" : "rewarded_click");
    });
    _connections += ev.OnAdRevenuePaidEvent.Connect([this, mine, format](const std::string& u, const AdInfo& ad) {
        if (!mine(u)) return;
        RecordImpression(format, ad);
        ReportRevenue(format, ad);
    });
    // Last, so that even a result delivered during the call finds its handlers; the enabled flag
    // set above is needed too, as Load ignores a disabled format.
    Load(format);
}

void AdsManager::Load(AdFormat format) {
    // Also lets OnBackOnline and the retry callbacks call this for a format that was never set up.
    // A banner passes through without effect, since it is created by SetupBanner instead.
    if (!_mediation || !IsEnabled(format)) return;
    if (format == AdFormat::Interstitial)
        _mediation->LoadInterstitial(UnitId(format));
    else if (format == AdFormat::Rewarded)
        _mediation->LoadRewardedAd(UnitId(format));
}

float& AdsManager::RetryDelay(AdFormat format) { return _retryDelay[static_cast<size_t>(format)]; }

float AdsManager::retryDelay(AdFormat format) const { return _retryDelay[static_cast<size_t>(format)]; }

void AdsManager::ScheduleRetry(AdFormat format) {
    // A unit that never fills is retried for as long as the game runs, less and less often.
    float& next = RetryDelay(format);
    // Takes the current delay before doubling it. With a first delay d, successive failures wait
    // d, 2d, 4d and so on up to kMaxRetryDelay.
    const float delay = next;
    next = std::min(next * 2.0f, kMaxRetryDelay);
    LogRequest(fmt::format("{} load failed; next try in {} s", AdFormatName(format), delay));
    InvokeCallback(delay, [this, format] { Load(format); });
}

void AdsManager::OnBackOnline() {
    // The retries may be a minute apart by now; the player should not wait for them.
    for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded}) {
        RetryDelay(format) = kFirstRetryDelay;
        Load(format);
    }
}

// --- Every frame ---

void AdsManager::Update() {
    if (eng::Image* loader = iLoader.get()) loader->transform().Rotate({0.0f, 0.0f, -270.0f * eng::Time::deltaTime});
    // Unscaled time, so the interval keeps running while the game is paused or slowed. The
    // countdown may stop slightly below 0, which is why IsInterstitial tests for <= 0.
    if (_delayInterstitial > 0.0f) _delayInterstitial -= eng::Time::unscaledDeltaTime;
    if (_mediation) {
        const bool online = scene().GetSystem<DevicePlatform>().internetReachable();
        // Reacts to the change from offline to online, not to being online; otherwise loads would
        // be requested every frame.
        if (online && !_online) OnBackOnline();
        _online = online;
    }
}

// --- Interstitials ---

bool AdsManager::IsInterstitial(bool force) const {
    if (!_canDisplayInterstitial) return false;
    if (!_isEnableInterstitial) return false;
    // force skips the interval and nothing else: the ad must still be enabled, allowed, loaded and
    // clear of the rating popup.
    if (!(_delayInterstitial <= 0.0f || force)) return false;
    if (OVManager* ov = ovManager(); ov && ov->rateManager() && ov->rateManager()->IsShow()) return false;
    return _mediation && _mediation->IsInterstitialReady(config().AndroidInterstitial);
}

bool AdsManager::ShowInterstitial(std::function<void()> action, float delai, bool force) {
    // Another request still owns the screen: answering true would drop its completion.
    const bool busy = _pending != Pending::None;
    if (busy || !IsInterstitial(force)) {
        // Any refusal switches display back on, so clearing _canDisplayInterstitial suppresses
        // just the next request.
        _canDisplayInterstitial = true;
        LogRequest(busy ? "interstitial refused: another ad is in progress" : "interstitial refused");
        if (action) action();
        return false;
    }
    // A negative delay shows the ad at once without the overlay, 0 shows both at once, and 2 keeps
    // the overlay up for two seconds before the ad.
    iInterstitial->gameObject().SetActive(delai >= 0.0f);
    if (SoundManager* s = Sound()) s->PauseMusic();
    // The action and _pending are stored before the ad is shown, because the handlers ignore
    // events while _pending does not match and a failure may be reported during the call.
    aInterstitial = std::move(action);
    _pending = Pending::Interstitial;
    LogRequest("interstitial accepted");
    if (delai <= 0.0f)
        ShowInterstitialNow();
    else  // real time: the game may be frozen or slowed, and the overlay is up meanwhile
        InvokeCallback(
            delai, [this] { ShowInterstitialNow(); }, true);
    return true;
}

void AdsManager::ShowInterstitialNow() {
    // A delayed call can arrive after the request has ended or while its ad is already on screen;
    // it must do nothing then.
    if (_pending != Pending::Interstitial || interstitialVisible) return;
    // An ad that went away during the delay fails to show, which closes the request.
    if (_mediation)
        _mediation->ShowInterstitial(config().AndroidInterstitial);
    else
        OnInterstitialDisplayFailed();
}

void AdsManager::OnInterstitialDisplayed() {
    // A repeated displayed event would otherwise be counted twice in the statistics.
    if (_pending != Pending::Interstitial || interstitialVisible) return;
    interstitialVisible = true;
    TimeScaleOff();
    if (AnalyticsManager* a = Analytics()) a->CountEvent("interstitial_show");
    if (OVDataManager* data = ovData()) data->IncrementInterstitialsNb();
}

void AdsManager::OnInterstitialHidden() {
    if (_pending != Pending::Interstitial) return;  // not ours: nothing was shown
    interstitialVisible = false;
    TimeScaleOn();
    Load(AdFormat::Interstitial);
    if (SoundManager* s = Sound()) s->UnPauseMusic();
    iInterstitial->gameObject().SetActive(false);
    // Released before the completion runs, or an ad requested from inside it would be refused as
    // busy.
    _pending = Pending::None;
    // The interval restarts before the completion, which may ask for the next ad.
    _delayInterstitial = Interval();
    RunInterstitialCompletion();
}

void AdsManager::OnInterstitialDisplayFailed() {
    if (_pending != Pending::Interstitial) return;
    // The close of an ad that never showed: the caller still gets its completion.
    interstitialVisible = false;
    // Does nothing if the ad failed before it was displayed, as time was not frozen yet.
    TimeScaleOn();
    if (SoundManager* s = Sound()) s->UnPauseMusic();
    iInterstitial->gameObject().SetActive(false);
    _pending = Pending::None;
    // Unlike a normal close, a failure does not restart the interval, so the player's next request
    // need not wait for an ad that was not seen.
    Load(AdFormat::Interstitial);
    RunInterstitialCompletion();
}

void AdsManager::RunInterstitialCompletion() {
    // Moved to a local first: the action may request another interstitial, which stores a new
    // aInterstitial that must not be cleared afterwards. The explicit null is needed because a
    // moved-from std::function has an unspecified state.
    std::function<void()> action = std::move(aInterstitial);
    aInterstitial = nullptr;
    if (action) action();
}

// --- Rewarded ads ---

bool AdsManager::IsRewardBasedVideo() const {
    return _isEnableRewarded && _mediation && _mediation->IsRewardedAdReady(config().AndroidRewarded);
}

bool AdsManager::ShowRewarded(std::function<void(bool)> action) {
    // Rewarded ads are asked for without an interval or overlay. A refusal answers false straight
    // away, so the caller's action gets exactly one result on this path.
    if (_pending != Pending::None || !IsRewardBasedVideo()) {
        LogRequest(_pending != Pending::None ? "rewarded refused: another ad is in progress" : "rewarded refused");
        if (action) action(false);
        return false;
    }
    aRewarded = std::move(action);
    if (SoundManager* s = Sound()) s->PauseMusic();
    // Cleared before showing, so a reward can come only from this ad's own event.
    _finishRewarded = false;
    _pending = Pending::Rewarded;
    LogRequest("rewarded accepted");
    _mediation->ShowRewardedAd(config().AndroidRewarded);
    return true;
}

void AdsManager::OnRewardedDisplayed() {
    // Ignores events with no rewarded request open and repeats for the ad already on screen, so
    // time is frozen and the view counted once.
    if (_pending != Pending::Rewarded || rewardedVisible) return;
    rewardedVisible = true;
    TimeScaleOff();
    if (AnalyticsManager* a = Analytics()) a->CountEvent("rewarded_show");
    if (OVDataManager* data = ovData()) data->IncrementRewardedsNb();
}

void AdsManager::OnRewardReceived() {
    // A reward that arrives after the ad closed belongs to nobody.
    if (_pending == Pending::Rewarded && rewardedVisible) _finishRewarded = true;
}

void AdsManager::OnRewardedHidden() {
    if (_pending != Pending::Rewarded) return;
    rewardedVisible = false;
    TimeScaleOn();
    Load(AdFormat::Rewarded);
    if (SoundManager* s = Sound()) s->UnPauseMusic();
    _pending = Pending::None;
    // Success means a reward event came between displayed and hidden; closing early yields false.
    // The flag is copied and reset before the completion, which may start another rewarded ad.
    const bool success = _finishRewarded;
    _finishRewarded = false;
    RunRewardedCompletion(success);
}

void AdsManager::OnRewardedDisplayFailed() {
    if (_pending != Pending::Rewarded) return;
    rewardedVisible = false;
    TimeScaleOn();
    if (SoundManager* s = Sound()) s->UnPauseMusic();
    _pending = Pending::None;
    _finishRewarded = false;
    Load(AdFormat::Rewarded);
    // A failure never pays out, whatever _finishRewarded held.
    RunRewardedCompletion(false);
}

void AdsManager::RunRewardedCompletion(bool success) {
    // Emptied before the call for the same reason as the interstitial action: it may start a new
    // request that fills aRewarded again.
    std::function<void(bool)> action = std::move(aRewarded);
    aRewarded = nullptr;
    if (action) action(success);
}

// --- Freezing ---

void AdsManager::TimeScaleOff() {
    // Without this guard a second call would save the frozen scale of 0 as the one to restore. A
    // game running at 0.5 is saved as 0.5, set to 0, and put back to 0.5 by TimeScaleOn.
    if (_frozen) return;
    _onDisplayTimeScale = eng::Time::timeScale;
    eng::Time::timeScale = 0.0f;
    _frozen = true;
}

void AdsManager::TimeScaleOn() {
    // Makes the call harmless when nothing is frozen, so OnDestroy and the failure handlers can
    // make it unconditionally and not overwrite the current scale with an old one.
    if (!_frozen) return;
    eng::Time::timeScale = _onDisplayTimeScale;
    _frozen = false;
}

// --- Banner ---

void AdsManager::HideBanner(bool hide) {
    if (!_isEnableBanner) {
        OVConfig::LogWarning("[Ads] not init");
        return;
    }
    _bannerHide = hide;
    if (hide)
        _mediation->HideBanner(config().AndroidBanner);
    else
        _mediation->ShowBanner(config().AndroidBanner);
    // The backdrop follows the request itself, not the arrival of a banner, so it can be visible
    // before an ad has loaded.
    iBanner->gameObject().SetActive(!hide);
}

// --- Consent ---

void AdsManager::DisplayGDPR() {
    if (!_hasDataPrivacy) {
        scene().GetSystem<DevicePlatform>().OpenURL(config().privacyPolicyUrl);
        return;
    }
    // Remembered so that closing the popup restores the banner only if it was visible before; one
    // hidden by the game stays hidden.
    const bool hidBanner = IsBannerVisible();
    if (hidBanner) HideBanner(true);
    OVManager* ov = ovManager();
    GdprManager* gdpr = ov ? ov->gdprManager() : nullptr;
    if (!gdpr) {
        eng::Log::Warning("AdsManager : no consent popup on the services root");
        if (hidBanner) HideBanner(false);
        return;
    }
    gdpr->Show([this, hidBanner] {
        // Runs when the popup reports back, so the mediation and analytics get the new choice
        // before the banner returns.
        ApplyConsent();
        if (hidBanner) {
            HideBanner(true);
            HideBanner(false);
        }
    });
}

// --- Revenue ---

void AdsManager::RecordImpression(AdFormat format, const AdInfo& ad) {
    // Adds one entry to the session's list for this format. It is separate from ReportRevenue,
    // which may hold small amounts back: here each impression is kept individually, whatever its
    // value.
    AnalyticsManager* analytics = Analytics();
    if (!analytics) return;
    AnalyticsManager::AdData data;
    data.revenue = static_cast<float>(ad.revenue);
    data.country_code = _sdkConfiguration ? _sdkConfiguration->countryCode : "";
    data.network_name = ad.networkName;
    data.ad_unit_id = UnitName(format);
    data.network_placement = ad.networkPlacement;
    data.placement = ad.placement;
    data.creative_id = ad.creativeIdentifier;
    AnalyticsManager::SessionRecord& s = analytics->session();
    (format == AdFormat::Interstitial ? s.ads_interstitial
     : format == AdFormat::Rewarded   ? s.ads_rewarded
                                      : s.ads_banner)
        .push_back(std::move(data));
}

void AdsManager::ReportRevenue(AdFormat format, const AdInfo& ad) {
    const std::string adFormat = ad.adFormat.empty() ? AdFormatName(format) : ad.adFormat;
    // One NaN or infinite amount would spoil the running total for its key, and a negative one
    // would eat into it, so such values are dropped before the sum.
    if (!std::isfinite(ad.revenue) || ad.revenue < 0.0) {
        eng::Log::Warningf("AdsManager : a {} impression from {} paid {}; it is left out of the revenue report",
                           adFormat, ad.networkName, ad.revenue);
        return;
    }
    const std::string country = _sdkConfiguration ? _sdkConfiguration->countryCode : "";
    // Small amounts are pooled per format, network and country, so impressions from different
    // sources are not mixed in one reported value.
    const std::string key = adFormat + ad.networkName + country;
    double value = ad.revenue;
    if (auto it = _tooSmallRevenuesCB.find(key); it != _tooSmallRevenuesCB.end()) value += it->second;
    // Amounts under 0.0001 are carried until their sum reaches it. Three impressions of 0.00004
    // give 0.00004, then 0.00008, both stored; the third makes 0.00012, which is sent as one event
    // and clears the entry.
    if (value >= 0.0001) {
        _tooSmallRevenuesCB.erase(key);
        if (AnalyticsManager* analytics = Analytics())
            analytics->LogEvent("ad_impression", {{"ad_platform", config().adPlatform},
                                                  {"ad_source", ad.networkName},
                                                  {"ad_unit_name", UnitName(format)},
                                                  {"ad_format", adFormat},
                                                  {"value", value},
                                                  {"currency", "USD"}});
    } else {
        _tooSmallRevenuesCB[key] = value;
    }
    // Handed over after each accepted impression, whether sent or held, so that SetupFormats can
    // pick up the remaining sums and an amount already reported is not carried again.
    if (OVDataManager* data = ovData()) data->SetCobaltRevenue(_tooSmallRevenuesCB);
}

}  // namespace menagerie
