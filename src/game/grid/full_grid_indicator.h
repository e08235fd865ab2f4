// The bouncing marker that tells the player the inventory grid has no free cell. Shown when an
// exploration starts with a full inventory, or when something put into it while exploring (a
// capture, a picked-up drop, an egg) fills it; hidden on the return to the grid.
#pragma once
#include "core/event.h"
#include "game/core/ov_behaviour.h"
#include "scene/object.h"

namespace eng {
class TypeRegistry;
}

namespace menagerie {

class MergeGrid;

class FullGridIndicator : public OVBehaviour {
public:
    static inline FullGridIndicator* Instance = nullptr;

    eng::Ref<MergeGrid> inventory;  // the grid watched; empty: the grid manager's inventory

    static void ShowIndicator(bool show);
    static void HideIndicator() { ShowIndicator(false); }
    // Shows the marker when the inventory has no free open cell.
    static void ShowIfInventoryFull();

    void Awake() override;
    void OnDestroy() override;

private:
    friend void RegisterGridTypes(eng::TypeRegistry&);
    MergeGrid* _Inventory() const;
    void _Watch();
    float _bounceScale = 1.2f;  // [Units: local scale] the top of the bounce
    bool _exploring = false;
    eng::ConnectionBag _connections;
    eng::Ref<MergeGrid> _watched;
    eng::ScopedConnection _inventoryConnection;
};

}  // namespace menagerie
