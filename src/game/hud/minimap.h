// The minimap during an exploration: a panel that shows only while exploring, and one icon per
// monster (and per resource node) that keeps exactly the object of its current state active.
// The picture itself is a top-down camera that sees only the icons' layer.
#pragma once
#include "core/event.h"
#include "core/math.h"
#include "game/core/ov_behaviour.h"
#include "game/resource/resource_zone.h"
#include "game/world/monster_behaviour.h"
#include "scene/object.h"

namespace eng {
class TypeRegistry;
}

namespace menagerie {

class UIMinimap : public OVBehaviour {
public:
    void Start() override;
    void OnDestroy() override;

private:
    eng::ScopedConnection _exploreConnection, _returnConnection;
};

class UIMinimap_Icon : public OVBehaviour {
public:
    void LateUpdate() override;

private:
    friend void RegisterHudTypes(eng::TypeRegistry&);
    friend struct HudTestAccess;

    bool _lockRotation = false;                           // keep the icon's facing fixed in the world
    eng::vec3 _desiredLockedForward{eng::axis::forward};  // the facing to keep
};

class UIMinimap_IconMonster : public UIMinimap_Icon {
public:
    eng::Ref<eng::GameObject> uiWild, uiAlly, uiCapturable;

    MonsterBehaviour* monster() const { return _monster.get(); }

    void Start() override;
    void OnDestroy() override;

protected:
    virtual void _UpdateUI();
    virtual void _ShowUI(MonsterState state);
    virtual eng::GameObject* _GetUI(MonsterState state);
    virtual void _ClearUI();

    eng::Ref<MonsterBehaviour> _monster;

private:
    eng::ScopedConnection _wildConnection, _deathConnection, _catchConnection;
};

// A boss always shows its boss object.
class UIMinimap_IconMonsterBoss : public UIMinimap_IconMonster {
public:
    eng::Ref<eng::GameObject> uiBoss;

protected:
    void _UpdateUI() override;
    eng::GameObject* _GetUI(MonsterState state) override;
};

// A resource node's icon: collectable while the node stands, collected once it is broken.
class UIMinimap_ResourceNode : public OVBehaviour {
public:
    eng::Ref<eng::GameObject> uiCollectable, uiCollected;

    ResourceZone* resourceNode() const { return _resourceNode.get(); }

    void Start() override;
    void OnDestroy() override;

protected:
    virtual void _ShowUI(ResourceNodeState state);
    virtual eng::GameObject* _GetUI(ResourceNodeState state);
    virtual void _ClearUI();

private:
    eng::Ref<ResourceZone> _resourceNode;
    eng::ScopedConnection _deathConnection, _respawnConnection;
};

// Keeps a top-down camera over the avatar (or over `target`), north up, at its own height.
class MinimapCameraFollow : public OVBehaviour {
public:
    eng::Ref<eng::GameObject> target;  // empty: the avatar

    void LateUpdate() override;
};

}  // namespace menagerie
