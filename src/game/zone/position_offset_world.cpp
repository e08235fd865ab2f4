/*
 * Places the object in LateUpdate at an anchor plus a world-space offset, with a fixed half turn
 * about y. The anchor is customTarget, else the parent, else the world origin.
 */
#include "game/zone/position_offset_world.h"

#include "scene/game_object.h"
#include "scene/transform.h"

namespace menagerie {

void PositionOffsetWorld::Start() {
    transform().SetRotation(eng::EulerDegrees(eng::vec3(0.0f, 180.0f, 0.0f)));
    const eng::Transform* parent = transform().parent();
    originalWorldPosOffset = transform().position() - (parent ? parent->position() : eng::vec3(0.0f));
}

void PositionOffsetWorld::LateUpdate() {
    const eng::Transform* parent = transform().parent();
    const eng::vec3 anchor =
        customTarget ? customTarget->transform().position() : (parent ? parent->position() : eng::vec3(0.0f));
    eng::vec3 offset = _shouldUseOriginalPosition ? originalWorldPosOffset : worldPosOffset;
    // Scaled per axis: an offset of (0, 2, 0) with a target scale of 3 becomes (0, 6, 0).
    if (_useTargetLocalScaleToComputeWorldPos && customTarget) offset *= customTarget->transform().localScale();
    // The turn is held too: a child would otherwise turn with its parent.
    transform().SetPositionAndRotation(anchor + offset, eng::EulerDegrees(eng::vec3(0.0f, 180.0f, 0.0f)));
}

}  // namespace menagerie
