// What the services layer asks of the device besides ads: network reachability and the system
// browser. Headless, reachability is a setting (the sim's "network" command switches it) and
// opened pages are only kept; the window installs a real opener.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/scene.h"

namespace menagerie {

class DevicePlatform : public eng::SceneSystem {
public:
    explicit DevicePlatform(eng::Scene& scene) : eng::SceneSystem(scene) {}

    // The platform's browser launcher (the window sets it); empty: pages are only recorded.
    static inline std::function<void(std::string_view)> urlOpener;

    bool internetReachable() const { return _reachable; }
    void SetInternetReachable(bool reachable) { _reachable = reachable; }

    // Only http and https addresses go out; anything else is refused with a warning.
    bool OpenURL(std::string_view url);
    const std::vector<std::string>& openedUrls() const { return _opened; }

private:
    bool _reachable = true;
    std::vector<std::string> _opened;
};

}  // namespace menagerie
