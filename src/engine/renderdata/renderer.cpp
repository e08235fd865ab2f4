/*
 * Keeps a renderer's material slots and lists the renderer for drawing. Slots hold shared
 * materials until `material()` or `materials()` asks for private ones; MakeOwn then swaps a copy
 * into the slot, so later colour lookups read that copy.
 */
#include "renderdata/renderer.h"

#include "renderdata/render_registry.h"
#include "scene/game_object.h"
#include "scene/scene.h"

namespace eng {

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (sharedMaterials.empty())
        sharedMaterials.push_back(std::move(m));
    else
        sharedMaterials.front() = std::move(m);
}

// The index must be within `sharedMaterials`. A copy owned by another renderer is cloned again.
std::shared_ptr<Material> Renderer::MakeOwn(size_t index) {
    std::shared_ptr<Material>& slot = sharedMaterials[index];
    if (!slot)
        slot = std::make_shared<Material>("Default-Material");
    else if (slot->_instanceOwner == instanceId())
        return slot;
    else
        slot = slot->Clone();
    // Stamped after cloning, so the next call returns this same copy instead of cloning again.
    slot->_instanceOwner = instanceId();
    return slot;
}

std::shared_ptr<Material> Renderer::material() {
    if (sharedMaterials.empty()) sharedMaterials.push_back(nullptr);
    return MakeOwn(0);
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    for (size_t i = 0; i < sharedMaterials.size(); ++i) MakeOwn(i);
    return sharedMaterials;
}

color Renderer::GetEffectiveColor(size_t materialIndex, std::string_view property) const {
    if (const color* c = _block.colors().Find(property)) return *c;
    if (materialIndex < sharedMaterials.size() && sharedMaterials[materialIndex])
        return sharedMaterials[materialIndex]->GetColor(property);
    // Without block value or material, `kColor` reads white and other properties read clear.
    return property == shader_property::kColor ? color::white() : color::clear();
}

// An override in a subclass must call this one, or the renderer is not listed.
void Renderer::OnEnable() { scene().GetSystem<RenderRegistry>().Add(*this); }
void Renderer::OnDisable() { scene().GetSystem<RenderRegistry>().Remove(*this); }

}  // namespace eng
