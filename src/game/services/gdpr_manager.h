// The consent popup: three steps (accept everything, or look closer and choose analytics and
// advertising one by one), and the partners' privacy pages.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/event.h"
#include "game/services/base_manager.h"
#include "scene/object.h"

namespace eng {
class Button;
class Toggle;
}  // namespace eng

namespace menagerie {

class I18nText;

// One advertising or measurement partner of the build.
struct PartnerPrivacy {
    std::string label;
    std::string link;  // its privacy page
    bool display = true;
};

// A partner's button in the popup; opens the partner's privacy page.
class PartnerLink : public OVBehaviour {
public:
    std::string label;
    std::string link;
    void Start() override;
    void Click();

private:
    eng::ScopedConnection _click;
};

class GdprManager : public BaseManager {
public:
    GdprManager();

    eng::Ref<eng::GameObject> canvas;
    eng::Ref<eng::GameObject> step1, step2, step3;
    eng::Ref<eng::Button> bS1Accept, bS1No, bS2Accept, bS2Next, bS3Accept, bS3Back;
    eng::Ref<eng::Toggle> togAnalytics, togAds;
    eng::Ref<eng::GameObject> partnerGrid;
    // Texts in which "[GAME]" becomes the product name.
    std::vector<eng::Ref<I18nText>> texts;
    std::vector<PartnerPrivacy> privacies;

    void Awake() override;
    // Opens step 1 with the saved choices; `onClose` runs once the player has decided.
    void Show(std::function<void()> onClose);
    bool IsShown() const { return canvas && canvas->activeSelf(); }
    int currentStep() const;

private:
    void BuildDefaultLayout();
    void ShowStep(int step);
    void HideAllSteps();
    void AcceptAll();
    void AcceptChoices();
    void Close();

    std::function<void()> _onClose;
    eng::ConnectionBag _clicks;
};

}  // namespace menagerie
