/*
 * Keeps one whole-number balance per currency in a key-value store and tells listeners about
 * changes. The manager holds no balance itself: reads go through ReadInt, and writes pass through
 * Store, which limits the range. AddCurrency and SubCurrency raise onCurrencyValueChange after
 * storing, while SetCurrency writes without raising it.
 */
#include "game/core/currency_manager.h"

#include <limits>

#include "core/log.h"
#include "game/core/data_manager.h"
#include "scene/scene.h"

namespace menagerie {

namespace {
constexpr int64_t kMaxBalance = std::numeric_limits<int32_t>::max();

std::string Upper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Balances go through the game's store; a scene without one still works on the device store.
int ReadInt(const std::string& key) {
    if (OVBehaviour::DATAMANAGER) return OVBehaviour::DATAMANAGER->GetInt(key, 0);
    // The suffix must match the one in WriteInt, or a stored balance would not be found again.
    return eng::Prefs::Current().GetInt(key + "1", 0);
}
void WriteInt(const std::string& key, int value) {
    if (OVBehaviour::DATAMANAGER)
        OVBehaviour::DATAMANAGER->SetInt(key, value);
    else
        eng::Prefs::Current().SetInt(key + "1", value);
}
}  // namespace

const char* CurrencyManager::ToString(CurrencyType t) {
    switch (t) {
        case CurrencyType::None: return "None";
        case CurrencyType::Gold: return "Gold";
        case CurrencyType::Gem: return "Gem";
        case CurrencyType::Key: return "Key";
    }
    return "None";
}

// Gold gives PREFIX followed by GOLD. The key comes from ToString, so changing a name there would
// cut players off from their stored balance.
std::string CurrencyManager::Key(CurrencyType type) { return PREFIX + Upper(ToString(type)); }

int CurrencyManager::GetCurrency(CurrencyType type) const { return ReadInt(Key(type)); }

// A balance is never negative: a wrong price or a bad reward must not leave the player in debt.
void CurrencyManager::SetCurrency(CurrencyType type, int value) { Store(type, value); }

// Takes 64 bits so that sums are clamped before they can overflow: 2147483647 plus 10 stays
// 2147483647, and 5 minus 8 becomes 0.
void CurrencyManager::Store(CurrencyType type, int64_t value) {
    WriteInt(Key(type), static_cast<int>(std::clamp<int64_t>(value, 0, kMaxBalance)));
}

void CurrencyManager::AddCurrency(CurrencyType type, int value) {
    Store(type, static_cast<int64_t>(GetCurrency(type)) + value);
    onCurrencyValueChange.Invoke(type);
}

// Does not refuse a price above the balance but stops at 0, so ask CanBuy first.
void CurrencyManager::SubCurrency(CurrencyType type, int value) {
    Store(type, static_cast<int64_t>(GetCurrency(type)) - value);
    onCurrencyValueChange.Invoke(type);
}

bool CurrencyManager::CanBuy(CurrencyType type, int value) const {
    // An exact match is enough: balance 10 and price 10 give 0, which passes.
    return static_cast<int64_t>(GetCurrency(type)) - value >= 0;
}

eng::SpriteRef CurrencyManager::GetCurrencyIcon(CurrencyType ct) const {
    for (const CurrencyItem* item : _currencyItems)
        if (item->currencyType == ct) return item->iconCurrency;
    eng::Log::Errorf("There isn't currency item : {} on the currency manager component", ToString(ct));
    return nullptr;
}

void CurrencyManager::Awake() {
    OVBehaviour::Awake();
    // The first manager stays the Instance; a later one destroys its own game object.
    if (!Instance) {
        Instance = this;
    } else if (Instance != this) {
        eng::Log::Warning("A singleton can only be instantiated once!");
        scene().Destroy(gameObject());
    }
    _currencyItems = gameObject().GetComponents<CurrencyItem>();
}

void CurrencyManager::Start() {
    // Adding 0 keeps the balance but raises the event, so listeners get to show the stored value.
    for (const CurrencyItem* item : _currencyItems) AddCurrency(item->currencyType, 0);
}

void CurrencyManager::OnDestroy() {
    OVBehaviour::OnDestroy();
    if (Instance == this) Instance = nullptr;
}

}  // namespace menagerie
