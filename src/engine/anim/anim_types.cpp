/*
 * Registers the animator's designer fields for loading: ParseController turns a written path into
 * a shared controller, and a validator passes on the problems that the controller found in itself.
 */
#include "anim/anim_types.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "anim/animator.h"
#include "anim/animator_controller.h"
#include "assets/resources.h"
#include "assets/type_registry.h"

namespace eng {

namespace {

constexpr std::string_view kControllerSuffix = ".controller.json";

// Read from the database being loaded; a broken controller file logs its own error.
bool ParseController(std::string_view path, std::shared_ptr<const AnimatorController>& out) {
    // An empty path is a valid value for no controller, so it succeeds with a null pointer; the
    // failures below leave `out` untouched.
    if (path.empty()) {
        out.reset();
        return true;
    }
    AssetDatabase* db = AssetDatabase::Active();
    if (!db) return false;
    std::string file(path);
    // The suffix is optional: "anim/monster" and "anim/monster.controller.json" both load the
    // second name.
    if (!file.ends_with(kControllerSuffix)) file += kControllerSuffix;
    const std::optional<std::string> text = db->LoadText(file);
    if (!text) return false;
    auto controller = AnimatorController::FromJson(*text, file);
    if (!controller) return false;
    out = std::move(controller);
    return true;
}

}  // namespace

void RegisterAnimTypes(TypeRegistry& reg) {
    reg.Custom<std::shared_ptr<const AnimatorController>>("AnimatorController", ParseController);
    reg.Component<Animator>("Animator").Field("controller", &Animator::controller).Field("speed", &Animator::speed);

    // Transitions the controller left out only show at run time otherwise.
    reg.AddValidator<Animator>([](const Animator& a, ValidationContext& ctx) {
        if (!a.controller) return;
        for (const std::string& problem : a.controller->problems()) ctx.Error("controller", problem);
    });
}

}  // namespace eng
