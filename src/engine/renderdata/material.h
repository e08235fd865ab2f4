// What a visual is painted with: named colour and float properties, shader keywords, a texture.
// Materials are shared between renderers; a renderer that is asked for its `material()` gets
// its own copy, so colouring one entity never colours another.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/math.h"
#include "scene/object.h"

namespace eng {

// Property names the game's shaders read.
namespace shader_property {
inline constexpr std::string_view kColor = "_Color";                  // main colour
inline constexpr std::string_view kEmissionColor = "_EmissionColor";  // added light, with "_EMISSION"
}  // namespace shader_property
inline constexpr std::string_view kEmissionKeyword = "_EMISSION";

// Named overrides; a small flat list because a material has a handful of properties.
template <typename T>
class PropertyList {
public:
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    const T* Find(std::string_view name) const {
        for (const auto& [n, v] : _items)
            if (n == name) return &v;
        return nullptr;
    }
    void Set(std::string_view name, const T& value) {
        for (auto& [n, v] : _items)
            if (n == name) {
                v = value;
                return;
            }
        _items.emplace_back(std::string(name), value);
    }
    bool Remove(std::string_view name) {
        return std::erase_if(_items, [&](const auto& p) { return p.first == name; }) > 0;
    }
    void Clear() { _items.clear(); }
    bool empty() const { return _items.empty(); }
    const std::vector<std::pair<std::string, T>>& items() const { return _items; }

private:
    std::vector<std::pair<std::string, T>> _items;
};

class Material : public Object {
public:
    // Every material of the game's shaders has "_Color" (white) and "_EmissionColor" (black).
    explicit Material(std::string name = "Material", std::string shader = "Lit");
    // A copy with its own properties; the copy's name gets " (Instance)" as engines write it.
    std::shared_ptr<Material> Clone() const;

    std::string name;
    std::string shader;       // "Lit" (flat shaded), "Unlit", "Particle", "Sprite", "UI"
    std::string mainTexture;  // resource path of the texture; empty: plain colour
    bool enableInstancing = true;
    int renderQueue = 2000;  // [Limit: >= 0] transparent materials draw from 3000 up

    // The main colour ("_Color"), the one colour tweens animate.
    const eng::color& color() const { return *_colors.Find(shader_property::kColor); }
    void SetColor(const eng::color& c) { SetColor(shader_property::kColor, c); }

    bool HasProperty(std::string_view property) const { return _colors.Has(property) || _floats.Has(property); }
    bool HasColor(std::string_view property) const { return _colors.Has(property); }
    // Black (0, 0, 0, 0) when the material has no such colour.
    eng::color GetColor(std::string_view property) const;
    void SetColor(std::string_view property, const eng::color& c);
    bool HasFloat(std::string_view property) const { return _floats.Has(property); }
    float GetFloat(std::string_view property) const;  // 0 when absent
    void SetFloat(std::string_view property, float value);

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    const std::vector<std::string>& keywords() const { return _keywords; }

    const PropertyList<eng::color>& colors() const { return _colors; }
    const PropertyList<float>& floats() const { return _floats; }

    // Bumped by every change, so the window can keep uploaded values until it moves.
    uint64_t version() const { return _version; }
    // The renderer this material was copied for, 0 for a shared material.
    uint64_t instanceOwner() const { return _instanceOwner; }

private:
    friend class Renderer;
    void Touch() { ++_version; }
    PropertyList<eng::color> _colors;
    PropertyList<float> _floats;
    std::vector<std::string> _keywords;
    uint64_t _version = 0;
    uint64_t _instanceOwner = 0;
};

// Per-renderer overrides that leave the materials untouched (and shared).
class MaterialPropertyBlock {
public:
    void SetColor(std::string_view property, const color& c) { _colors.Set(property, c); }
    void SetFloat(std::string_view property, float v) { _floats.Set(property, v); }
    bool HasColor(std::string_view property) const { return _colors.Has(property); }
    bool HasFloat(std::string_view property) const { return _floats.Has(property); }
    // Black (0, 0, 0, 0) / 0 when absent.
    color GetColor(std::string_view property) const;
    float GetFloat(std::string_view property) const;
    void Clear() {
        _colors.Clear();
        _floats.Clear();
    }
    bool isEmpty() const { return _colors.empty() && _floats.empty(); }
    const PropertyList<color>& colors() const { return _colors; }
    const PropertyList<float>& floats() const { return _floats; }

private:
    PropertyList<color> _colors;
    PropertyList<float> _floats;
};

}  // namespace eng
