// The analytics and attribution back ends: named events with typed parameters, recorded beside
// the save (see `menagerie store events`).
#pragma once
#include <string_view>
#include <vector>

#include "game/core/ov_behaviour.h"
#include "prefs/pref_store.h"

namespace menagerie {

class AnalyticsManager : public OVBehaviour {
public:
    void LogEvent(std::string_view name, std::vector<eng::EventParam> params = {});
    // Off while the player refuses analytics consent.
    bool enabled = true;
};

// The attribution (measurement partner) side.
class MmpManager : public OVBehaviour {
public:
    void SendEvent(std::string_view name, std::vector<eng::EventParam> params = {});
};

}  // namespace menagerie
