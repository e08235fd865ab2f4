// Loads designer assets by resource path and releases unused ones, at most once a frame.
#pragma once
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "assets/resources.h"
#include "core/log.h"
#include "game/core/ov_behaviour.h"
#include "json/json.h"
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

    // One data asset of type T; empty if absent.
    template <class T>
    eng::AssetRef<T> Load(const std::string& path) const {
        return eng::Resources::Load<T>(path);
    }
    // Every T under `path`, by asset name (a later one of the same name replaces an earlier one).
    template <class T>
    std::map<std::string, eng::AssetRef<T>> LoadDictionary(const std::string& path, const char* typeName) const {
        std::map<std::string, eng::AssetRef<T>> out;
        for (auto& a : eng::Resources::LoadAll<T>(path)) out[a->name()] = a;
        LogLoaded(path, out.size(), typeName);
        return out;
    }
    // `path` + startIndex, `path` + startIndex + 1, ... until one is missing.
    template <class T>
    std::vector<eng::AssetRef<T>> LoadIterator(const std::string& path, int startIndex, const char* typeName) const {
        std::vector<eng::AssetRef<T>> out;
        for (int n = startIndex;; ++n) {
            auto a = eng::Resources::Load<T>(path + std::to_string(n));
            if (!a) break;
            out.push_back(std::move(a));
        }
        LogLoaded(path, out.size(), typeName);
        return out;
    }
    // The text asset `file` read as a T; the default T (and a log line) when it is missing. A text
    // that does not read gives the default T too, with a warning naming the problem.
    template <class T>
    T LoadJson(const std::string& file) const {
        T value{};
        const auto text = eng::Resources::LoadText(file);
        if (!text) {
            LogLoad("[JSON]: " + file + " not found !");
            return value;
        }
        std::string error;
        if (!eng::FromJson(*text, value, &error)) {
            eng::Log::Warning("ResourcesManager : " + file + " does not read: " + error);
            return T{};
        }
        return value;
    }

protected:
    static void LogLoaded(const std::string& path, size_t count, const char* typeName);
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

    eng::TemplateRef<Map> forceMap;  // nothing reads it
    int ignoreFirstMapRandom = 0;    // lowest map number drawn once the level runs past the last map
    int numberMaps = 1;              // [Limit: >= 1] map templates, numbered from 0
    eng::TemplateRef<MonsterEgg> monsterEggPrefab;
    eng::TemplateRef<Map> mapLast;  // chosen for the current level; cleared on a win

    // The map template of the current level, the same one until the next win.
    eng::TemplateRef<Map> GetMap();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace menagerie
