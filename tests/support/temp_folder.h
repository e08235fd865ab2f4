// Scratch folders for tests (and benchmarks) that need real files. Each is made fresh under the
// system's temporary folder as "menagerie-<tag>-XXXXXX" (mkdtemp: test processes running side by
// side never share one) and removed with everything in it when the object goes away.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Writes `text`, making the folders on the way.
inline void WriteFile(const std::filesystem::path& path, std::string_view text) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class TempFolder {
public:
    explicit TempFolder(std::string_view tag = "test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("menagerie-" + std::string(tag) + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder from " + pattern);
        _path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return _path; }
    // A path inside the folder, as the string most interfaces take.
    std::string File(std::string_view relative) const { return (_path / relative).string(); }
    void Write(std::string_view relative, std::string_view text) const { WriteFile(_path / relative, text); }
    std::string Read(std::string_view relative) const { return ReadFile(_path / relative); }

private:
    std::filesystem::path _path;
};

// An assets root of its own ("<temp folder>/assets") for tests that load assets from files.
struct TempAssets {
    explicit TempAssets(std::string_view tag = "assets") : folder(tag) { std::filesystem::create_directories(root); }

    TempFolder folder;
    const std::filesystem::path base = folder.path();
    const std::filesystem::path root = base / "assets";

    // `relative` to the assets root; "../x" lands beside it.
    void Write(std::string_view relative, std::string_view text) const {
        WriteFile((root / relative).lexically_normal(), text);
    }
};
