// The designer-data check behind `menagerie assets check`: loads every file under an assets
// folder the way the game would, then runs the validators that modules registered.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace eng {

class TypeRegistry;

struct AssetCheckReport {
    size_t files = 0;                   // files looked at
    std::vector<std::string> problems;  // one line each: file, object path, field, what is wrong
    bool clean() const { return problems.empty(); }
};

// Data assets (*.asset.json), templates (*.prefab.json) and scenes (*.scene.json) are loaded in
// full; other *.json files are only parsed. Nothing runs: no creation hook of any component.
AssetCheckReport CheckAssets(const TypeRegistry& types, const std::filesystem::path& root);

}  // namespace eng
