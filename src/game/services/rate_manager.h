// The rate-the-game popup. Its content belongs to the services layer's remote side; the ads
// facade only needs to know whether it is on screen.
#pragma once
#include "game/services/base_manager.h"

namespace menagerie {

class RateManager : public BaseManager {
public:
    bool IsShow() const { return _show; }
    void Show() { _show = true; }
    void Close() { _show = false; }

private:
    bool _show = false;
};

}  // namespace menagerie
