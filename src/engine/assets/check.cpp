/*
 * Loads the JSON files under an assets folder through a database of its own and gathers what goes
 * wrong as lines of text. File paths are listed and sorted first, then each JSON file goes by
 * suffix to the data asset, template or scene loader, or is just parsed. Two streams meet in the
 * report: load errors, copied from the database's list by `collect`, and validator messages, sent
 * through `sink`. `collect` runs after a load and before that file's validators, which keeps a
 * file's load errors ahead of its validator lines.
 */
#include "assets/check.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "assets/internal.h"
#include "scene/scene.h"

namespace fs = std::filesystem;

namespace eng {

namespace {

// Follows `base` from the class up to its root, then runs the list backwards. For C derived from B
// derived from A, `chain` holds C, B, A and the validators run as A, B, C.
void RunValidators(const ClassInfo& cls, const void* owner, ValidationContext& ctx) {
    std::vector<const ClassInfo*> chain;
    for (const ClassInfo* c = &cls; c; c = c->base) chain.push_back(c);
    // Base checks first: a subclass's checks may assume them.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const auto& v : (*it)->validators) v(owner, ctx);
}

}  // namespace

AssetCheckReport CheckAssets(const TypeRegistry& types, const fs::path& root) {
    AssetCheckReport report;
    for (std::string& p : types.Problems()) report.problems.push_back("registry: " + p);
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        report.problems.push_back(fmt::format("{}: not a folder", root.string()));
        return report;
    }

    AssetDatabase db(types, root);
    db.SetLogErrors(false);
    AssetDatabase::Impl& impl = *db._impl;
    auto sink = [&](std::string line) { report.problems.push_back(std::move(line)); };
    // How many of the database's errors are already in the report. Nothing here shortens that
    // list, so each `collect` copies just the new tail: with 3 copied and 5 present, it adds
    // entries 3 and 4.
    size_t reported = 0;
    auto collect = [&] {
        // Load errors arrive in the database's list; validators write straight to the report.
        for (; reported < impl.errors.size(); ++reported) report.problems.push_back(impl.errors[reported]);
    };

    std::vector<std::string> files;
    for (auto it =
             fs::recursive_directory_iterator(impl.canonicalRoot, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Kept apart from `ec`, which the loop tests: an entry whose type cannot be read is passed
        // over without ending the walk.
        std::error_code e2;
        if (it->is_regular_file(e2) || it->is_symlink(e2))
            files.push_back(it->path().lexically_relative(impl.canonicalRoot).generic_string());
    }
    std::sort(files.begin(), files.end());

    for (const std::string& rel : files) {
        AssetDatabase::Impl::Resolved r;
        std::string why;
        const auto found = impl.Resolve(rel, "", r, why);
        if (found == AssetDatabase::Impl::Found::Refused) {
            report.problems.push_back(fmt::format("{}: {}", db.DisplayPath(rel), why));
            continue;
        }
        // A linked folder is listed too, as a symbolic link, and is dropped here.
        if (found != AssetDatabase::Impl::Found::Yes || !fs::is_regular_file(r.file, ec)) continue;
        const bool isAsset = rel.ends_with(".asset.json"), isTemplate = rel.ends_with(".prefab.json"),
                   isScene = rel.ends_with(".scene.json");
        if (!rel.ends_with(".json")) continue;
        ++report.files;

        if (isAsset) {
            AssetDatabase::Impl::AssetEntry* e = impl.LoadAssetFile(r, nullptr);
            collect();
            // A file with bad fields still has an object and is validated; one that could not be
            // read or created has none.
            if (e && e->asset) {
                ValidationContext ctx(db, fmt::format("{}: {}", r.display, e->cls->name), sink);
                RunValidators(*e->cls, static_cast<const void*>(e->asset.get()), ctx);
            }
            continue;
        }
        if (isTemplate || isScene) {
            detail::Recipe sceneRecipe;
            const detail::Recipe* recipe = nullptr;
            if (isTemplate) {
                AssetDatabase::Impl::TemplateEntry* e = impl.LoadTemplateFile(r);
                if (e->templ) recipe = detail::TemplateAccess::recipe(*e->templ);
            } else {
                impl.CompileScene(r, sceneRecipe);
                recipe = &sceneRecipe;
            }
            collect();
            if (!recipe || recipe->objects.empty()) continue;
            // Built for real so that validators see every reference, but left inactive: no
            // creation hook runs, and tearing it down runs none either.
            Scene scene("AssetsCheck");
            std::vector<GameObject*> roots;
            std::vector<Component*> created;
            {
                Scene::LoadBatch hold(scene);
                recipe->Instantiate(scene, nullptr, nullptr, &roots, &created);
                // Must come before `hold` is released, or the batch would end with active objects.
                for (GameObject* g : roots) g->SetActive(false);
            }
            for (size_t k = 0; k < created.size(); ++k) {
                const detail::RecipeComponent& part = recipe->components[k];
                if (part.originFile != r.display) continue;  // checked with the file it comes from
                ValidationContext ctx(db, fmt::format("{}: {} {}", r.display, part.originPath, part.cls->name), sink);
                RunValidators(*part.cls, static_cast<const void*>(created[k]), ctx);
            }
            continue;
        }
        std::ifstream in(r.file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        detail::Json doc;
        detail::ParseJson(impl, text.str(), r.display, doc);
        collect();
    }
    collect();
    return report;
}

}  // namespace eng
