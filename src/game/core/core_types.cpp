/*
 * Registers the core components, their enums and the sprite types with the type registry,
 * including the fields designers fill in. Registration runs from base to derived: OVBehaviour
 * comes before the components that name it as Base, and ADataManager and AResourcesManager before
 * their concrete classes. Sprite types and enums lead, since fields further down use them.
 */
#include "game/core/core_types.h"

#include "assets/type_registry.h"
#include "game/core/currency_manager.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"
#include "game/core/resources_manager.h"
#include "renderdata/renderdata_types.h"

namespace menagerie {

void RegisterCoreTypes(eng::TypeRegistry& reg) {
    eng::RegisterSpriteTypes(reg);  // a currency's icon is a sprite
    // Each value is paired with its name by hand, so a new state has to be added here as well as
    // in the enum.
    reg.Enum<States>("States", {{"None", States::None},
                                {"Home", States::Home},
                                {"Playing", States::Playing},
                                {"Lose", States::Lose},
                                {"Win", States::Win}});
    reg.Enum<CurrencyType>("CurrencyType", {{"None", CurrencyType::None},
                                            {"Gold", CurrencyType::Gold},
                                            {"Gem", CurrencyType::Gem},
                                            {"Key", CurrencyType::Key}});

    // Registered without fields of its own; it serves the entries below as their base.
    reg.Component<OVBehaviour>("OVBehaviour");
    reg.Component<Map>("Map").Base<OVBehaviour>();
    reg.Component<Game>("Game")
        .Base<OVBehaviour>()
        .Field("defaultState", &Game::defaultState)
        .Field("menuGame", &Game::menuGame)
        .Field("menuHome", &Game::menuHome)
        .Field("menuLose", &Game::menuLose)
        .Field("menuWin", &Game::menuWin)
        .Field("menuHavreBag", &Game::menuHavreBag)
        .Field("menuFront", &Game::menuFront)
        .Field("joystick", &Game::joystick)
        .Field("newMonPopup", &Game::newMonPopup);
    reg.Component<ADataManager>("ADataManager").Base<OVBehaviour>();
    reg.Component<DataManager>("DataManager").Base<ADataManager>();
    reg.Component<AResourcesManager>("AResourcesManager").Base<OVBehaviour>();
    reg.Component<ResourcesManager>("ResourcesManager")
        .Base<AResourcesManager>()
        .Field("forceMap", &ResourcesManager::forceMap)
        .Field("mapLast", &ResourcesManager::mapLast)
        .Field("ignoreFirstMapRandom", &ResourcesManager::ignoreFirstMapRandom)
        .Field("numberMaps", &ResourcesManager::numberMaps);
    // It has no fields because its currencies are separate CurrencyItem components, which it
    // collects from its own game object in Awake.
    reg.Component<CurrencyManager>("CurrencyManager").Base<OVBehaviour>();
    reg.Component<CurrencyItem>("CurrencyItem")
        .Base<OVBehaviour>()
        .Field("currencyType", &CurrencyItem::currencyType)
        .Field("iconCurrency", &CurrencyItem::iconCurrency);
}

}  // namespace menagerie
