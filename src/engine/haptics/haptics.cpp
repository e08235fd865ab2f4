/*
 * Keeps a bounded record of haptic requests and forwards each one to a backend if one is
 * installed. Play stores the request first, then calls the backend with its own local copy, so the
 * record may change during that call.
 */
#include "haptics/haptics.h"

#include <algorithm>

namespace eng {

namespace {
std::vector<HapticRequest>& Record() {
    static std::vector<HapticRequest> requests;
    return requests;
}
Haptics::Backend& TheBackend() {
    static Haptics::Backend backend;
    return backend;
}
}  // namespace

const char* HapticImpactName(HapticImpact impact) {
    switch (impact) {
        case HapticImpact::Light: return "light";
        case HapticImpact::Medium: return "medium";
        case HapticImpact::Heavy: return "heavy";
    }
    return "?";
}

void Haptics::Play(HapticImpact impact, float duration, std::string_view key) {
    HapticRequest r{impact, std::max(0.0f, duration), std::string(key)};
    auto& record = Record();
    // Dropping half at once avoids shifting the vector on every call: at 256 entries the oldest
    // 128 go, leaving 129 after the push.
    if (record.size() >= kMaxRequests) record.erase(record.begin(), record.begin() + kMaxRequests / 2);
    record.push_back(r);
    if (const Backend& b = TheBackend()) b(r);
}

const std::vector<HapticRequest>& Haptics::Requests() { return Record(); }
void Haptics::ClearRequests() { Record().clear(); }
void Haptics::SetBackend(Backend backend) { TheBackend() = std::move(backend); }

}  // namespace eng
