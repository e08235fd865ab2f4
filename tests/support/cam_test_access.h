// The game camera's designed damping is a private designer field; tests that build the camera in
// code set it through this friend.
#pragma once
#include "core/math.h"
#include "game/camera/cam.h"

namespace menagerie {

struct CamTestAccess {
    static eng::vec3& baseDamping(Cam& c) { return c._baseDamping; }
};

}  // namespace menagerie
