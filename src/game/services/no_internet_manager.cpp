#include "game/services/no_internet_manager.h"

#include "game/services/device_platform.h"
#include "game/services/i18n_manager.h"
#include "scene/scene.h"

namespace menagerie {

void NoInternetManager::Awake() {
    BaseManager::Awake();
    if (!canvas) {
        eng::GameObject& c = scene().CreateObject("NoInternetCanvas", &transform());
        c.AddComponent<I18nText>().SetKey("noInternet.message");
        canvas = &c;
    }
    canvas->SetActive(false);
}

void NoInternetManager::CheckInternet() {
    if (canvas) canvas->SetActive(!scene().GetSystem<DevicePlatform>().internetReachable());
}

}  // namespace menagerie
