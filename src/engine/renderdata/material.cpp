/*
 * Stores a material's colours, floats and keywords by name and counts changes in a version number.
 * Setters raise the version even when the value is the same, whereas keyword calls do so just for
 * a real change. Lookups of absent names return clear or 0.
 */
#include "renderdata/material.h"

#include <algorithm>

namespace eng {

Material::Material(std::string name_, std::string shader_) : name(std::move(name_)), shader(std::move(shader_)) {
    // color() dereferences the main colour without a check, so it has to exist from construction
    // on.
    _colors.Set(shader_property::kColor, eng::color::white());
    _colors.Set(shader_property::kEmissionColor, eng::color(0, 0, 0, 1));
}

std::shared_ptr<Material> Material::Clone() const {
    // The copy starts with version 0 and no instance owner; neither is carried over.
    auto copy = std::make_shared<Material>(name + " (Instance)", shader);
    copy->mainTexture = mainTexture;
    copy->enableInstancing = enableInstancing;
    copy->renderQueue = renderQueue;
    copy->_colors = _colors;
    copy->_floats = _floats;
    copy->_keywords = _keywords;
    return copy;
}

eng::color Material::GetColor(std::string_view property) const {
    const eng::color* c = _colors.Find(property);
    return c ? *c : eng::color::clear();
}

void Material::SetColor(std::string_view property, const eng::color& c) {
    _colors.Set(property, c);
    Touch();
}

float Material::GetFloat(std::string_view property) const {
    const float* f = _floats.Find(property);
    return f ? *f : 0.0f;
}

void Material::SetFloat(std::string_view property, float value) {
    _floats.Set(property, value);
    Touch();
}

void Material::EnableKeyword(std::string_view keyword) {
    // Keeps keywords unique.
    if (IsKeywordEnabled(keyword)) return;
    _keywords.emplace_back(keyword);
    Touch();
}

void Material::DisableKeyword(std::string_view keyword) {
    if (std::erase(_keywords, keyword) > 0) Touch();
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(_keywords.begin(), _keywords.end(), keyword) != _keywords.end();
}

color MaterialPropertyBlock::GetColor(std::string_view property) const {
    const color* c = _colors.Find(property);
    return c ? *c : color::clear();
}

float MaterialPropertyBlock::GetFloat(std::string_view property) const {
    const float* f = _floats.Find(property);
    return f ? *f : 0.0f;
}

}  // namespace eng
