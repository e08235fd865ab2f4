// menagerie: the game's one executable.
#include <cstdio>
#include <string>
#include <vector>

#include "assets_tool.h"
#include "play_tool.h"
#include "sim_tool.h"
#include "store_tool.h"

namespace {
constexpr const char* kUsage =
    "usage: menagerie <command> [options]\n"
    "  play     the game in a window\n"
    "  sim      run the game headless (see docs/automation.md)\n"
    "  store    read and edit a save file\n"
    "  assets   check the designer data (assets check)\n";
}

int main(int argc, char** argv) {
    // argv[0], the program's own name, is dropped, so args[0] is the command, and each tool gets
    // that word at the front of its arguments.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        // A missing command counts as a mistake: the usage goes to stderr with status 2, while
        // help that was asked for goes to stdout with status 0.
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string& cmd = args[0];
    if (cmd == "sim") return RunSimTool(args);
    if (cmd == "play") return RunPlayTool(args);
    if (cmd == "store") return RunStoreTool(args);
    if (cmd == "assets") return RunAssetsTool(args);
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::fprintf(stderr, "menagerie: unknown command \"%s\"\n%s", cmd.c_str(), kUsage);
    return 2;
}
