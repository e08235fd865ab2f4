#include "game/core/resources_manager.h"

#include "core/log.h"
#include "game/services/ov_manager.h"

namespace menagerie {

void AResourcesManager::Update() {
    if (!_needUnload) return;
    _needUnload = false;
    ++_releaseCount;
    ReleaseUnusedAssets();
}

void AResourcesManager::ReleaseUnusedAssets() {}

void AResourcesManager::LogLoad(const std::string& text) {
    if (OVManager::LogCategoryActive(OVManager::GUResourceLoad)) eng::Log::Info("[Tessera - Ressource Loader] " + text);
}

void ResourcesManager::Awake() {
    AResourcesManager::Awake();
    SetResourcesManager(this);
}

void ResourcesManager::OnDestroy() {
    if (RESOURCESMANAGER == this) SetResourcesManager(nullptr);
    AResourcesManager::OnDestroy();
}

}  // namespace menagerie
