/*
 * Feeds bubbles to one grid on a timer. Update gathers game time until the wait is over, checks
 * the grid for room and for live bubbles, lets Draw pick a reward and hands it to AddBubble. The
 * timer restarts only after that attempt, so a full grid delays a bubble without starting a new
 * wait.
 */
#include "game/bubble/bubble_spawner.h"

#include "core/random.h"
#include "core/time.h"
#include "game/bubble/base_bubble.h"
#include "game/merge/merge_grid.h"
#include "game/merge/merge_grid_slot.h"
#include "game/world/player.h"

namespace menagerie {

int BubbleSpawner::BubblesOnGrid() const {
    const MergeGrid* g = grid.get();
    if (!g) return 0;
    int count = 0;
    for (const auto& row : g->list2DSlots().listArrays)
        for (const auto& ref : row.listCells) {
            const MergeGridSlot* slot = ref.get();
            const auto* bubble = slot ? dynamic_cast<const BaseBubble*>(slot->gridObject()) : nullptr;
            // A bubble that is shrinking away no longer counts towards the limit.
            if (bubble && !bubble->IsDestroyed() && !bubble->hasExpired()) ++count;
        }
    return count;
}

const BubbleReward* BubbleSpawner::Draw() const {
    int sum = 0;
    for (const BubbleReward& r : rewards) sum += std::max(0, r.weight);
    if (sum <= 0) return nullptr;
    // Weights 3, 0 and 1 sum to 4: draws 1 to 3 take the first reward, 4 the third, and a zero
    // weight is never picked.
    const int draw = eng::Random::Range(1, sum + 1);
    int running = 0;
    for (const BubbleReward& r : rewards) {
        running += std::max(0, r.weight);
        if (running >= draw) return &r;
    }
    return nullptr;
}

void BubbleSpawner::Update() {
    if (_nextIn < 0.0f) _nextIn = _firstDelay;
    const float dt = eng::Time::deltaTime;
    // Frozen (an ad on screen) or out exploring: the wait stands still.
    if (dt <= 0.0f || (PLAYER && !PLAYER->isInGrid())) return;
    _timer += dt;
    if (_timer < _nextIn) return;
    MergeGrid* g = grid.get();
    // No room, or enough bubbles already: it comes as soon as there is.
    if (!g || !g->HasFreeSpace() || BubblesOnGrid() >= _maxBubbles) return;
    const BubbleReward* reward = Draw();
    if (reward) AddBubble(*g, reward->family, reward->tier);
    _timer = 0.0f;
    _nextIn = _interval;
}

}  // namespace menagerie
