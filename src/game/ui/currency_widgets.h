// The currency widgets: balance displays that count up or down to every new balance, and
// buttons that grant an amount of a currency for an interstitial, a rewarded ad or a price in
// another currency.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/event.h"
#include "game/core/currency_manager.h"
#include "game/core/ov_behaviour.h"
#include "scene/object.h"

namespace eng {
class Button;
class Image;
class Text;
class TypeRegistry;
}  // namespace eng

namespace menagerie {

// "{0:0,0}": digit groups of three with commas, at least two digits (5 is "05").
std::string FormatBalanceTwoDigits(int value);
// Digit groups of three with commas ("12,345"); what the counting animation writes.
std::string FormatBalanceGrouped(int value);
// A whole number, optionally with comma group separators and a sign; nothing for anything else.
std::optional<int64_t> ParseBalance(std::string_view text);

class CurrencyButton : public OVBehaviour {
public:
    enum class ObtainableBy : int32_t { Inter = 0, Rewarded = 1, Currency = 3 };

    int value = 0;  // [Limit: >= 0] amount granted
    eng::Ref<eng::Text> textValue;
    CurrencyType typeEarned = CurrencyType::Gold;
    ObtainableBy obtainableBy = ObtainableBy::Rewarded;
    eng::Ref<eng::Image> rewardedIcon;
    CurrencyType typeNeeded = CurrencyType::Gem;
    int priceCurrency = 0;  // [Limit: >= 0] price in Currency mode
    eng::Ref<eng::Image> currencyIcon;
    eng::Ref<eng::Text> priceText;

    eng::Button* button() const { return _button; }
    // An ad asked by this button is still in progress; presses meanwhile are ignored, so one
    // ad pays once.
    bool waitingForAd() const { return _waitingForAd; }
    // What a press does (the button's click runs it).
    void Click();

    void Awake() override;
    void OnEnable() override;

private:
    void Grant();

    CurrencyManager* _currencyManager = nullptr;
    eng::Button* _button = nullptr;
    bool _waitingForAd = false;
    eng::ScopedConnection _click;
};

// The counting text both displays share: from the number shown to the balance, over a time of
// game time, and then exactly the balance.
class BalanceCounter {
public:
    // Starts counting `text` to `target`; a text that holds no number is left as it is.
    void Start(eng::Text& text, int target, float duration);
    // Advances by `dt`; at the end writes `finalValue` (the balance now, which a change during the
    // count may have moved past the target).
    void Step(eng::Text& text, float dt, int finalValue);
    bool running() const { return _running; }

private:
    int64_t _from = 0;
    int _to = 0;
    float _elapsed = 0.0f;
    float _duration = 0.0f;
    bool _running = false;
};

class CurrencyDisplay : public OVBehaviour {
public:
    CurrencyType currencyType = CurrencyType::Gold;
    eng::Ref<eng::Text> textDisplay;  // plain, optional: the balance at once
    eng::Ref<eng::Text> tmpDisplay;   // rich, optional: counts to the balance
    eng::Ref<eng::Image> currencyIcon;
    float timeAnimCounter = 0.15f;  // [Units: s] [Limit: >= 0]

    bool counting() const { return _counter.running(); }

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void OnCurrencyChange(CurrencyType type);
    BalanceCounter _counter;
    eng::ScopedConnection _change;
};

class CurrencyDisplayAlone : public OVBehaviour {
public:
    CurrencyType currencyType = CurrencyType::Gold;
    eng::Ref<eng::Text> tmpDisplay;
    eng::Ref<eng::Image> currencyIcon;
    float timeAnimCounter = 0.15f;  // [Units: s] [Limit: >= 0]

    bool counting() const { return _counter.running(); }

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void OnCurrencyChange(CurrencyType type);
    BalanceCounter _counter;
    eng::ScopedConnection _change;
};

const char* ToString(CurrencyButton::ObtainableBy by);

}  // namespace menagerie
