// The analytics and attribution back ends: named events with typed parameters, recorded beside
// the save (see `menagerie store events`), and the session record of this run's ad activity.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/event.h"
#include "game/core/ov_behaviour.h"
#include "prefs/pref_store.h"

namespace menagerie {

class AnalyticsManager : public OVBehaviour {
public:
    // One paid impression.
    struct AdData {
        float revenue = 0.0f;  // [Units: USD]
        std::string country_code;
        std::string network_name;
        std::string ad_unit_id;  // the unit's name from the configuration, never its identifier
        std::string network_placement;
        std::string placement;
        std::string creative_id;
    };
    // What this run did with ads: counts by event name and the paid impressions by format.
    struct SessionRecord {
        std::map<std::string, int> events;
        std::vector<AdData> ads_interstitial;
        std::vector<AdData> ads_rewarded;
        std::vector<AdData> ads_banner;
    };

    void LogEvent(std::string_view name, std::vector<eng::EventParam> params = {});
    // Off while the player refuses analytics consent.
    bool enabled = true;

    // Adds 1 to the event's count in this run's session record.
    void CountEvent(const std::string& name) { ++_session.events[name]; }
    int EventCount(const std::string& name) const;
    SessionRecord& session() { return _session; }
    const SessionRecord& session() const { return _session; }

private:
    SessionRecord _session;
};

// One attribution partner's SDK. Providers are components on the services root; the
// configuration's `mmps` list says which run.
class BaseMmp : public OVBehaviour {
public:
    virtual const char* providerName() const = 0;
    virtual void Init() = 0;
    virtual void SendEvent(std::string_view name, const std::vector<eng::EventParam>& params) = 0;
    bool initialised() const { return _initialised; }

protected:
    bool _initialised = false;
};

// The attribution provider of this build: records into the attribution sink, and reports
// impression revenue from the mediation network itself.
class LocalAttribution : public BaseMmp {
public:
    const char* providerName() const override { return "LocalAttribution"; }
    void Init() override;
    void SendEvent(std::string_view name, const std::vector<eng::EventParam>& params) override;
    bool deepLinkRequested() const { return _deepLinkRequested; }
    bool hasCustomerUserId() const { return !_customerUserId.empty(); }

private:
    std::string _apiKey;
    std::string _customerUserId;
    bool _deepLinkRequested = false;
    eng::ConnectionBag _revenue;
};

// The attribution (measurement partner) side.
class MmpManager : public OVBehaviour {
public:
    // Activates and starts each configured provider in list order, then fires OnMmpsInit.
    void Init();
    // Forwards to every started provider.
    void SendEvent(std::string_view name, std::vector<eng::EventParam> params = {});
    eng::Event<> OnMmpsInit;
    const std::vector<BaseMmp*>& providers() const { return _providers; }

private:
    std::vector<BaseMmp*> _providers;
    bool _initialised = false;
};

}  // namespace menagerie
