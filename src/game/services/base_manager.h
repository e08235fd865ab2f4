// Base of every services manager: the services root and, through it, the configuration and
// the other managers.
#pragma once
#include "game/core/ov_behaviour.h"
#include "game/services/ov_config.h"

namespace menagerie {

class OVDataManager;

class BaseManager : public OVBehaviour {
public:
    void Awake() override { OVBehaviour::Awake(); }

    // The root's configuration; the defaults when there is no root yet.
    static const OVConfig& config();
    // The root's store of services keys; null without a root.
    static OVDataManager* ovData();
};

}  // namespace menagerie
