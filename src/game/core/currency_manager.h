// The three currencies. Balances live only in the store; every change is announced.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/event.h"
#include "game/core/ov_behaviour.h"
#include "renderdata/sprite.h"

namespace menagerie {

// Gives the game one place to read, test and change balances, reached through a static pointer to
// the manager. The static event carries only the currency that changed, not its amount, so a
// listener reads the new balance back with GetCurrency. CurrencyItem pairs a currency with its
// icon.
class CurrencyItem;

class CurrencyManager : public OVBehaviour {
public:
    enum class CurrencyType : int32_t { None = 0, Gold = 1, Gem = 2, Key = 3 };

    static inline eng::Event<CurrencyType> onCurrencyValueChange;
    static inline CurrencyManager* Instance = nullptr;
    static constexpr const char* PREFIX = "CURRENCY_";

    static const char* ToString(CurrencyType t);

    int GetCurrency(CurrencyType type) const;
    void SetCurrency(CurrencyType type, int value);
    void AddCurrency(CurrencyType type, int value);
    void SubCurrency(CurrencyType type, int value);
    bool CanBuy(CurrencyType type, int value) const;
    eng::SpriteRef GetCurrencyIcon(CurrencyType ct) const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    const std::vector<CurrencyItem*>& currencyItems() const { return _currencyItems; }

private:
    static std::string Key(CurrencyType type);
    // The value is int64_t because the sum or difference of two int amounts may not fit an int:
    // 2147483647 + 1 is 2147483648.
    void Store(CurrencyType type, int64_t value);
    std::vector<CurrencyItem*> _currencyItems;
};

using CurrencyType = CurrencyManager::CurrencyType;

class CurrencyItem : public OVBehaviour {
public:
    CurrencyType currencyType = CurrencyType::None;
    eng::SpriteRef iconCurrency;  // the currency's icon, a sprite of the designer's choice
};

}  // namespace menagerie
