/*
 * Wires the buttons of the menus and panels and turns their clicks into state changes, settings or
 * notifications. A button that changes the game state goes through RequestState, which offers an
 * interstitial and gives GAME the new state when the ad manager calls back. The haven bag menu and
 * the inventory button trade places: displaying the first hides the second, and hiding it brings
 * the second back. GoButton::onStartExploration reaches both UIBtnInventory, which shows its
 * button, and MenuFront, which may ask for an ad.
 */
#include "game/ui/menus.h"

#include "game/camera/cam.h"
#include "game/services/ads_manager.h"
#include "game/services/no_internet_manager.h"
#include "game/services/ov_manager.h"
#include "game/services/setting_manager.h"
#include "game/world/black_screen.h"
#include "game/world/go_button.h"
#include "game/world/return_to_grid_trigger.h"
#include "scene/game_object.h"
#include "scene/transform.h"
#include "ui/button.h"

namespace menagerie {

namespace {

AdsManager* Ads() { return OVBehaviour::OVMANAGER ? OVBehaviour::OVMANAGER->adsManager() : nullptr; }

void OpenSettings() {
    if (OVBehaviour::OVMANAGER)
        if (SettingManager* s = OVBehaviour::OVMANAGER->settingManager()) s->Show();
}

}  // namespace

bool AdsAllowedAfterTutorial() {
    return !Game::AB_NoAdsInTuto() && OVBehaviour::GAME && OVBehaviour::GAME->IsTutorialCompleted();
}

// --- UIMenu ---

void UIMenu::OnClick(const eng::Ref<eng::Button>& button, std::function<void()> action) {
    if (button) _connections += button->onClick.Connect(std::move(action));
}

bool UIMenu::RequestState(States to) {
    if (_pending) return false;
    if (BlackScreen::Instance && BlackScreen::Instance->isFading()) return false;
    // Raised before the ad is requested, so a callback that runs at once finds the flag up and
    // clears it. Raised afterwards, it would stay up and block every later press.
    _pending = true;
    // The ad may outlive this menu (a scene torn down under it): the change needs only GAME.
    eng::Ref<UIMenu> self(this);
    auto change = [self, to] {
        if (UIMenu* m = self.get()) m->_pending = false;
        if (GAME) GAME->SetState(to);
    };
    if (AdsManager* ads = Ads())
        ads->ShowInterstitial(change, -1.0f, false);
    else
        change();
    return true;
}

// --- The four flow menus ---

void MenuHome::Awake() {
    UIMenu::Awake();
    OnClick(bPlay, [this] { RequestState(States::Playing); });
    OnClick(bSetting, OpenSettings);
}

void MenuHome::LateUpdate() {
    if (!OVMANAGER) return;
    if (AdsManager* ads = OVMANAGER->adsManager(); ads && ads->IsInterstitialOrRewardedVisible()) return;
    if (NoInternetManager* n = OVMANAGER->noInternetManager()) n->CheckInternet();
}

void MenuGame::Awake() {
    UIMenu::Awake();
    OnClick(bBack, [this] { RequestState(States::Home); });
    OnClick(bSetting, OpenSettings);
}

void MenuWin::Awake() {
    UIMenu::Awake();
    OnClick(bNext, [this] { RequestState(States::Home); });
}

void MenuLose::Awake() {
    UIMenu::Awake();
    OnClick(bRetry, [this] { RequestState(States::Home); });
}

// --- Haven-bag menu ---

void MenuHavreBag::Awake() {
    OVBehaviour::Awake();
    // The haven bag the game holds; the haven bag itself runs the exit on onBackToWorld.
    if (!havreBag && GAME) havreBag = GAME->havreBag;
    if (bBackToWorld) _connections += bBackToWorld->onClick.Connect([this] { onBackToWorld(); });
}

// Prefers the button MenuFront already holds and searches the front layer's children otherwise.
// The search includes inactive objects, because a hidden button sits on a deactivated one.
UIBtnInventory* MenuHavreBag::InventoryButton() const {
    if (!GAME || !GAME->menuFront) return nullptr;
    if (auto* front = dynamic_cast<MenuFront*>(GAME->menuFront.get()); front && front->uiBtnInventory)
        return front->uiBtnInventory.get();
    return GAME->menuFront->GetComponentInChildren<UIBtnInventory>(true);
}

void MenuHavreBag::Display() {
    OVBehaviour::Display();
    if (UIBtnInventory* b = InventoryButton()) b->Hide();
}

void MenuHavreBag::Hide() {
    OVBehaviour::Hide();
    if (UIBtnInventory* b = InventoryButton()) b->Display();
}

// --- Front layer ---

void UIBtnInventory::SetOpenShown(bool shown) {
    if (_btnOpen) _btnOpen->gameObject().SetActive(shown);
}

void UIBtnInventory::Awake() {
    OVBehaviour::Awake();
    _connections += ReturnToGridTrigger::onReturnToGrid.Connect([this] { SetOpenShown(false); });
    _connections += GoButton::onStartExploration.Connect([this] {
        // The callable is tested before it is called, as it may be unset. Without a camera or a
        // callable the avatar counts as outside the bag, and the button shows.
        const bool inBag = CAM && CAM->isPlayerInHavreBag && CAM->isPlayerInHavreBag();
        if (!inBag) SetOpenShown(true);
    });
}

void UIBtnInventory::Display() {
    OVBehaviour::Display();
    // The open button is switched separately from this object, and a return to the grid may have
    // turned it off, so displaying the object is not enough.
    SetOpenShown(true);
}

void MenuFront::Awake() {
    OVBehaviour::Awake();
    if (!uiBtnInventory) uiBtnInventory = GetComponentInChildren<UIBtnInventory>(true);
    _connections += GoButton::onStartExploration.Connect([] {
        if (!AdsAllowedAfterTutorial()) return;
        if (AdsManager* ads = Ads()) ads->ShowInterstitial({}, -1.0f, false);
    });
}

// --- New-monster popup ---

void NewMonPopup::Awake() {
    OVBehaviour::Awake();
    if (bOk) _connections += bOk->onClick.Connect([this] { Hide(); });
}

}  // namespace menagerie
