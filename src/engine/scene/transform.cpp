/*
 * Holds each node's local pose as the source of truth and derives the world pose on demand.
 * Setters go through MarkDirty, which pushes the dirty flag and a new version down the subtree;
 * localToWorldMatrix pulls the other way, refreshing ancestors before it caches its own result.
 * World setters convert into the parent's space and then use the local setters. _parent and the
 * parent's _children must change together, which DetachFromParent and SetParent see to.
 */
#include "scene/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "scene/game_object.h"

namespace eng {

namespace {
// Shared by all transforms, so a version number is not handed out twice, even to different nodes.
uint64_t g_transformVersion = 0;
}

void Transform::MarkDirty() {
    _version = ++g_transformVersion;
    if (_dirty) {
        // Children of a dirty node are dirty already; only versions move.
        for (Transform* c : _children) c->MarkDirty();
        return;
    }
    _dirty = true;
    for (Transform* c : _children) c->MarkDirty();
}

uint64_t Transform::version() const { return _version; }

void Transform::SetLocalPosition(const vec3& p) {
    _localPosition = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const quat& q) {
    _localRotation = glm::normalize(q);
    MarkDirty();
}
void Transform::SetLocalScale(const vec3& s) {
    _localScale = s;
    MarkDirty();
}

const mat4& Transform::localToWorldMatrix() const {
    if (_dirty) {
        // Scale applies first, then rotation, then translation: with scale 2 and position (5, 0,
        // 0), the local point (1, 0, 0) lands at (7, 0, 0) when unrotated and without a parent.
        mat4 local = glm::translate(mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                     glm::scale(mat4(1.0f), _localScale);
        if (_parent) {
            _world = _parent->localToWorldMatrix() * local;
            _worldRotation = glm::normalize(_parent->rotation() * _localRotation);
        } else {
            _world = local;
            _worldRotation = _localRotation;
        }
        _dirty = false;
    }
    return _world;
}

mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

vec3 Transform::position() const { return vec3(localToWorldMatrix()[3]); }

quat Transform::rotation() const {
    // Called for its side effect of refreshing _worldRotation.
    localToWorldMatrix();
    return _worldRotation;
}

vec3 Transform::lossyScale() const {
    if (!_parent) return _localScale;
    // A product per axis that ignores rotation, so it is approximate when a rotated child sits
    // under a non-uniform scale.
    return _parent->lossyScale() * _localScale;
}

void Transform::SetPosition(const vec3& p) {
    if (_parent)
        SetLocalPosition(vec3(_parent->worldToLocalMatrix() * vec4(p, 1.0f)));
    else
        SetLocalPosition(p);
}

void Transform::SetRotation(const quat& q) {
    if (_parent)
        SetLocalRotation(glm::inverse(_parent->rotation()) * q);
    else
        SetLocalRotation(q);
}

void Transform::SetPositionAndRotation(const vec3& p, const quat& q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::LookAt(const vec3& worldTarget, const vec3& worldUp) {
    const vec3 dir = worldTarget - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (glm::dot(dir, dir) < 1e-12f) return;
    SetRotation(LookRotation(dir, worldUp));
}

vec3 Transform::TransformPoint(const vec3& p) const { return vec3(localToWorldMatrix() * vec4(p, 1.0f)); }
vec3 Transform::InverseTransformPoint(const vec3& p) const { return vec3(worldToLocalMatrix() * vec4(p, 1.0f)); }

Transform& Transform::root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return *t;
}

void Transform::DetachFromParent() {
    if (!_parent) return;
    auto& siblings = _parent->_children;
    // Relies on this node being in its parent's list; erasing at end() would be undefined.
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    _parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    if (parent && (parent == this || parent->IsChildOf(*this))) return;  // would make a cycle
    // The world pose is read before the detach, while the old parent still defines it.
    const vec3 wp = position();
    const quat wr = rotation();
    const vec3 ws = lossyScale();
    const bool wasRoot = _parent == nullptr;
    DetachFromParent();
    _parent = parent;
    if (parent) parent->_children.push_back(this);
    _owner->OnParentChanged(wasRoot);
    if (worldPositionStays) {
        _dirty = true;
        SetPosition(wp);
        SetRotation(wr);
        const vec3 ps = parent ? parent->lossyScale() : vec3(1.0f);
        // Divides out the new parent's scale: a world scale of 6 under a parent of 2 becomes 3
        // locally. An axis where the parent is 0 keeps the world value.
        SetLocalScale(
            vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z));
    } else {
        MarkDirty();
    }
}

int Transform::GetSiblingIndex() const {
    if (!_parent) return 0;
    const auto& s = _parent->_children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!_parent) return;
    auto& s = _parent->_children;
    s.erase(std::find(s.begin(), s.end(), this));
    // The index counts positions after removal: moving A to 1 in [A, B, C] gives [B, A, C]. Too
    // large an index means last, which SetAsLastSibling depends on.
    const size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), s.size());
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), this);
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        // The first child of that name is taken with no backtracking, so a later sibling of the
        // same name is not tried if the rest of the path fails.
        for (Transform* c : t->_children)
            if (c->gameObject().name() == name) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(t);
}

Transform* Transform::FindDescendant(std::string_view name) const {
    for (Transform* c : _children) {
        if (c->gameObject().name() == name) return c;
        if (Transform* deeper = c->FindDescendant(name)) return deeper;
    }
    return nullptr;
}

bool Transform::IsChildOf(const Transform& other) const {
    // Starts at this node, so a transform counts as a child of itself.
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &other) return true;
    return false;
}

}  // namespace eng
