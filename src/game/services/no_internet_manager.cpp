/*
 * Keeps a full-screen message in step with the device's network state. Awake prepares it hidden,
 * using the scene's canvas if one is set; after that it changes only when CheckInternet is called,
 * so a caller has to poll it.
 */
#include "game/services/no_internet_manager.h"

#include "game/services/device_platform.h"
#include "game/services/i18n_manager.h"
#include "game/services/services_ui.h"
#include "scene/scene.h"

namespace menagerie {

void NoInternetManager::Awake() {
    BaseManager::Awake();
    if (!canvas) {
        using namespace services_ui;
        eng::GameObject& c = Fill(gameObject(), "NoInternetCanvas");
        MakeCanvas(c, kNoInternetOrder);
        Panel(c, kShade);  // it has no button: it only waits for the network
        Label(c, "Message", "noInternet.message", {0, 0}, {440, 200}, 32.0f);
        canvas = &c;
    }
    canvas->SetActive(false);
}

void NoInternetManager::CheckInternet() {
    if (canvas) canvas->SetActive(!scene().GetSystem<DevicePlatform>().internetReachable());
}

}  // namespace menagerie
