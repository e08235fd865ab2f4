#pragma once
#include <string_view>
#include <vector>

#include "core/math.h"

namespace eng {

class GameObject;

// Position, rotation and scale relative to the parent; world values are derived lazily.
class Transform {
public:
    explicit Transform(GameObject& owner) : _owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *_owner; }

    const vec3& localPosition() const { return _localPosition; }
    const quat& localRotation() const { return _localRotation; }
    const vec3& localScale() const { return _localScale; }
    void SetLocalPosition(const vec3& p);
    void SetLocalRotation(const quat& q);
    void SetLocalScale(const vec3& s);
    vec3 localEulerAngles() const { return ToEulerDegrees(_localRotation); }
    void SetLocalEulerAngles(const vec3& degrees) { SetLocalRotation(EulerDegrees(degrees)); }

    vec3 position() const;
    quat rotation() const;
    vec3 lossyScale() const;
    void SetPosition(const vec3& p);
    void SetRotation(const quat& q);
    void SetPositionAndRotation(const vec3& p, const quat& q);
    vec3 eulerAngles() const { return ToEulerDegrees(rotation()); }
    void SetEulerAngles(const vec3& degrees) { SetRotation(EulerDegrees(degrees)); }

    vec3 forward() const { return rotation() * axis::forward; }
    vec3 right() const { return rotation() * axis::right; }
    vec3 up() const { return rotation() * axis::up; }
    void LookAt(const vec3& worldTarget, const vec3& worldUp = axis::up);
    void Translate(const vec3& worldDelta) { SetPosition(position() + worldDelta); }
    void Rotate(const vec3& eulerDegrees) { SetLocalRotation(_localRotation * EulerDegrees(eulerDegrees)); }

    const mat4& localToWorldMatrix() const;
    mat4 worldToLocalMatrix() const;
    vec3 TransformPoint(const vec3& p) const;
    vec3 InverseTransformPoint(const vec3& p) const;
    vec3 TransformDirection(const vec3& d) const { return rotation() * d; }
    vec3 InverseTransformDirection(const vec3& d) const { return glm::inverse(rotation()) * d; }

    Transform* parent() const { return _parent; }
    Transform& root();
    // Keeps the world pose by default, as engines usually do.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    size_t childCount() const { return _children.size(); }
    Transform* GetChild(size_t index) const { return index < _children.size() ? _children[index] : nullptr; }
    const std::vector<Transform*>& children() const { return _children; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    // A descendant by relative path ("Child/Grandchild"); null if absent.
    Transform* Find(std::string_view path) const;
    // The first descendant of that name at any depth, depth-first (a child's whole subtree
    // before its next sibling); inactive ones too; null if none. Not itself.
    Transform* FindDescendant(std::string_view name) const;
    bool IsChildOf(const Transform& other) const;

    // Bumped by every change of this transform or an ancestor; lets systems skip unchanged poses.
    uint64_t version() const;

private:
    friend class GameObject;
    friend class Scene;
    void MarkDirty();
    void DetachFromParent();

    GameObject* _owner;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    vec3 _localPosition{0.0f};
    quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    vec3 _localScale{1.0f};
    mutable mat4 _world{1.0f};
    mutable quat _worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable bool _dirty = true;
    uint64_t _version = 0;
    size_t _rootSlot = 0;  // place among the scene's roots while it is one
};

}  // namespace eng
