// Handles that game code keeps to designer data: data assets (typed records loaded from
// *.asset.json) and templates (object trees loaded from *.prefab.json). Both are shared: the
// asset database caches one copy per file, and a handle keeps its target loaded.
#pragma once
#include <memory>
#include <string>
#include <type_traits>

#include "core/math.h"
#include "scene/game_object.h"
#include "scene/scene.h"

namespace eng {

class AssetDatabase;
namespace detail {
struct Recipe;
struct TemplateAccess;
// Whether `object` is a U (always, when U is one of its static bases).
template <typename U, typename B>
bool IsA(const B& object) {
    if constexpr (std::is_base_of_v<U, B>)
        return true;
    else
        return dynamic_cast<const U*>(&object) != nullptr;
}
}  // namespace detail

// Base of every data-asset class (SO_MergeDatas, SO_MergeFamily...).
class DataAsset {
public:
    DataAsset() = default;
    DataAsset(const DataAsset&) = delete;
    DataAsset& operator=(const DataAsset&) = delete;
    virtual ~DataAsset() = default;

    // The file name without ".asset.json" ("Crystal"), and the resource path it was loaded from.
    const std::string& name() const { return _name; }
    const std::string& path() const { return _path; }

protected:
    // After every field is set; a place to build lookup tables.
    virtual void OnLoaded() {}

private:
    friend class AssetDatabase;
    std::string _name;
    std::string _path;
};

// A typed, shared handle to a data asset; empty when unset or when the asset failed to load.
template <typename T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(std::nullptr_t) {}
    explicit AssetRef(std::shared_ptr<T> asset) : _asset(std::move(asset)) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    AssetRef(const AssetRef<U>& other) : _asset(other.shared()) {}

    T* get() const { return _asset.get(); }
    T* operator->() const { return _asset.get(); }
    T& operator*() const { return *_asset; }
    explicit operator bool() const { return _asset != nullptr; }
    bool operator==(const AssetRef& o) const { return _asset == o._asset; }
    bool operator==(std::nullptr_t) const { return _asset == nullptr; }
    const std::shared_ptr<T>& shared() const { return _asset; }
    void Reset() { _asset.reset(); }

private:
    std::shared_ptr<T> _asset;
};

// A compiled template: instantiating it costs object creation and field copies, no parsing.
class Template final : public ObjectTemplate {
public:
    Template();
    ~Template() override;

    // Creates the tree under `parent` (the root keeps the template's local pose); creation hooks
    // run once every field and reference of the new objects is set. Null if the template is empty.
    GameObject* Instantiate(Scene& scene, Transform* parent) const override;
    // The same, with the root placed at a world position and rotation.
    GameObject* Instantiate(Scene& scene, const vec3& worldPosition, const quat& worldRotation,
                            Transform* parent = nullptr) const;

    // The resource path ("prefabs/grid/Slot") and the root's local rotation as designed.
    const std::string& path() const { return _path; }
    quat rootRotation() const;
    // True when loading it (or something it uses) reported errors.
    bool hadErrors() const { return _hadErrors; }

private:
    friend struct detail::TemplateAccess;
    std::string _path;
    std::unique_ptr<detail::Recipe> _recipe;
    bool _hadErrors = false;
};

// A handle to a template whose root carries a T (any root when T is GameObject).
template <typename T = GameObject>
class TemplateRef {
public:
    TemplateRef() = default;
    TemplateRef(std::nullptr_t) {}
    explicit TemplateRef(std::shared_ptr<const Template> t) : _template(std::move(t)) {}
    template <typename U>
    explicit TemplateRef(const TemplateRef<U>& other) : _template(other.shared()) {}

    // The root's T (or the root object): null when unset or when the root has no T.
    T* Instantiate(Scene& scene, Transform* parent = nullptr) const {
        return _template ? Pick(_template->Instantiate(scene, parent)) : nullptr;
    }
    T* Instantiate(Transform& parent) const { return Instantiate(parent.gameObject().scene(), &parent); }
    T* Instantiate(Scene& scene, const vec3& worldPosition, const quat& worldRotation,
                   Transform* parent = nullptr) const {
        return _template ? Pick(_template->Instantiate(scene, worldPosition, worldRotation, parent)) : nullptr;
    }

    const Template* get() const { return _template.get(); }
    const Template* operator->() const { return _template.get(); }
    explicit operator bool() const { return _template != nullptr; }
    bool operator==(const TemplateRef& o) const { return _template == o._template; }
    const std::shared_ptr<const Template>& shared() const { return _template; }
    void Reset() { _template.reset(); }

private:
    static T* Pick(GameObject* root) {
        if constexpr (std::is_same_v<T, GameObject>)
            return root;
        else
            return root ? root->GetComponent<T>() : nullptr;
    }
    std::shared_ptr<const Template> _template;
};

}  // namespace eng
