/*
 * Plays a light haptic pulse if both the config and the saved player setting allow it; without a
 * data manager the setting counts as on.
 */
#include "game/services/vibration_manager.h"

#include "game/services/ov_data_manager.h"
#include "haptics/haptics.h"

namespace menagerie {

bool VibrationManager::CanVibrate() const {
    OVDataManager* data = ovData();
    return config().Vibration && (data ? data->GetVibration() : true);
}

void VibrationManager::LightImpact(float duration, std::string_view key) {
    if (CanVibrate()) eng::Haptics::Play(eng::HapticImpact::Light, duration, key);
}

}  // namespace menagerie
