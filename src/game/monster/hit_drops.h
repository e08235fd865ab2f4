// What a monster may let fall when it is hit. Monsters only ask for it: the drops themselves are
// made by a module above them, whose component answers here.
#pragma once
#include "game/core/ov_behaviour.h"

namespace menagerie {

class HitDrops : public OVBehaviour {
public:
    // At most one drop per call; nothing when there is nothing to drop.
    virtual void DropSomething() = 0;
};

}  // namespace menagerie
