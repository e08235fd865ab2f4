// Haptic feedback. The device's haptic engine is a platform facility; headless (and until the
// window installs one) requests are only kept, so tests can see what would have been felt.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class HapticImpact { Light, Medium, Heavy };
const char* HapticImpactName(HapticImpact impact);

struct HapticRequest {
    HapticImpact impact = HapticImpact::Light;
    float duration = 0.0f;  // [Units: s]
    std::string key;        // the caller's label; may be empty
};

class Haptics {
public:
    using Backend = std::function<void(const HapticRequest&)>;

    static void Play(HapticImpact impact, float duration, std::string_view key = {});
    // The most recent requests, oldest first (the last kMaxRequests are kept).
    static constexpr size_t kMaxRequests = 256;
    static const std::vector<HapticRequest>& Requests();
    static void ClearRequests();
    // Where requests go besides the record (the window's device); empty: nowhere.
    static void SetBackend(Backend backend);
};

}  // namespace eng
