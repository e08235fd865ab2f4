/*
 * Connects the render data types to the asset and type systems. RegisterRenderDataTypes gives the
 * type registry the names, fields, parsers and validators of meshes, particles, materials,
 * sprites, lights and the renderer components. When a field names a material or a sprite by path,
 * its parser calls LoadMaterial or LoadSprite, which fetch the asset through Resources and return
 * a pointer to the object inside it. The OnLoaded methods prepare that object from the asset's
 * fields, so they have to run before a load can return a usable material.
 */
#include "renderdata/renderdata_types.h"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "assets/resources.h"
#include "assets/type_registry.h"
#include "renderdata/light.h"
#include "renderdata/line_renderer.h"
#include "renderdata/mesh_renderer.h"
#include "renderdata/particle_system.h"
#include "renderdata/sprite_renderer.h"
#include "renderdata/trail_renderer.h"

namespace eng {

namespace {

// The shader names a material asset may use, compared exactly, case included. The validator's
// error message spells out the same list, so a new shader has to be added in both places.
constexpr std::array<std::string_view, 5> kShaders = {"Lit", "Unlit", "Particle", "Sprite", "UI"};

// An empty path is a failure here, unlike for sprites, where it means none. On failure the output
// keeps its old value, because it is assigned only after the load has succeeded.
bool ParseMaterial(std::string_view path, std::shared_ptr<Material>& out) {
    if (path.empty()) return false;
    std::shared_ptr<Material> m = LoadMaterial(path);
    if (!m) return false;
    out = std::move(m);
    return true;
}

bool ParseSprite(std::string_view path, SpriteRef& out) {
    // Clearing a sprite field is a valid request, so this reports success; false is left for a
    // path that does not load.
    if (path.empty()) {
        out.reset();
        return true;
    }
    SpriteRef s = LoadSprite(path);
    if (!s) return false;
    out = std::move(s);
    return true;
}

// As for templates and data assets: a picture that is not there, or a path that the assets'
// resolver refuses, is named with its field.
void CheckTexture(ValidationContext& ctx, std::string_view field, const std::string& path) {
    // No texture at all is allowed, and a built-in texture is recognised by its name, so neither
    // is looked up as a file.
    if (path.empty() || IsBuiltinTexture(path)) return;
    std::string why;
    if (ctx.assets().ResolveFile(path, ".png", &why)) return;
    // The resolver's own reason wins when it gives one. Otherwise the message names the path, for
    // example: no texture "crate".
    ctx.Error(field, why.empty() ? fmt::format("no texture \"{}\"", path) : why);
}

}  // namespace

// Builds the runtime material from the asset's fields once they have been read. The values are
// handed over at this moment, so a later change to a field of the asset does not reach the
// material by itself.
void MaterialAsset::OnLoaded() {
    auto m = std::make_shared<Material>(name(), shader);
    m->mainTexture = mainTexture;
    m->renderQueue = renderQueue;
    m->enableInstancing = enableInstancing;
    m->SetColor(color);
    // The emission colour is stored even when emission is off. The keyword below is set only when
    // it is on, so the two have to be looked at together.
    m->SetColor(shader_property::kEmissionColor, emissionColor);
    if (emission) m->EnableKeyword(kEmissionKeyword);
    // Stored last, so the asset never holds a half-configured material.
    _material = std::move(m);
}

// Both bases have something called name, hence the qualifiers. The sprite's other values are
// registered as fields of the asset and are filled in directly, so only the name has to be copied
// over.
void SpriteAsset::OnLoaded() { Sprite::name = DataAsset::name(); }

// Both share the asset's ownership, so the database keeps the file while anything uses it and
// every later load hands out the same object.
std::shared_ptr<Material> LoadMaterial(std::string_view path) {
    AssetRef<MaterialAsset> a = Resources::Load<MaterialAsset>(path);
    // Covers both a path that does not load and an asset that holds no material, so the caller has
    // a single null to test for.
    if (!a || !a->material()) return nullptr;
    // The aliasing constructor of shared_ptr: the result points at the material but counts as a
    // reference to the asset. Returning the asset's inner pointer instead would keep the material
    // alive but let the asset go.
    return std::shared_ptr<Material>(a.shared(), a->material().get());
}

SpriteRef LoadSprite(std::string_view path) {
    AssetRef<SpriteAsset> a = Resources::Load<SpriteAsset>(path);
    if (!a) return nullptr;
    // Same aliasing as for materials, except that the sprite is a base of the asset itself, so the
    // cast selects that part and no separate object exists.
    return SpriteRef(a.shared(), static_cast<const Sprite*>(a.get()));
}

// Registered twice when the interface registers too: keep it free of validators, which would
// then run twice.
void RegisterSpriteTypes(TypeRegistry& reg) {
    // The fields belong to Sprite but are registered on the asset type that inherits them, so
    // loading an asset writes straight into the sprite that LoadSprite hands out.
    reg.Asset<SpriteAsset>("Sprite")
        .Field("texture", &Sprite::texture)
        .Field("tint", &Sprite::tint)
        .Field("uvRect", &Sprite::uvRect)
        .Field("size", &Sprite::size)
        .Field("border", &Sprite::border)
        .Field("pivot", &Sprite::pivot)
        .Field("pixelsPerUnit", &Sprite::pixelsPerUnit);
    // By resource path; "" for none.
    reg.Custom<SpriteRef>("Sprite", ParseSprite);
}

// Goes from the simple to the composed: enums first, then assets and path parsers, then structs,
// then the components whose fields use them. The registered strings are separate from the C++
// names, so renaming a member does not change the name data uses, while changing a string does.
void RegisterRenderDataTypes(TypeRegistry& reg) {
    // A new mesh kind needs an entry here as well as in MeshKindName; the two lists are kept by
    // hand and use the same spelling.
    reg.Enum<MeshKind>("MeshKind", {{"None", MeshKind::None},
                                    {"Box", MeshKind::Box},
                                    {"RoundedBox", MeshKind::RoundedBox},
                                    {"Sphere", MeshKind::Sphere},
                                    {"Capsule", MeshKind::Capsule},
                                    {"Cylinder", MeshKind::Cylinder},
                                    {"Cone", MeshKind::Cone},
                                    {"Torus", MeshKind::Torus},
                                    {"Plane", MeshKind::Plane},
                                    {"GroundPatch", MeshKind::GroundPatch}});
    reg.Enum<ParticleSimulationSpace>("ParticleSimulationSpace", {{"Local", ParticleSimulationSpace::Local},
                                                                  {"World", ParticleSimulationSpace::World}});
    // ParticleStopBehavior has no table of its own because it is only an argument of Stop and not
    // a field of the component.
    reg.Enum<ParticleStopAction>("ParticleStopAction", {{"None", ParticleStopAction::None},
                                                        {"Disable", ParticleStopAction::Disable},
                                                        {"Destroy", ParticleStopAction::Destroy}});
    reg.Enum<ParticleShape>("ParticleShape", {{"Sphere", ParticleShape::Sphere},
                                              {"Hemisphere", ParticleShape::Hemisphere},
                                              {"Cone", ParticleShape::Cone},
                                              {"Box", ParticleShape::Box}});
    reg.Enum<LightType>("LightType", {{"Directional", LightType::Directional}, {"Point", LightType::Point}});

    reg.Asset<MaterialAsset>("Material")
        .Field("shader", &MaterialAsset::shader)
        .Field("mainTexture", &MaterialAsset::mainTexture)
        .Field("color", &MaterialAsset::color)
        .Field("emission", &MaterialAsset::emission)
        .Field("emissionColor", &MaterialAsset::emissionColor)
        .Field("renderQueue", &MaterialAsset::renderQueue)
        .Field("enableInstancing", &MaterialAsset::enableInstancing);
    // Both checks run without an early return, so a material with a wrong shader and a missing
    // texture reports both at once.
    reg.AddValidator<MaterialAsset>([](const MaterialAsset& m, ValidationContext& ctx) {
        if (std::find(kShaders.begin(), kShaders.end(), m.shader) == kShaders.end())
            ctx.Error("shader", fmt::format("unknown shader \"{}\" (Lit, Unlit, Particle, Sprite or UI)", m.shader));
        CheckTexture(ctx, "mainTexture", m.mainTexture);
    });
    // Here rather than with the sprite's fields, which are registered twice.
    reg.AddValidator<SpriteAsset>(
        [](const SpriteAsset& sprite, ValidationContext& ctx) { CheckTexture(ctx, "texture", sprite.texture); });
    // Fields name materials by resource path.
    reg.Custom<std::shared_ptr<Material>>("Material", ParseMaterial);
    // Brings in the sprite asset and its path parser, which the sprite field of SpriteRenderer
    // below relies on.
    RegisterSpriteTypes(reg);

    // Every field is registered whatever the kind; which of them count is decided by the kind, so
    // a sphere simply ignores tubeRadius.
    reg.Struct<MeshShape>("MeshShape")
        .Field("kind", &MeshShape::kind)
        .Field("size", &MeshShape::size)
        .Field("radius", &MeshShape::radius)
        .Field("height", &MeshShape::height)
        .Field("tubeRadius", &MeshShape::tubeRadius)
        .Field("roughness", &MeshShape::roughness)
        .Field("segments", &MeshShape::segments)
        .Field("seed", &MeshShape::seed);
    reg.Struct<ParticleBurst>("ParticleBurst")
        .Field("time", &ParticleBurst::time)
        .Field("count", &ParticleBurst::count);

    // The fields common to all renderers are listed once here, and the five renderer components
    // below take them over through Base. The materials are given as paths and go through
    // ParseMaterial.
    reg.Component<Renderer>("Renderer")
        .Field("sharedMaterials", &Renderer::sharedMaterials)
        .Field("castShadows", &Renderer::castShadows)
        .Field("receiveShadows", &Renderer::receiveShadows)
        .Field("sortingOrder", &Renderer::sortingOrder);
    reg.Component<MeshRenderer>("MeshRenderer").Base<Renderer>().Field("mesh", &MeshRenderer::mesh);
    // Only the settings are registered. The playing state, the cycle time and the living particles
    // are left out, so they are not part of the effect's data.
    reg.Component<ParticleSystem>("ParticleSystem")
        .Base<Renderer>()
        .Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("bursts", &ParticleSystem::bursts)
        .Field("emissionEnabled", &ParticleSystem::emissionEnabled)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("shape", &ParticleSystem::shape)
        .Field("shapeRadius", &ParticleSystem::shapeRadius)
        .Field("shapeAngle", &ParticleSystem::shapeAngle)
        .Field("shapeBoxSize", &ParticleSystem::shapeBoxSize)
        .Field("simulationSpace", &ParticleSystem::simulationSpace)
        .Field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
        .Field("endSizeMultiplier", &ParticleSystem::endSizeMultiplier)
        .Field("endAlpha", &ParticleSystem::endAlpha)
        .Field("stopAction", &ParticleSystem::stopAction)
        .Field("randomSeed", &ParticleSystem::randomSeed);
    // Trails and lines have widths and colours of the same names, but share only the Renderer
    // fields through Base, so each lists its own.
    reg.Component<TrailRenderer>("TrailRenderer")
        .Base<Renderer>()
        .Field("time", &TrailRenderer::time)
        .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .Field("startWidth", &TrailRenderer::startWidth)
        .Field("endWidth", &TrailRenderer::endWidth)
        .Field("startColor", &TrailRenderer::startColor)
        .Field("endColor", &TrailRenderer::endColor)
        .Field("emitting", &TrailRenderer::emitting);
    reg.Component<LineRenderer>("LineRenderer")
        .Base<Renderer>()
        .Field("positions", &LineRenderer::positions)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("loop", &LineRenderer::loop)
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("startColor", &LineRenderer::startColor)
        .Field("endColor", &LineRenderer::endColor);
    reg.Component<SpriteRenderer>("SpriteRenderer")
        .Base<Renderer>()
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY);
    // A light is not a renderer, so it has no Base here and takes no materials, shadow flags or
    // sorting order from one.
    reg.Component<Light>("Light")
        .Field("type", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("shadows", &Light::shadows);
}

}  // namespace eng
