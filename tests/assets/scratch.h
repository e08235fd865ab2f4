// A throwaway assets folder for one test ("<tmp>/menagerie-assets-N/assets"), removed afterwards.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

struct ScratchFolder {
    std::filesystem::path base;
    std::filesystem::path root;

    ScratchFolder() {
        static int counter = 0;
        // The process id keeps test programs running side by side apart, and the counter separates
        // folders within one process.
        base = std::filesystem::temp_directory_path() /
               ("menagerie-assets-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        root = base / "assets";
        // Clears what an earlier process with the same id may have left behind.
        std::filesystem::remove_all(base);
        std::filesystem::create_directories(root);
    }
    ~ScratchFolder() {
        // With an error code, a failed removal is ignored instead of throwing from a destructor.
        std::error_code ec;
        std::filesystem::remove_all(base, ec);
    }
    // A copy would delete the folder while the other object still uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // `relative` to the assets folder (or, with "../", beside it).
    void Write(const std::string& relative, const std::string& text) const {
        const std::filesystem::path p = (root / relative).lexically_normal();
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
};
