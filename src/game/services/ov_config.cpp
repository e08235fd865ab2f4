/*
 * Loads the services configuration and filters log lines by category.
 */
#include "game/services/ov_config.h"

#include "assets/resources.h"
#include "core/log.h"
#include "game/services/ov_manager.h"

namespace menagerie {

void OVConfig::LogWarning(std::string_view text) { eng::Log::Warning("[Tessera][CONFIG]" + std::string(text)); }

void OVConfig::Log(int category, std::string_view text) {
    // Categories are bits: with activeLogs at 5, categories 1 and 4 are logged and 2 is not.
    if ((OVManager::activeLogs & category) != 0) eng::Log::Info(text);
}

eng::AssetRef<OVConfig> OVConfig::Load(std::string_view path) {
    eng::AssetRef<OVConfig> config;
    // Without an active asset database the reference stays null and takes the defaults below, so
    // callers get a usable object either way.
    if (eng::AssetDatabase::Active()) config = eng::Resources::Load<OVConfig>(path);
    if (!config) {
        eng::Log::Warningf("OVConfig : no services configuration at {}; the services run with their defaults", path);
        config = eng::AssetRef<OVConfig>(std::make_shared<OVConfig>());
    }
    return config;
}

}  // namespace menagerie
