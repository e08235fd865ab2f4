// The overlay shown while the device has no network. It has no button: it goes away by itself
// when the network comes back.
#pragma once
#include "game/services/base_manager.h"
#include "scene/object.h"

namespace menagerie {

class NoInternetManager : public BaseManager {
public:
    eng::Ref<eng::GameObject> canvas;

    void Awake() override;
    // Shows the overlay exactly while the device reports no network reachability.
    void CheckInternet();
    bool shown() const { return canvas && canvas->activeSelf(); }
};

}  // namespace menagerie
