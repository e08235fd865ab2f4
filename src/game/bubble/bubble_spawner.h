// Brings reward bubbles to the haven bag: while the avatar is on the grid (or in a scene without
// one), a bubble wrapping an object drawn from a weighted list appears in the first free cell of
// the grid after a while, and again after each interval, never more than a few at once. Nothing
// is saved: a bubble is a chance offered now.
#pragma once
#include <vector>

#include "game/core/ov_behaviour.h"
#include "game/merge/merge_family.h"
#include "scene/object.h"

namespace eng {
class TypeRegistry;
}

namespace menagerie {

class MergeGrid;

struct BubbleReward {
    MergeFamily family = MergeFamily::Crystal;
    int tier = 0;
    int weight = 1;  // [Limit: >= 0]
};

class BubbleSpawner : public OVBehaviour {
public:
    eng::Ref<MergeGrid> grid;  // where bubbles appear
    std::vector<BubbleReward> rewards;

    float timeUntilNext() const { return _nextIn - _timer; }
    int BubblesOnGrid() const;
    // The reward of a uniform draw over 1..(sum of weights): the first whose running total reaches it.
    const BubbleReward* Draw() const;

    void Update() override;

private:
    friend void RegisterBubbleTypes(eng::TypeRegistry&);
    friend struct BubbleSpawnerTestAccess;
    float _firstDelay = 45.0f;  // [Units: s] on the grid, before the first bubble of a run
    float _interval = 90.0f;    // [Units: s] on the grid, between two bubbles
    int _maxBubbles = 1;        // on the grid at once
    float _timer = 0.0f;
    float _nextIn = -1.0f;  // set from _firstDelay on the first frame
};

}  // namespace menagerie
