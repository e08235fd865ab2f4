// Keeps a fixed world-space offset from its parent (or a chosen target) and a fixed rotation,
// whatever its parent's rotation: labels and markers that must not turn with what carries them.
#pragma once
#include "core/math.h"
#include "game/core/ov_behaviour.h"
#include "scene/object.h"

namespace eng {
class TypeRegistry;
}

namespace menagerie {

class PositionOffsetWorld : public OVBehaviour {
public:
    eng::Ref<eng::GameObject> customTarget;  // the parent when unset
    eng::vec3 originalWorldPosOffset{0.0f};  // recorded on the first frame
    eng::vec3 worldPosOffset{0.0f};

    void Start() override;
    void LateUpdate() override;

private:
    friend void RegisterZoneTypes(eng::TypeRegistry&);
    bool _shouldUseOriginalPosition = true;
    bool _useTargetLocalScaleToComputeWorldPos = false;
};

// A marker for the scene's teleport points; it has no behaviour.
class ManagerTeleporter : public OVBehaviour {};

}  // namespace menagerie
