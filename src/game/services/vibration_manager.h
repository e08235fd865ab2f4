// Haptic feedback, when the build has vibration and the player left it on.
#pragma once
#include <string_view>

#include "game/services/base_manager.h"

namespace menagerie {

class VibrationManager : public BaseManager {
public:
    bool CanVibrate() const;
    void LightImpact(float duration, std::string_view key);
};

}  // namespace menagerie
