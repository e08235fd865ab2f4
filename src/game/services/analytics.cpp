#include "game/services/analytics.h"

namespace menagerie {

void AnalyticsManager::LogEvent(std::string_view name, std::vector<eng::EventParam> params) {
    if (!enabled) return;
    eng::Prefs::Current().RecordEvent(eng::kAnalyticsSink, name, std::move(params));
}

void MmpManager::SendEvent(std::string_view name, std::vector<eng::EventParam> params) {
    eng::Prefs::Current().RecordEvent(eng::kAttributionSink, name, std::move(params));
}

}  // namespace menagerie
