// Renderer: the base of every visual component. It holds the materials and an optional property
// block; the window reads its world matrix from the object's Transform. Renderers list
// themselves in the scene's RenderRegistry while they are active and enabled.
#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "renderdata/material.h"
#include "scene/component.h"

namespace eng {

enum class RendererKind : uint8_t { Mesh, Particles, Trail, Line, Sprite };

class Renderer : public Component {
public:
    // Designer-set materials, shared with every renderer that uses them.
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    bool castShadows = true;
    bool receiveShadows = true;
    int sortingOrder = 0;  // sprites, particles, trails and lines of the same queue draw in this order

    virtual RendererKind kind() const = 0;

    // The first shared material, or null.
    Material* sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials.front().get(); }
    void SetSharedMaterial(std::shared_ptr<Material> m);

    // This renderer's own copy of its first material: a shared one is copied on first use and
    // put in its place. A renderer without material gets a fresh default one.
    std::shared_ptr<Material> material();
    // Every material, each made this renderer's own as above.
    const std::vector<std::shared_ptr<Material>>& materials();
    void SetMaterials(std::vector<std::shared_ptr<Material>> list) { sharedMaterials = std::move(list); }

    void SetPropertyBlock(const MaterialPropertyBlock& block) { _block = block; }
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = _block; }
    bool HasPropertyBlock() const { return !_block.isEmpty(); }
    const MaterialPropertyBlock& propertyBlock() const { return _block; }

    // What the window paints with: the property block's value if it has one, else the material's.
    color GetEffectiveColor(size_t materialIndex, std::string_view property) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<Material> MakeOwn(size_t index);
    MaterialPropertyBlock _block;
};

}  // namespace eng
