/*
 * Describes the interface components to the type registry, so that designer data can name a class,
 * its base and its fields by string. Each entry pairs a string with a member pointer; renaming the
 * C++ member does not rename the string, and data written with the old string depends on it
 * staying. Members left out, such as the pending flag and the connections of UIMenu, are runtime
 * state that the components build themselves.
 */
#include "game/ui/ui_types.h"

#include "assets/type_registry.h"
#include "game/ui/currency_widgets.h"
#include "game/ui/menu_gallery.h"
#include "game/ui/menus.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/text.h"

namespace menagerie {

void RegisterUiTypes(eng::TypeRegistry& reg) {
    reg.Component<UIMenu>("UIMenu").Base<OVBehaviour>();
    reg.Component<MenuHome>("MenuHome")
        .Base<UIMenu>()
        .Field("bPlay", &MenuHome::bPlay)
        .Field("bSetting", &MenuHome::bSetting);
    reg.Component<MenuGame>("MenuGame")
        .Base<UIMenu>()
        .Field("bBack", &MenuGame::bBack)
        .Field("bSetting", &MenuGame::bSetting)
        .Field("bossBeatenPanel", &MenuGame::bossBeatenPanel);
    reg.Component<MenuWin>("MenuWin").Base<UIMenu>().Field("bNext", &MenuWin::bNext);
    reg.Component<MenuLose>("MenuLose").Base<UIMenu>().Field("bRetry", &MenuLose::bRetry);
    // The havreBag reference is not registered: MenuHavreBag::Awake takes it from GAME when it is
    // empty.
    reg.Component<MenuHavreBag>("MenuHavreBag").Base<OVBehaviour>().Field("bBackToWorld", &MenuHavreBag::bBackToWorld);
    // The member is private and can be named here only because UIBtnInventory declares this
    // function a friend. Moving this entry to another function needs a matching friend
    // declaration.
    reg.Component<UIBtnInventory>("UIBtnInventory").Base<OVBehaviour>().Field("_btnOpen", &UIBtnInventory::_btnOpen);
    reg.Component<MenuFront>("MenuFront").Base<OVBehaviour>().Field("uiBtnInventory", &MenuFront::uiBtnInventory);
    reg.Component<NewMonPopup>("NewMonPopup").Base<OVBehaviour>().Field("bOk", &NewMonPopup::bOk);

    using By = CurrencyButton::ObtainableBy;
    // Gives the enumerators the names used for obtainableBy below. A new enumerator needs its own
    // pair here to have a name.
    reg.Enum<By>("ObtainableBy", {{"Inter", By::Inter}, {"Rewarded", By::Rewarded}, {"Currency", By::Currency}});
    reg.Component<CurrencyButton>("CurrencyButton")
        .Base<OVBehaviour>()
        .Field("value", &CurrencyButton::value)
        .Field("textValue", &CurrencyButton::textValue)
        .Field("typeEarned", &CurrencyButton::typeEarned)
        .Field("obtainableBy", &CurrencyButton::obtainableBy)
        .Field("rewardedIcon", &CurrencyButton::rewardedIcon)
        .Field("typeNeeded", &CurrencyButton::typeNeeded)
        .Field("priceCurrency", &CurrencyButton::priceCurrency)
        .Field("currencyIcon", &CurrencyButton::currencyIcon)
        .Field("priceText", &CurrencyButton::priceText);
    reg.Component<CurrencyDisplay>("CurrencyDisplay")
        .Base<OVBehaviour>()
        .Field("currencyType", &CurrencyDisplay::currencyType)
        .Field("textDisplay", &CurrencyDisplay::textDisplay)
        .Field("tmpDisplay", &CurrencyDisplay::tmpDisplay)
        .Field("currencyIcon", &CurrencyDisplay::currencyIcon)
        .Field("timeAnimCounter", &CurrencyDisplay::timeAnimCounter);
    // Registered on OVBehaviour and not on CurrencyDisplay, so the fields the two have in common
    // are listed again; a change to one list does not reach the other.
    reg.Component<CurrencyDisplayAlone>("CurrencyDisplayAlone")
        .Base<OVBehaviour>()
        .Field("currencyType", &CurrencyDisplayAlone::currencyType)
        .Field("tmpDisplay", &CurrencyDisplayAlone::tmpDisplay)
        .Field("currencyIcon", &CurrencyDisplayAlone::currencyIcon)
        .Field("timeAnimCounter", &CurrencyDisplayAlone::timeAnimCounter);
    reg.Component<MenuGallery>("MenuGallery")
        .Field("menus", &MenuGallery::menus)
        .Field("framesPerMenu", &MenuGallery::framesPerMenu);
}

}  // namespace menagerie
