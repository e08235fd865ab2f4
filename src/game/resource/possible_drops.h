// A monster's drop table: on every hit one entry is drawn at random; an empty entry, like an
// empty table, drops nothing.
#pragma once
#include <vector>

#include "assets/handles.h"
#include "game/monster/hit_drops.h"

namespace eng {
class TypeRegistry;
}

namespace menagerie {

class DropBase;

class PossibleDrops : public HitDrops {
public:
    static constexpr float kScatter = 2.0f;  // [Units: wu] around the monster

    std::vector<eng::TemplateRef<DropBase>> possibleDrops;

    void DropSomething() override;
};

}  // namespace menagerie
