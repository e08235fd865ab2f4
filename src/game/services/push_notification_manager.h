// Push notifications: this platform has none, so both operations are empty.
#pragma once
#include <string>
#include <string_view>

#include "game/services/base_manager.h"

namespace menagerie {

class PushNotificationManager : public BaseManager {
public:
    std::string GetStatus() const { return ""; }
    void DeleteNotification(std::string_view /*key*/) {}
};

}  // namespace menagerie
