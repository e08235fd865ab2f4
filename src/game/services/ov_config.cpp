#include "game/services/ov_config.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/log.h"
#include "game/services/ov_manager.h"
#include "json/json.h"

namespace menagerie {

namespace {
// The data-asset file: {"type":"OVConfig","fields":{...}}.
struct ConfigFile {
    std::string type;
    OVConfig fields;
    template <class V>
    void Reflect(V& v) {
        v("type", type);
        v("fields", fields);
    }
};
}  // namespace

std::string ServicesAssetsRoot() {
    if (const char* env = std::getenv("MENAGERIE_ASSETS"); env && *env) return env;
    return MENAGERIE_ASSETS_DIR;
}

std::string ServicesAssetFile(std::string_view resourcePath, std::string_view suffix) {
    if (resourcePath.empty() || resourcePath.front() == '/' || resourcePath.find("..") != std::string_view::npos ||
        resourcePath.find('\\') != std::string_view::npos)
        return "";
    return ServicesAssetsRoot() + "/" + std::string(resourcePath) + std::string(suffix);
}

void OVConfig::LogWarning(std::string_view text) { eng::Log::Warning("[Tessera][CONFIG]" + std::string(text)); }

void OVConfig::Log(int category, std::string_view text) {
    if ((OVManager::activeLogs & category) != 0) eng::Log::Info(text);
}

std::shared_ptr<OVConfig> OVConfig::Load(std::string_view path) {
    auto config = std::make_shared<OVConfig>();
    const std::string file = ServicesAssetFile(path, ".asset.json");
    std::ifstream in(file, std::ios::binary);
    if (file.empty() || !in) {
        eng::Log::Warningf("OVConfig : assets/{}.asset.json cannot be read; the services run with their defaults", path);
        return config;
    }
    std::ostringstream text;
    text << in.rdbuf();
    ConfigFile parsed;
    std::string error;
    if (!eng::FromJson(text.str(), parsed, &error)) {
        eng::Log::Warningf("OVConfig : assets/{}.asset.json does not read ({}); the services run with their defaults",
                           path, error);
        return config;
    }
    if (parsed.type != "OVConfig") {
        eng::Log::Warningf("OVConfig : assets/{}.asset.json holds a {}, not an OVConfig; the services run with their defaults",
                           path, parsed.type);
        return config;
    }
    *config = std::move(parsed.fields);
    return config;
}

}  // namespace menagerie
