// Loads designer assets by resource path and releases unused ones, at most once a frame.
#pragma once
#include <string>

#include "game/core/ov_behaviour.h"
#include "scene/object.h"

namespace menagerie {

class Map;
class MonsterEgg;

class AResourcesManager : public OVBehaviour {
public:
    // Several requests within one frame cost one release, on the next frame.
    void UnloadUnusedAssets() { _needUnload = true; }
    void Update() override;
    void DebugCheckNbResources(const std::string& /*path*/, int /*nb*/) {}

    // How many releases were carried out (for tests and the frame overlay).
    int releaseCount() const { return _releaseCount; }

protected:
    // Prints only when the services configuration switches resource-load logs on.
    static void LogLoad(const std::string& text);

private:
    static void ReleaseUnusedAssets();
    bool _needUnload = false;
    int _releaseCount = 0;
};

class ResourcesManager : public AResourcesManager {
public:
    static constexpr const char* PATH_MAP = "Maps/";

    eng::Ref<Map> forceMap;  // nothing reads it
    int ignoreFirstMapRandom = 0;
    int numberMaps = 1;
    eng::Ref<MonsterEgg> monsterEggPrefab;
    eng::Ref<Map> mapLast;

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace menagerie
