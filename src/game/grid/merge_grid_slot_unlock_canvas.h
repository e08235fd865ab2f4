// Floats over the next locked cell of a grid and offers its two ways to open it: Keys (the
// text reads owned/needed) or a rewarded ad, one at a time. The grid that owns it places it,
// sets the price and handles both buttons.
#pragma once
#include <vector>

#include "core/event.h"
#include "core/math.h"
#include "game/core/ov_behaviour.h"
#include "scene/object.h"

namespace eng {
class Button;
class Text;
class TypeRegistry;
}  // namespace eng

namespace menagerie {

class MergeGridSlot;

class MergeGridSlotUnlockCanvas : public OVBehaviour {
public:
    eng::Ref<eng::GameObject> unlockKey;  // the Key option
    eng::Ref<eng::Button> unlockButtonKey;
    eng::Ref<eng::Text> keyText;
    eng::Ref<eng::GameObject> unlockAd;  // the rewarded-ad option
    eng::Ref<eng::Button> unlockButtonAd;
    eng::vec3 offset{0.0f, 0.6f, 0.0f};  // [Units: wu] from the cell's centre

    int keyNeeded() const { return _keyNeeded; }
    bool keyOptionShown() const;
    void SetKeyNeeded(int n);
    // Owned Keys over the price: "{0}/{1}".
    void UpdateKeyText();
    // The Key option when the player can pay, the ad option otherwise.
    void CanUseKeyToUnlock(bool canUse);
    // Over `slot`, and shown.
    void PlaceOver(const MergeGridSlot& slot);
    // A grid's panel: over the first of its locked cells with that price, hidden when none is.
    void ShowForNextLocked(const std::vector<eng::Ref<MergeGridSlot>>& lockedSlots, int keyNeeded, bool canUseKey);
    // Whether the player can pay `keyNeeded` Keys for the next of these cells now.
    static bool CanBuyNext(const std::vector<eng::Ref<MergeGridSlot>>& lockedSlots, int keyNeeded);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    friend void RegisterGridTypes(eng::TypeRegistry&);
    int _keyNeeded = 0;
    eng::ScopedConnection _currencyConnection;
};

}  // namespace menagerie
