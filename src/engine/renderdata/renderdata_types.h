// Designer fields of the visuals, and the two kinds of designer data they name by resource path:
// materials and sprites, each a data asset of its own (`{"type": "Material", ...}`).
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "assets/handles.h"
#include "core/math.h"
#include "renderdata/material.h"
#include "renderdata/sprite.h"

namespace eng {

class TypeRegistry;

void RegisterRenderDataTypes(TypeRegistry& reg);
// Only the Sprite data asset and the field kind that names one, for modules whose components
// show sprites; RegisterRenderDataTypes includes it.
void RegisterSpriteTypes(TypeRegistry& reg);

// A material file. Every renderer that names the same file shares its one Material (and keeps
// the file loaded); asking a renderer for its own `material()` copies it as usual.
class MaterialAsset final : public DataAsset {
public:
    std::string shader = "Lit";                      // "Lit", "Unlit", "Particle", "Sprite" or "UI"
    std::string mainTexture;                         // resource path; empty: plain colour
    eng::color color = eng::color::white();          // "_Color"
    bool emission = false;                           // the "_EMISSION" keyword
    eng::color emissionColor = eng::color::black();  // "_EmissionColor"
    int renderQueue = 2000;                          // [Limit: >= 0] transparent materials draw from 3000 up
    bool enableInstancing = true;

    const std::shared_ptr<Material>& material() const { return _material; }

protected:
    void OnLoaded() override;

private:
    std::shared_ptr<Material> _material;
};

// A sprite file; the sprite's name is the file's name ("Heart" for sprites/Heart.asset.json).
class SpriteAsset final : public DataAsset, public Sprite {
protected:
    void OnLoaded() override;
};

// By resource path, through the open database; null (logged unless the file is missing) when
// there is none. The result keeps its file loaded.
std::shared_ptr<Material> LoadMaterial(std::string_view path);
SpriteRef LoadSprite(std::string_view path);

}  // namespace eng
