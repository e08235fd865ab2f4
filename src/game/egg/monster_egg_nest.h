// A nest in the world that grows an egg after `respawnDelay` seconds, also while the game is
// closed. The avatar walking into it takes the egg onto the inventory grid.
#pragma once
#include "game/offline/offline_element.h"
#include "scene/object.h"

namespace eng {
class Collider;
}

namespace menagerie {

class MonsterEgg;

class MonsterEggNest : public OfflineElement {
public:
    eng::Ref<eng::GameObject> eggParent;  // where the egg sits
    eng::Ref<eng::Collider> myCollider;   // trigger, enabled only while an egg is there
    float respawnDelay = 600.0f;          // [Units: s] [Limit: >= 0] from taking an egg to the next
    eng::Ref<MonsterEgg> currentEgg;

    void SpawnEgg();
    // Takes the egg onto the inventory; false when there is none or the inventory is full.
    bool CollectEgg();
    void ComputeThingWithElapsedTime(float elapsedTime) override;

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider& other) override;

protected:
    void _SanitizeLoadedTimer() override;

private:
    friend void RegisterEggTypes(eng::TypeRegistry&);
    bool _warnedNoTemplate = false;
};

}  // namespace menagerie
