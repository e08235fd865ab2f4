/*
 * Simulates an ad network with countdown timers and a seeded random generator. A load marks its
 * unit as loading, Update runs the timer down, and FinishLoad draws whether it fills; Show then
 * uses up the ready ad and makes it the one on screen until Hide clears it. Outcomes are posted to
 * one queue and reach listeners in Deliver, so Load and Show never call a listener directly.
 * Full-screen loads are refused until InitializeSdk has run its timer out. The banner has its own
 * load and refresh cycle, apart from the units.
 */
#include "game/services/local_mediation.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/log.h"
#include "core/time.h"
#include "game/services/device_platform.h"

namespace menagerie {

namespace {
// Error codes in the style of mediation SDKs.
constexpr int kNoFill = 204;
constexpr int kNotInitialised = -5601;
constexpr int kNotReady = -24;
constexpr int kAnotherAdOnScreen = -23;
constexpr int kDisplayFailed = -4205;
constexpr int kNoNetwork = -1009;

// Non-finite input is caught first because a NaN fails every comparison and would pass through the
// clamp; here it becomes 0.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
float NonNegative(float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; }
// Zero counts as invalid too: a length of 0 or -3 gives the fallback.
float Positive(float v, float fallback) { return std::isfinite(v) && v > 0.0f ? v : fallback; }
double NonNegative(double v) { return std::isfinite(v) ? std::max(v, 0.0) : 0.0; }
}  // namespace

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return "INTER";
        case AdFormat::Rewarded: return "REWARDED";
        case AdFormat::Banner: return "BANNER";
    }
    return "?";
}

// The posted events keep the returned reference until they are delivered, so it must refer to a
// member of this object and not to a copy.
AdFormatEvents& LocalMediation::Events(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return interstitial;
        case AdFormat::Rewarded: return rewarded;
        case AdFormat::Banner: return banner;
    }
    return banner;
}

// Stores a cleaned copy and reseeds the generator, so a later call restarts the random sequence.
// Timers already running keep the values they started with.
void LocalMediation::SetSettings(const LocalMediationSettings& s) {
    _settings = s;
    _settings.initTime = NonNegative(s.initTime);
    _settings.fillRate = Clamp01(s.fillRate);
    _settings.loadTime = NonNegative(s.loadTime);
    _settings.displayFailRate = Clamp01(s.displayFailRate);
    _settings.interstitialLength = Positive(s.interstitialLength, 5.0f);
    _settings.rewardedLength = Positive(s.rewardedLength, 15.0f);
    _settings.bannerRefresh = Positive(s.bannerRefresh, 30.0f);
    _settings.interstitialRevenue = NonNegative(s.interstitialRevenue);
    _settings.rewardedRevenue = NonNegative(s.rewardedRevenue);
    _settings.bannerRevenue = NonNegative(s.bannerRevenue);
    // MakeAd takes size() - 1 as its highest index, so the list must not be empty.
    if (_settings.networks.empty()) _settings.networks = {"LocalNetwork"};
    // splitmix64 of the seed, so nearby seeds give unrelated sequences and 0 is usable.
    uint64_t z = s.seed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    // Setting the lowest bit keeps the state non-zero: xorshift would stay at zero forever, and
    // zero also marks a generator that has not been seeded.
    _rng = (z ^ (z >> 31)) | 1u;
}

// Each call moves the shared sequence on by one, so adding, removing or reordering a draw changes
// the later outcomes of a seeded run.
double LocalMediation::NextUnit() {
    if (_rng == 0) SetSettings(_settings);
    // xorshift64*
    _rng ^= _rng >> 12;
    _rng ^= _rng << 25;
    _rng ^= _rng >> 27;
    const uint64_t r = _rng * 0x2545F4914F6CDD1Dull;
    // Keeps the top 53 bits, which a double holds exactly, and divides by 2^53, so the result can
    // be 0 but never reaches 1.
    return static_cast<double>(r >> 11) * (1.0 / 9007199254740992.0);
}

void LocalMediation::Verbose(const std::string& text) const {
    // Never the key, the user id or an ad unit: only formats and outcomes.
    if (_verbose) eng::Log::Info("[Tessera][Mediation] " + text);
}

// Only starts the timer; Update completes the initialisation. Repeated calls do nothing, and the
// generator is seeded here if no settings were given.
void LocalMediation::InitializeSdk() {
    if (_initialized || _initializing) return;
    if (_rng == 0) SetSettings(_settings);
    _initializing = true;
    _initTimer = _settings.initTime;
    Verbose("initialising");
}

// A scene without a DevicePlatform counts as online.
bool LocalMediation::Online() const {
    const DevicePlatform* device = scene().FindSystem<DevicePlatform>();
    return !device || device->internetReachable();
}

// A refused load is reported through the queue, never from inside this call. A repeated load of a
// unit that is loading or ready raises no event of its own.
void LocalMediation::Load(AdFormat format, const std::string& adUnit) {
    AdFormatEvents& ev = Events(format);
    if (!_initialized) {
        Post([&ev, adUnit] { ev.OnAdLoadFailedEvent.Invoke(adUnit, {kNotInitialised, "the SDK is not initialised"}); });
        return;
    }
    if (!Online()) {
        Verbose(fmt::format("{} load failed: no network", AdFormatName(format)));
        Post([&ev, adUnit] { ev.OnAdLoadFailedEvent.Invoke(adUnit, {kNoNetwork, "No network"}); });
        return;
    }
    // There are only two maps, indexed by the enum values 0 and 1, so Banner must not be passed
    // here. The unit's entry is created on its first load.
    Unit& unit = _units[static_cast<int>(format)][adUnit];
    if (unit.state != LoadState::None) return;  // already loading or ready
    unit.state = LoadState::Loading;
    unit.timer = _settings.loadTime;
    Verbose(fmt::format("{} load started", AdFormatName(format)));
}

bool LocalMediation::IsReady(AdFormat format, const std::string& adUnit) const {
    // A loaded ad cannot be served without the network; it is ready again once that is back.
    if (!Online()) return false;
    const auto& units = _units[static_cast<int>(format)];
    auto it = units.find(adUnit);
    return it != units.end() && it->second.state == LoadState::Ready;
}

AdInfo LocalMediation::MakeAd(AdFormat format, const std::string& adUnit, const std::string& placement) {
    AdInfo ad;
    ad.adUnitIdentifier = adUnit;
    ad.adFormat = AdFormatName(format);
    const auto& networks = _settings.networks;
    // With two networks a draw of 0.4 gives index 0 and 0.7 gives index 1; the min keeps the index
    // in range even if the product rounds up.
    ad.networkName = networks[std::min(networks.size() - 1, static_cast<size_t>(NextUnit() * networks.size()))];
    ad.networkPlacement = fmt::format("{}-{}", ad.networkName, ad.adFormat);
    ad.placement = placement;
    ad.creativeIdentifier = fmt::format("creative-{}", ++_creative);
    const double mean = format == AdFormat::Interstitial ? _settings.interstitialRevenue
                        : format == AdFormat::Rewarded   ? _settings.rewardedRevenue
                                                         : _settings.bannerRevenue;
    // Spreads the revenue evenly from half to one and a half times the mean: with a mean of 0.004,
    // a draw of 0.25 gives 0.003.
    ad.revenue = mean * (0.5 + NextUnit());
    return ad;
}

// Runs when a unit's load timer expires, and checks the network again because it may have dropped
// meanwhile. Every path leaves the Loading state; after a failure the unit is back at None, and a
// new attempt needs another Load.
void LocalMediation::FinishLoad(AdFormat format, const std::string& adUnit, Unit& unit) {
    AdFormatEvents& ev = Events(format);
    if (!Online()) {
        unit.state = LoadState::None;
        Verbose(fmt::format("{} load failed: no network", AdFormatName(format)));
        Post([&ev, adUnit] { ev.OnAdLoadFailedEvent.Invoke(adUnit, {kNoNetwork, "No network"}); });
        return;
    }
    // The draw is below 1, so a fill rate of 1 always succeeds and a rate of 0 never does.
    if (NextUnit() < _settings.fillRate) {
        unit.state = LoadState::Ready;
        unit.ad = MakeAd(format, adUnit, "");
        Verbose(fmt::format("{} loaded from {}", AdFormatName(format), unit.ad.networkName));
        Post([&ev, adUnit, ad = unit.ad] { ev.OnAdLoadedEvent.Invoke(adUnit, ad); });
    } else {
        unit.state = LoadState::None;
        Verbose(fmt::format("{} load failed: no fill", AdFormatName(format)));
        Post([&ev, adUnit] { ev.OnAdLoadFailedEvent.Invoke(adUnit, {kNoFill, "No fill"}); });
    }
}

void LocalMediation::Show(AdFormat format, const std::string& adUnit) {
    AdFormatEvents& ev = Events(format);
    AdInfo none;
    none.adUnitIdentifier = adUnit;
    none.adFormat = AdFormatName(format);
    auto fail = [&](int code, const char* why) {
        Verbose(fmt::format("{} display failed: {}", AdFormatName(format), why));
        // The reason is captured as a bare pointer, which holds until delivery because every
        // caller passes a string literal.
        Post([&ev, adUnit, none, code, why] { ev.OnAdDisplayFailedEvent.Invoke(adUnit, {code, why}, none); });
    };
    if (_shown) return fail(kAnotherAdOnScreen, "another ad is on screen");
    if (!Online()) return fail(kNoNetwork, "no network");
    auto& units = _units[static_cast<int>(format)];
    auto it = units.find(adUnit);
    if (it == units.end() || it->second.state != LoadState::Ready) return fail(kNotReady, "the ad is not ready");
    const AdInfo ad = it->second.ad;
    // The ad is spent before the failure draw, so one that fails to display also needs a new Load.
    // The refusals above leave a ready ad untouched.
    it->second.state = LoadState::None;  // an ad shows once
    if (NextUnit() < _settings.displayFailRate) return fail(kDisplayFailed, "the ad could not be displayed");
    const float length = format == AdFormat::Rewarded ? _settings.rewardedLength : _settings.interstitialLength;
    _shown = ShownAd{format, adUnit, ad, 0.0f, length, false};
    Verbose(fmt::format("{} displayed", AdFormatName(format)));
    Post([&ev, adUnit, ad] { ev.OnAdDisplayedEvent.Invoke(adUnit, ad); });
    // Revenue follows the display event and does not depend on how long the ad is watched.
    Post([&ev, adUnit, ad] { ev.OnAdRevenuePaidEvent.Invoke(adUnit, ad); });
}

void LocalMediation::Hide() {
    if (!_shown) return;
    // Copied before the reset, since the event still needs the ad. Clearing first lets a listener
    // of the hidden event show another ad.
    const ShownAd ad = *_shown;
    _shown.reset();
    AdFormatEvents& ev = Events(ad.format);
    Verbose(fmt::format("{} hidden", AdFormatName(ad.format)));
    Post([&ev, ad] { ev.OnAdHiddenEvent.Invoke(ad.adUnit, ad.info); });
}

bool LocalMediation::CloseAd() {
    if (!_shown) return false;
    Hide();
    // Flushes the whole queue, so other events still waiting are delivered now as well.
    Deliver();
    return true;
}

// A click leaves the ad on screen and its timer running.
bool LocalMediation::ClickAd() {
    if (!_shown) return false;
    AdFormatEvents& ev = Events(_shown->format);
    Post([&ev, unit = _shown->adUnit, ad = _shown->info] { ev.OnAdClickedEvent.Invoke(unit, ad); });
    Deliver();
    return true;
}

// Only the first banner is accepted, and it starts loading while still hidden. Later calls are
// ignored, even for another ad unit.
void LocalMediation::CreateBanner(const std::string& adUnit, std::string placement) {
    if (_banner.created) return;
    _banner.adUnit = adUnit;
    _banner.placement = std::move(placement);
    _banner.created = true;
    _banner.loading = true;
    _banner.timer = _settings.loadTime;
}

void LocalMediation::ShowBanner(const std::string& adUnit) {
    if (_banner.created && _banner.adUnit == adUnit) _banner.shown = true;
}

void LocalMediation::HideBanner(const std::string& adUnit) {
    if (_banner.created && _banner.adUnit == adUnit) _banner.shown = false;
}

void LocalMediation::FinishBannerLoad() {
    _banner.loading = false;
    // The refresh time is set whatever the outcome, so a failed banner load is tried again after
    // that wait if the banner is shown.
    _banner.timer = _settings.bannerRefresh;
    const std::string unit = _banner.adUnit;
    if (!Online()) {
        Post([this, unit] { banner.OnAdLoadFailedEvent.Invoke(unit, {kNoNetwork, "No network"}); });
    } else if (NextUnit() < _settings.fillRate) {
        const AdInfo ad = MakeAd(AdFormat::Banner, unit, _banner.placement);
        Post([this, unit, ad] { banner.OnAdLoadedEvent.Invoke(unit, ad); });
        // A banner impression pays only if the banner is shown at the moment its load completes.
        if (_banner.shown) Post([this, unit, ad] { banner.OnAdRevenuePaidEvent.Invoke(unit, ad); });
    } else {
        Post([this, unit] { banner.OnAdLoadFailedEvent.Invoke(unit, {kNoFill, "No fill"}); });
    }
}

void LocalMediation::ShowMediationDebugger() {
    ++_debuggerShown;
    eng::Log::Info("[Tessera][Mediation] diagnostic screen opened");
}

void LocalMediation::Update() {
    // Guards against a negative frame time, which would run the timers backwards.
    const float dt = std::max(0.0f, eng::Time::unscaledDeltaTime);
    // Back online, a banner that failed for want of network loads again at once.
    const bool online = Online();
    if (online && !_wasOnline && _banner.created && !_banner.loading) {
        _banner.loading = true;
        _banner.timer = _settings.loadTime;
    }
    // Must come after the comparison above, which detects the change from offline to online.
    _wasOnline = online;
    if (_initializing) {
        _initTimer -= dt;
        if (_initTimer <= 0.0f) {
            _initializing = false;
            _initialized = true;
            Verbose("initialised");
            SdkConfiguration config{_settings.consentDialogState, _settings.countryCode};
            Post([this, config] { OnSdkInitializedEvent.Invoke(config); });
        }
    }
    // FinishLoad only queues events, so no listener can load or show ads while the units are being
    // walked.
    for (int f = 0; f < 2; ++f)
        for (auto& [adUnit, unit] : _units[f]) {
            if (unit.state != LoadState::Loading) continue;
            unit.timer -= dt;
            if (unit.timer <= 0.0f) FinishLoad(static_cast<AdFormat>(f), adUnit, unit);
        }
    // A load runs on even while the banner is hidden, but the refresh wait counts only while it is
    // shown: hidden with 12 s left, it resumes at 12 s. With the default settings a shown banner
    // waits 30 s and then loads for 1 s.
    if (_banner.created && (_banner.loading || _banner.shown)) {
        _banner.timer -= dt;
        if (_banner.timer <= 0.0f) {
            if (_banner.loading)
                FinishBannerLoad();
            else {
                _banner.loading = true;
                _banner.timer = _settings.loadTime;
            }
        }
    }
    if (_shown) {
        _shown->elapsed += dt;
        if (_shown->elapsed >= _shown->length) {
            // When the player closes ads, this one stays past its length, and the flag stops the
            // reward from being posted again each frame. The reward is queued before Hide, so
            // listeners hear of it before the hidden event.
            if (_shown->format == AdFormat::Rewarded && !_shown->rewardEarned) {
                _shown->rewardEarned = true;
                Post([this, unit = _shown->adUnit, ad = _shown->info] {
                    rewarded.OnAdReceivedRewardEvent.Invoke(unit, ad);
                });
            }
            if (!playerClosesAds) Hide();
        }
    }
    Deliver();
}

void LocalMediation::Deliver() {
    if (_queue.empty()) return;
    std::vector<std::function<void()>> events;
    // Listeners may post new events while these run. The swap sends those to the emptied queue for
    // the next Deliver, instead of growing the vector being iterated.
    events.swap(_queue);
    for (auto& e : events) e();
}

}  // namespace menagerie
