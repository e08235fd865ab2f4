/*
 * Writes named events into the preference store's record, under one sink for analytics and another
 * for attribution. MmpManager::Init starts the configured providers, and from then on its
 * SendEvent goes through them instead of straight to the attribution sink. LocalAttribution also
 * listens to the mediation's paid impressions and records each usable one as an "ad_revenue"
 * event.
 */
#include "game/services/analytics.h"

#include "core/log.h"
#include "game/services/local_mediation.h"
#include "game/services/ov_config.h"
#include "game/services/ov_manager.h"
#include "scene/scene.h"

namespace menagerie {

void AnalyticsManager::LogEvent(std::string_view name, std::vector<eng::EventParam> params) {
    // Refused consent drops only the recorded event; CountEvent does not look at this flag, so the
    // session counts go on.
    if (!enabled) return;
    eng::Prefs::Current().RecordEvent(eng::kAnalyticsSink, name, std::move(params));
}

int AnalyticsManager::EventCount(const std::string& name) const {
    auto it = _session.events.find(name);
    return it == _session.events.end() ? 0 : it->second;
}

void LocalAttribution::Init() {
    if (_initialised) return;
    OVManager* ov = ovManager();
    const OVConfig* config = ov ? ov->config.get() : nullptr;
    _apiKey = config ? config->attributionApiKey : "";
    _customerUserId = config ? config->deviceKey : "";
    _deepLinkRequested = true;  // nothing ever answers it in this build
    // Impression-level revenue straight from the mediation network.
    LocalMediation& mediation = scene().GetSystem<LocalMediation>();
    for (AdFormatEvents* ev : {&mediation.interstitial, &mediation.rewarded, &mediation.banner})
        _revenue += ev->OnAdRevenuePaidEvent.Connect([this](const std::string&, const AdInfo& ad) {
            // NaN, infinite and negative amounts are dropped before they can distort revenue
            // totals; an amount of exactly 0 is still sent.
            if (!std::isfinite(ad.revenue) || ad.revenue < 0.0) return;
            SendEvent("ad_revenue", {{"ad_source", ad.networkName},
                                     {"ad_format", ad.adFormat},
                                     {"revenue", ad.revenue},
                                     {"currency", "USD"}});
        });
    _initialised = true;
}

void LocalAttribution::SendEvent(std::string_view name, const std::vector<eng::EventParam>& params) {
    eng::Prefs::Current().RecordEvent(eng::kAttributionSink, name, params);
}

void MmpManager::Init() {
    if (_initialised) return;
    // Set before the loop, so a nested Init does nothing; an event sent before the first provider
    // is listed still reaches the sink, through SendEvent's empty-list branch.
    _initialised = true;
    OVManager* ov = ovManager();
    const OVConfig* config = ov ? ov->config.get() : nullptr;
    // Only a missing configuration falls back to LocalAttribution. A configured but empty list
    // starts nothing, and SendEvent then keeps recording directly.
    const std::vector<std::string> names = config ? config->mmps : std::vector<std::string>{"LocalAttribution"};
    for (const std::string& name : names) {
        BaseMmp* provider = nullptr;
        if (name == "LocalAttribution") {
            // A provider component already on this object is reused, with whatever state it holds,
            // rather than added a second time.
            provider = gameObject().GetComponent<LocalAttribution>();
            if (!provider) provider = &gameObject().AddComponent<LocalAttribution>();
        } else {
            eng::Log::Warningf("MmpManager : no attribution provider called \"{}\" in this build", name);
            continue;
        }
        provider->SetEnabled(true);
        provider->Init();
        _providers.push_back(provider);
    }
    OnMmpsInit.Invoke();
}

void MmpManager::SendEvent(std::string_view name, std::vector<eng::EventParam> params) {
    if (!_initialised || _providers.empty()) {
        // Before start-up (or with no provider) the record still gets the event, as before.
        eng::Prefs::Current().RecordEvent(eng::kAttributionSink, name, std::move(params));
        return;
    }
    for (BaseMmp* p : _providers)
        if (p->initialised()) p->SendEvent(name, params);
}

}  // namespace menagerie
