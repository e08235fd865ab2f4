/*
 * Turns a raised flag into one asset release and picks the map template of the current level.
 * Release requests only raise the flag, which Update consumes, while GetMap keeps its choice in
 * mapLast until that is cleared. Awake publishes the manager as the global one and OnDestroy
 * withdraws it.
 */
#include "game/core/resources_manager.h"

#include "core/log.h"
#include "core/random.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"

namespace menagerie {

void AResourcesManager::Update() {
    if (!_needUnload) return;
    _needUnload = false;
    ++_releaseCount;
    ReleaseUnusedAssets();
}

void AResourcesManager::ReleaseUnusedAssets() { eng::Resources::UnloadUnusedAssets(); }

void AResourcesManager::LogLoaded(const std::string& path, size_t count, const char* typeName) {
    LogLoad("[" + path + "] : " + std::to_string(count) + " " + typeName + " load !");
}

void AResourcesManager::LogLoad(const std::string& text) {
    if (LogCategoryActive(GUResourceLoad)) eng::Log::Info("[Tessera - Ressource Loader] " + text);
}

void ResourcesManager::Awake() {
    AResourcesManager::Awake();
    SetResourcesManager(this);
}

void ResourcesManager::OnDestroy() {
    // Clears the global only if it still points here, so another manager that has taken over stays
    // registered.
    if (RESOURCESMANAGER == this) SetResourcesManager(nullptr);
    AResourcesManager::OnDestroy();
}

}  // namespace menagerie

namespace menagerie {

eng::TemplateRef<Map> ResourcesManager::GetMap() {
    if (mapLast) return mapLast;
    if (numberMaps < 1) {
        eng::Log::Error("ResourcesManager : numberMaps must be at least 1");
        return {};
    }
    int n = (DATAMANAGER ? DATAMANAGER->GetLevel() : DataManager::DEFAULT_LEVEL) - 1;
    // With 3 maps, levels 1 to 3 give n = 0 to 2 in turn, and level 4 draws instead.
    if (n >= numberMaps) n = eng::Random::Range(ignoreFirstMapRandom, numberMaps);
    // Wraps a negative n too: level 0 gives n = -1, and with 3 maps that becomes index 2.
    const int index = ((n % numberMaps) + numberMaps) % numberMaps;
    mapLast = eng::Resources::LoadTemplate<Map>(std::string(PATH_MAP) + "Map" + std::to_string(index));
    return mapLast;
}

}  // namespace menagerie
