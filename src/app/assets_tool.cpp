/*
 * Runs the designer data check from the command line and fills the type registry it needs. The
 * short RunAssetsTool builds a registry, has RegisterAppTypes fill it, then calls the long one
 * with the standard streams. The long one reads the arguments, runs eng::CheckAssets on the chosen
 * folder, and turns the report into text and an exit status. It takes its registry and streams
 * from the caller, so it can run with other types and captured output.
 */
#include "assets_tool.h"

#include <iostream>

#include "anim/anim_types.h"
#include "assets/check.h"
#include "assets/resources.h"
#include "assets/type_registry.h"
#include "camera/camera_types.h"
#include "game/boss/boss_types.h"
#include "game/bubble/bubble_types.h"
#include "game/camera/camera_game_types.h"
#include "game/core/core_types.h"
#include "game/egg/egg_types.h"
#include "game/grid/grid_types.h"
#include "game/hud/hud_types.h"
#include "game/merge/merge_types.h"
#include "game/monster/monster_types.h"
#include "game/offline/offline_types.h"
#include "game/resource/resource_types.h"
#include "game/services/services_types.h"
#include "game/spawn/spawn_types.h"
#include "game/tutorial/game_tutorial.h"
#include "game/ui/ui_types.h"
#include "game/world/world_types.h"
#include "game/zone/zone_types.h"
#include "nav/nav_types.h"
#include "physics/physics_types.h"
#include "renderdata/renderdata_types.h"
#include "ui/ui_types.h"

namespace {

constexpr const char* kUsage = "usage: menagerie assets check [--assets DIR]\n";

}  // namespace

void RegisterAppTypes(eng::TypeRegistry& types) {
    // Each module's Register...Types goes here as it lands.
    eng::RegisterCameraTypes(types);
    eng::RegisterPhysicsTypes(types);
    eng::RegisterNavTypes(types);
    eng::RegisterAnimTypes(types);
    eng::RegisterRenderDataTypes(types);
    eng::RegisterUiTypes(types);
    menagerie::RegisterCoreTypes(types);
    menagerie::RegisterServicesTypes(types);
    menagerie::RegisterMergeTypes(types);
    menagerie::RegisterGameCameraTypes(types);
    menagerie::RegisterMonsterTypes(types);
    menagerie::RegisterWorldTypes(types);
    menagerie::RegisterGridTypes(types);
    menagerie::RegisterSpawnTypes(types);
    menagerie::RegisterBubbleTypes(types);
    menagerie::RegisterBossTypes(types);
    menagerie::RegisterUiTypes(types);
    menagerie::RegisterOfflineTypes(types);
    menagerie::RegisterEggTypes(types);
    menagerie::RegisterZoneTypes(types);
    menagerie::RegisterResourceTypes(types);
    menagerie::RegisterHudTypes(types);
    menagerie::RegisterTutorialTypes(types);
}

int RunAssetsTool(const std::vector<std::string>& args, const eng::TypeRegistry& types, std::ostream& out,
                  std::ostream& err) {
    // The leading "assets" is optional: {"assets", "check"} and {"check"} both leave i on "check".
    size_t i = 0;
    if (i < args.size() && args[i] == "assets") ++i;
    if (i >= args.size() || args[i] != "check") {
        // With no command word at all there is nothing to quote, so only the usage line is
        // printed.
        err << (i < args.size() ? "menagerie assets: unknown command \"" + args[i] + "\"\n" : "") << kUsage;
        return 2;
    }
    std::filesystem::path root = eng::AssetDatabase::DefaultRoot();
    // The ++i steps past "check" to the first option. If the folder is given twice, the last one
    // wins.
    for (++i; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A trailing --assets with no word after it fails this test and reaches the last branch,
        // which says that a folder is needed.
        if (a == "--assets" && i + 1 < args.size()) {
            root = args[++i];
        } else if (a.starts_with("--assets=") && a.size() > 9) {
            // 9 is the length of "--assets=", so "--assets=data" gives "data". With nothing after
            // the equals sign the size test fails and the word is reported as an unknown argument.
            root = a.substr(9);
        } else if (a == "--help" || a == "-h") {
            // Help ends the run with status 0 before any data is checked; words after it are not
            // read.
            out << kUsage;
            return 0;
        } else {
            err << "menagerie assets check: "
                << (a == "--assets" ? "--assets needs a folder" : "unknown argument \"" + a + "\"") << "\n"
                << kUsage;
            return 2;
        }
    }
    const eng::AssetCheckReport report = eng::CheckAssets(types, root);
    // Problems go to `out` along with the summary; `err` carries only command line mistakes, so
    // the two can be redirected apart.
    for (const std::string& line : report.problems) out << line << "\n";
    out << "assets check: " << report.files << (report.files == 1 ? " file, " : " files, ");
    if (report.clean())
        out << "no problems\n";
    else
        out << report.problems.size() << (report.problems.size() == 1 ? " problem\n" : " problems\n");
    return report.clean() ? 0 : 1;
}

int RunAssetsTool(const std::vector<std::string>& args) {
    eng::TypeRegistry types;
    RegisterAppTypes(types);
    return RunAssetsTool(args, types, std::cout, std::cerr);
}
