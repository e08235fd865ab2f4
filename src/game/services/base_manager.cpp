/*
 * Looks the services root up on each call, so callers get shared defaults or null while there is
 * none.
 */
#include "game/services/base_manager.h"

#include "game/services/ov_manager.h"

namespace menagerie {

const OVConfig& BaseManager::config() {
    static const OVConfig defaults;
    OVManager* ov = ovManager();
    return ov && ov->config ? *ov->config : defaults;
}

OVDataManager* BaseManager::ovData() {
    OVManager* ov = ovManager();
    return ov ? ov->ovDataManager() : nullptr;
}

}  // namespace menagerie
