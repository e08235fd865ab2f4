// Designer data files are outside input too (a hand edit, a merge gone wrong): loading one as a
// data asset, a template or a scene, and checking it, must report and never crash. Each input is
// written as one file of each kind into a scratch assets folder next to a sound one.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/assets_tool.h"
#include "assets/check.h"
#include "assets/resources.h"
#include "assets/type_registry.h"
#include "core/log.h"
#include "scene/scene.h"

namespace {

struct World {
    std::filesystem::path root;
    eng::TypeRegistry types;
    World() {
        root = std::filesystem::temp_directory_path() / ("menagerie-fuzz-" + std::to_string(::getpid())) / "assets";
        std::filesystem::create_directories(root / "fuzz");
        std::filesystem::create_directories(root / "scenes");
        RegisterAppTypes(types);
        Write("fuzz/Sound.prefab.json", R"({"name": "Sound", "components": [{"type": "BoxCollider"}]})");
    }
    ~World() {
        std::error_code ec;
        std::filesystem::remove_all(root.parent_path(), ec);
    }
    void Write(const std::string& relative, std::string_view text) const {
        std::ofstream(root / relative, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);  // libFuzzer's entry point
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    static eng::LogCapture quiet;  // reports are expected; printing them would only slow the fuzzer
    quiet.Clear();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    world.Write("fuzz/Input.asset.json", text);
    world.Write("fuzz/Input.prefab.json", text);
    world.Write("scenes/Input.scene.json", text);
    {
        eng::AssetDatabase db(world.types, world.root);
        db.SetLogErrors(false);
        db.LoadAsset("fuzz/Input");
        if (eng::TemplateRef<eng::GameObject> t = db.LoadTemplate("fuzz/Input")) {
            eng::Scene scene("Fuzz");
            t->Instantiate(scene, nullptr);
        }
        eng::Scene scene("Fuzz");
        db.LoadScene("Input", scene);
    }
    eng::CheckAssets(world.types, world.root);
    return 0;
}
