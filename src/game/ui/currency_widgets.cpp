/*
 * Shows currency balances and pays currency out on button presses, both through `CurrencyManager`.
 * A display listens to the manager's change event, reads the new balance and hands it to a
 * `BalanceCounter`, which the display's `Update` then advances. The counter takes its starting
 * number from the text on screen, so `ParseBalance` must be able to read whatever the displays
 * write. A button pays at once for a price, or from a callback when an ad ends.
 */
#include "game/ui/currency_widgets.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/log.h"
#include "core/time.h"
#include "game/services/ads_manager.h"
#include "game/services/ov_manager.h"
#include "game/ui/menus.h"
#include "scene/game_object.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/text.h"

namespace menagerie {

namespace {

// Zeros are added before grouping and the sign is not counted as a digit, so with two digits 5
// becomes "05" and -5 becomes "-05".
std::string Grouped(int64_t value, size_t minDigits) {
    const bool negative = value < 0;
    // Adding 1 before negating keeps the smallest `int64_t` in range, as its plain negation would
    // overflow.
    uint64_t magnitude = negative ? static_cast<uint64_t>(-(value + 1)) + 1 : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    if (digits.size() < minDigits) digits.insert(0, minDigits - digits.size(), '0');
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: in 12345 that is at i =
        // 2, giving "12,345".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

void SetShown(const eng::Ref<eng::Image>& image, bool shown) {
    if (image) image->gameObject().SetActive(shown);
}

void SetIcon(const eng::Ref<eng::Image>& image, CurrencyType type) {
    if (!image || !CurrencyManager::Instance) return;
    // A type without an icon leaves the sprite already on the image in place.
    if (eng::SpriteRef icon = CurrencyManager::Instance->GetCurrencyIcon(type)) image->sprite = icon;
}

}  // namespace

std::string FormatBalanceTwoDigits(int value) { return Grouped(value, 2); }
std::string FormatBalanceGrouped(int value) { return Grouped(value, 1); }

// Spaces may surround the number but not split it. Commas are skipped wherever they follow a
// digit, without checking group sizes, and empty text yields nothing.
std::optional<int64_t> ParseBalance(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t v = 0;
    bool any = false;
    for (; i < text.size() && text[i] != ' '; ++i) {
        const char c = text[i];
        if (c == ',') {
            if (!any) return std::nullopt;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
        // The limit is one above the largest int, so the smallest int, -2147483648, can be read
        // back. Testing after each digit also keeps `v` from overflowing on long input.
        if (v > std::numeric_limits<int32_t>::max() + int64_t{1}) return std::nullopt;
        any = true;
    }
    while (i < text.size() && text[i] == ' ') ++i;
    if (!any || i != text.size()) return std::nullopt;
    return negative ? -v : v;
}

const char* ToString(CurrencyButton::ObtainableBy by) {
    switch (by) {
        case CurrencyButton::ObtainableBy::Inter: return "Inter";
        case CurrencyButton::ObtainableBy::Rewarded: return "Rewarded";
        case CurrencyButton::ObtainableBy::Currency: return "Currency";
    }
    return "?";
}

// --- CurrencyButton ---

void CurrencyButton::Awake() {
    OVBehaviour::Awake();
    SetShown(rewardedIcon, false);
    SetShown(currencyIcon, false);
    if (textValue) textValue->SetText(std::to_string(value));
    if (priceText) priceText->gameObject().SetActive(false);
    _currencyManager = CurrencyManager::Instance;
    // Without a manager `_button` stays null and `OnEnable` returns early, so no click gets
    // connected.
    if (!_currencyManager) {
        eng::Log::Error("There is no Currency manager in this scene");
        SetEnabled(false);
        return;
    }
    _button = GetComponent<eng::Button>();
}

void CurrencyButton::OnEnable() {
    if (!_currencyManager) return;
    switch (obtainableBy) {
        case ObtainableBy::Inter: break;
        case ObtainableBy::Rewarded: SetShown(rewardedIcon, true); break;
        case ObtainableBy::Currency:
            if (priceText) {
                priceText->SetText(std::to_string(priceCurrency));
                priceText->gameObject().SetActive(true);
            }
            SetIcon(currencyIcon, typeNeeded);
            SetShown(currencyIcon, true);
            break;
        // A number outside the enum, such as 2, returns before the click is connected, so the
        // button does nothing when pressed.
        default:
            eng::Log::Errorf("CurrencyButton : no way to obtain {} ({})", gameObject().name(),
                             static_cast<int>(obtainableBy));
            return;
    }
    // Once: enabling the widget again must not make one press pay twice.
    if (_button && !_click.Connected()) _click = _button->onClick.Connect([this] { Click(); });
}

// Looks the manager up at the moment of payment; if there is none by then, nothing is paid.
void CurrencyButton::Grant() {
    if (CurrencyManager* cm = CurrencyManager::Instance) cm->AddCurrency(typeEarned, value);
}

void CurrencyButton::Click() {
    if (_waitingForAd) return;
    AdsManager* ads = OVMANAGER ? OVMANAGER->adsManager() : nullptr;
    // The button may be destroyed while an ad runs, so the callbacks hold this reference and test
    // it instead of capturing `this`.
    eng::Ref<CurrencyButton> self(this);
    switch (obtainableBy) {
        case ObtainableBy::Inter:
            if (!AdsAllowedAfterTutorial()) return;
            _waitingForAd = true;
            // With no ads manager an interstitial press still pays, whereas a rewarded press below
            // does nothing.
            if (!ads) {
                _waitingForAd = false;
                Grant();
                return;
            }
            ads->ShowInterstitial(
                [self] {
                    if (CurrencyButton* b = self.get()) {
                        b->_waitingForAd = false;
                        b->Grant();
                    }
                },
                -1.0f, false);
            break;
        case ObtainableBy::Rewarded:
            if (!ads) return;
            // Set before the ad is requested: if the callback ran inside the call, setting it
            // afterwards would leave the button waiting for good.
            _waitingForAd = true;
            ads->ShowRewarded([self](bool success) {
                CurrencyButton* b = self.get();
                if (!b) return;
                // Cleared on failure too, so the player can press again; only success pays.
                b->_waitingForAd = false;
                if (success) b->Grant();
            });
            break;
        case ObtainableBy::Currency: {
            CurrencyManager* cm = CurrencyManager::Instance;
            // Checked before anything is taken, so a refused purchase changes neither balance.
            if (!cm || !cm->CanBuy(typeNeeded, priceCurrency)) return;
            cm->SubCurrency(typeNeeded, priceCurrency);
            cm->AddCurrency(typeEarned, value);
            break;
        }
    }
}

// --- BalanceCounter ---

void BalanceCounter::Start(eng::Text& text, int target, float duration) {
    // Starting from the number on screen lets a new target take over smoothly: a count from 100 to
    // 200 that shows 150 when the balance becomes 300 goes on from 150.
    std::optional<int64_t> shown = ParseBalance(text.text());
    if (!shown) {
        _running = false;
        return;
    }
    _from = *shown;
    _to = target;
    _elapsed = 0.0f;
    _duration = std::max(0.0f, duration);
    _running = true;
    // With no duration the count ends here, without waiting for the next `Update`.
    if (_duration <= 0.0f) Step(text, 0.0f, target);
}

void BalanceCounter::Step(eng::Text& text, float dt, int finalValue) {
    if (!_running) return;
    _elapsed += dt;
    if (_elapsed >= _duration) {
        _running = false;
        text.SetText(FormatBalanceGrouped(finalValue));
        return;
    }
    // The end test above has already returned for a zero duration, so this never divides by zero.
    // Doubles are used because a float cannot hold every int above 16,777,216.
    const double t = static_cast<double>(_elapsed) / static_cast<double>(_duration);
    const double v = static_cast<double>(_from) + (static_cast<double>(_to) - static_cast<double>(_from)) * t;
    text.SetText(FormatBalanceGrouped(static_cast<int>(std::llround(v))));
}

// --- CurrencyDisplay ---

void CurrencyDisplay::Awake() {
    OVBehaviour::Awake();
    _change = CurrencyManager::onCurrencyValueChange.Connect([this](CurrencyType t) { OnCurrencyChange(t); });
    SetIcon(currencyIcon, currencyType);
}

void CurrencyDisplay::OnEnable() {
    SetIcon(currencyIcon, currencyType);  // the manager may have woken after this display
    // Fires the change for every display of this currency, so all of them refresh.
    if (CurrencyManager* cm = CurrencyManager::Instance) cm->AddCurrency(currencyType, 0);
}

void CurrencyDisplay::OnCurrencyChange(CurrencyType type) {
    // The event is raised for every currency, so changes to the others are dropped here.
    if (type != currencyType || !CurrencyManager::Instance) return;
    const int balance = CurrencyManager::Instance->GetCurrency(currencyType);
    if (textDisplay) textDisplay->SetText(FormatBalanceTwoDigits(balance));
    // Each change restarts the count with the full `timeAnimCounter`, even if one is already
    // running.
    if (tmpDisplay) _counter.Start(*tmpDisplay, balance, timeAnimCounter);
}

void CurrencyDisplay::Update() {
    if (!_counter.running() || !tmpDisplay || !CurrencyManager::Instance) return;
    _counter.Step(*tmpDisplay, eng::Time::deltaTime, CurrencyManager::Instance->GetCurrency(currencyType));
}

// --- CurrencyDisplayAlone ---

void CurrencyDisplayAlone::Awake() {
    OVBehaviour::Awake();
    _change = CurrencyManager::onCurrencyValueChange.Connect([this](CurrencyType t) { OnCurrencyChange(t); });
    SetIcon(currencyIcon, currencyType);
    // The first count starts from the true balance, whatever the designer left in the text.
    if (tmpDisplay && CurrencyManager::Instance)
        tmpDisplay->SetText(std::to_string(CurrencyManager::Instance->GetCurrency(currencyType)));
}

void CurrencyDisplayAlone::OnEnable() {
    SetIcon(currencyIcon, currencyType);
    if (CurrencyManager* cm = CurrencyManager::Instance) cm->AddCurrency(currencyType, 0);
}

void CurrencyDisplayAlone::OnCurrencyChange(CurrencyType type) {
    // The counted text is this display's only output, so without it there is nothing to do.
    if (type != currencyType || !CurrencyManager::Instance || !tmpDisplay) return;
    _counter.Start(*tmpDisplay, CurrencyManager::Instance->GetCurrency(currencyType), timeAnimCounter);
}

void CurrencyDisplayAlone::Update() {
    if (!_counter.running() || !tmpDisplay || !CurrencyManager::Instance) return;
    _counter.Step(*tmpDisplay, eng::Time::deltaTime, CurrencyManager::Instance->GetCurrency(currencyType));
}

}  // namespace menagerie
