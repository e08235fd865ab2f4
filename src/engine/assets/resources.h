// Designer data on disk, by resource path: a path relative to the assets folder, written with
// '/' and without the file's kind suffix ("data/MergeDatas" for data/MergeDatas.asset.json,
// "prefabs/grid/Slot" for prefabs/grid/Slot.prefab.json). Paths never leave the assets folder:
// "..", absolute paths and symbolic links that lead outside are refused with an error.
//
// The app opens one AssetDatabase at start; `Resources` reaches it from anywhere:
//
//   eng::AssetRef<SO_MergeDatas> datas = eng::Resources::Load<SO_MergeDatas>("MergeDatas");
//   eng::TemplateRef<MonsterEgg> egg = eng::Resources::LoadTemplate<MonsterEgg>("prefabs/Egg");
//   MonsterEgg* e = egg.Instantiate(eggParent);
//
// A load error never throws and never stops the load: it is logged once (file, object path,
// field), the bad field keeps its default and the rest loads.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "assets/handles.h"

namespace eng {

class TypeRegistry;
class Component;
struct FieldInfo;
struct AssetCheckReport;

struct SceneLoadResult {
    bool ok = false;                 // no errors in the scene, nor in the templates and data assets it uses
    size_t errors = 0;               // problems reported while loading it
    std::vector<GameObject*> roots;  // the scene file's top-level objects, in order
};

class AssetDatabase {
public:
    // `types` must outlive the database; the database must outlive the scenes built from it.
    explicit AssetDatabase(const TypeRegistry& types, std::filesystem::path root = DefaultRoot());
    ~AssetDatabase();
    AssetDatabase(const AssetDatabase&) = delete;
    AssetDatabase& operator=(const AssetDatabase&) = delete;

    // $MENAGERIE_ASSETS, else the folder compiled in.
    static std::filesystem::path DefaultRoot();
    // The database `Resources` uses: the last one opened that is still open.
    static AssetDatabase* Active() { return s_active; }

    const TypeRegistry& types() const;
    const std::filesystem::path& root() const;

    // The same pointer on every call until released; null when the file is missing (silently:
    // callers probe numbered names), broken or holds another type (logged).
    template <typename T>
    AssetRef<T> Load(std::string_view path) {
        return AssetRef<T>(std::dynamic_pointer_cast<T>(LoadAsset(path, typeid(T))));
    }
    // Every T under `folder` (subfolders included), ordered by path; other types are skipped.
    template <typename T>
    std::vector<AssetRef<T>> LoadAll(std::string_view folder) {
        std::vector<AssetRef<T>> out;
        for (auto& a : LoadAllAssets(folder, typeid(T), [](const DataAsset& d) { return detail::IsA<T>(d); }))
            out.emplace_back(std::static_pointer_cast<T>(a));
        return out;
    }
    std::shared_ptr<DataAsset> LoadAsset(std::string_view path, std::type_index expected = typeid(DataAsset));
    std::vector<std::shared_ptr<DataAsset>> LoadAllAssets(std::string_view folder, std::type_index expected,
                                                          bool (*matches)(const DataAsset&));

    // A file's text, by its path with extension ("texts/en.json"); ".json" then ".txt" are tried
    // when the path has none. Nothing when missing.
    std::optional<std::string> LoadText(std::string_view path);

    // Any other file of the assets (a picture, a sound), by its path inside the folder with its
    // extension ("textures/Grass.png"); `extension` is added when the path has none. The rules
    // of every asset hold: no "..", no absolute path, no symbolic link that leads out. Nothing
    // when missing (`why` left empty) or refused (`why` says why); nothing is logged.
    std::optional<std::filesystem::path> ResolveFile(std::string_view path, std::string_view extension = {},
                                                     std::string* why = nullptr);
    // The files directly in a folder of the assets, by name; a symbolic link that leads out of
    // the assets folder is left out and reported.
    std::vector<std::filesystem::path> FolderFiles(std::string_view folder);

    // A template whose root carries a T; empty when missing (silently), broken or without T (logged).
    template <typename T = GameObject>
    TemplateRef<T> LoadTemplate(std::string_view path) {
        if constexpr (std::is_same_v<T, GameObject>)
            return TemplateRef<T>(LoadTemplateChecked(path, typeid(T), nullptr));
        else
            return TemplateRef<T>(
                LoadTemplateChecked(path, typeid(T), [](const Component& c) { return detail::IsA<T>(c); }));
    }

    // "NAME" (scenes/NAME.scene.json) or a path ending in ".scene.json". Creation hooks run once
    // every object of the scene is built and every field and reference is set, in file order.
    SceneLoadResult LoadScene(std::string_view nameOrPath, Scene& scene);

    // Releases cached data assets and templates that nothing else holds; returns how many.
    // (Assets that refer to each other in a loop stay until the database closes.)
    size_t UnloadUnusedAssets();

    // Every problem reported since the last ClearErrors, in order.
    const std::vector<std::string>& errors() const;
    void ClearErrors();
    // Off: problems are only collected (the asset check prints them itself).
    void SetLogErrors(bool log);

    // One designer value (JSON text, as a scene file would hold it) into a live component's
    // field, parsed the way a scene's is and stored through the field's setter, so a tool's edit
    // is clamped like a designer's. False, with the reasons in `error`, leaves the field as it was.
    // References to scene objects are not written this way.
    bool WriteField(Component& component, const FieldInfo& field, std::string_view json, std::string& error);
    // How many paths were looked up on disk; a path found once is answered from memory after.
    size_t diskLookups() const;
    // "assets/prefabs/Grid.prefab.json": the assets folder's name and the path inside it.
    std::string DisplayPath(std::string_view relative) const;

    struct Impl;

private:
    friend AssetCheckReport CheckAssets(const TypeRegistry&, const std::filesystem::path&);
    friend struct Impl;
    std::shared_ptr<const Template> LoadTemplateChecked(std::string_view path, std::type_index root,
                                                        bool (*matches)(const Component&));
    static void IdentifyAsset(DataAsset& asset, std::string name, std::string path);
    static void AssetLoaded(DataAsset& asset);

    std::unique_ptr<Impl> _impl;
    AssetDatabase* _previousActive = nullptr;
    static inline AssetDatabase* s_active = nullptr;
};

// The open database, reached from game code. Without one, every call logs and returns nothing.
class Resources {
public:
    template <typename T>
    static AssetRef<T> Load(std::string_view path) {
        AssetDatabase* db = Require();
        return db ? db->Load<T>(path) : AssetRef<T>();
    }
    template <typename T>
    static std::vector<AssetRef<T>> LoadAll(std::string_view folder) {
        AssetDatabase* db = Require();
        return db ? db->LoadAll<T>(folder) : std::vector<AssetRef<T>>();
    }
    template <typename T = GameObject>
    static TemplateRef<T> LoadTemplate(std::string_view path) {
        AssetDatabase* db = Require();
        return db ? db->LoadTemplate<T>(path) : TemplateRef<T>();
    }
    static std::optional<std::string> LoadText(std::string_view path);
    static SceneLoadResult LoadScene(std::string_view nameOrPath, Scene& scene);
    static size_t UnloadUnusedAssets();

private:
    static AssetDatabase* Require();
};

}  // namespace eng
