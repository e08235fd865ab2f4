/*
 * Builds and runs the consent popup: one canvas with three step panels, of which ShowStep
 * activates one at a time. Awake creates the layout if none was assigned, adds the partner
 * buttons, wires the clicks and leaves everything hidden. Show loads the saved choices into the
 * toggles and opens step 1. The player either accepts everything in step 1 or 2, or goes on to
 * step 3 and confirms the two toggles; both ways store the choices, and Close then hides the
 * canvas and runs the caller's callback.
 */
#include "game/services/gdpr_manager.h"

#include "game/services/application.h"
#include "game/services/device_platform.h"
#include "game/services/i18n_manager.h"
#include "game/services/ov_data_manager.h"
#include "game/services/services_ui.h"
#include "scene/scene.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/layout_group.h"
#include "ui/text.h"
#include "ui/toggle.h"

namespace menagerie {

GdprManager::GdprManager()
    // The partners this build shares data with: its own ad network and measurement.
    : privacies{{"Menagerie local ads", "https://menagerie.example/privacy#ads", true},
                {"Menagerie local attribution", "https://menagerie.example/privacy#attribution", true}} {}

void PartnerLink::Start() {
    if (auto* b = GetComponent<eng::Button>()) _click = b->onClick.Connect([this] { Click(); });
}

// OpenURL applies its own address check, so a partner link that is not http or https is refused
// there with a warning.
void PartnerLink::Click() { scene().GetSystem<DevicePlatform>().OpenURL(link); }

void GdprManager::BuildDefaultLayout() {
    using namespace services_ui;
    eng::GameObject& c = Fill(gameObject(), "GdprCanvas");
    MakeCanvas(c, kConsentOrder);
    canvas = &c;
    Panel(Fill(c, "Shade"), kShade);
    // Each step's text is also added to `texts`, which is how Awake finds it to fill in the
    // product name.
    auto step = [&](const char* name, const char* textKey) -> eng::GameObject& {
        eng::GameObject& s = Node(c, name, {0, 0}, {460, 700});
        Panel(s, kPanelColor);
        eng::GameObject& text = Label(s, "Text", textKey, {0, -200}, {420, 240}, 26.0f).gameObject();
        texts.emplace_back(text.GetComponent<I18nText>());
        return s;
    };
    eng::GameObject& s1 = step("Step1", "gdpr.step1.text");
    bS1Accept = &MakeButton(s1, "bS1Accept", "gdpr.accept", {0, 150}, {360, 70});
    bS1No = &MakeButton(s1, "bS1No", "gdpr.choose", {0, 240}, {360, 60}, kSecondaryColor);
    eng::GameObject& s2 = step("Step2", "gdpr.step2.text");
    bS2Accept = &MakeButton(s2, "bS2Accept", "gdpr.accept", {0, 150}, {360, 70});
    bS2Next = &MakeButton(s2, "bS2Next", "gdpr.next", {0, 240}, {360, 60}, kSecondaryColor);
    eng::GameObject& s3 = step("Step3", "gdpr.step3.text");
    togAnalytics = &MakeToggle(s3, "togAnalytics", "gdpr.analytics", {0, -60}, {380, 56});
    togAds = &MakeToggle(s3, "togAds", "gdpr.ads", {0, 4}, {380, 56});
    Label(s3, "PartnersTitle", "gdpr.partners", {0, 60}, {380, 36}, 22.0f);
    eng::GameObject& grid = Node(s3, "Partners", {0, 130}, {380, 100});
    auto& layout = grid.AddComponent<eng::VerticalLayoutGroup>();
    layout.spacing = 6.0f;
    layout.childControlWidth = true;
    layout.childForceExpandWidth = true;
    partnerGrid = &grid;
    bS3Accept = &MakeButton(s3, "bS3Accept", "gdpr.confirm", {90, 290}, {170, 64});
    bS3Back = &MakeButton(s3, "bS3Back", "gdpr.back", {-90, 290}, {170, 64}, kSecondaryColor);
    step1 = &s1;
    step2 = &s2;
    step3 = &s3;
}

void GdprManager::Awake() {
    BaseManager::Awake();
    // A canvas assigned beforehand is kept as it is, and the null checks below let such a layout
    // leave out some of the parts.
    if (!canvas) BuildDefaultLayout();
    if (partnerGrid)
        for (const PartnerPrivacy& p : privacies) {
            if (!p.display) continue;
            eng::Button& b = services_ui::MakeButton(*partnerGrid, p.label.c_str(), "", {0, 0}, {380, 40},
                                                     services_ui::kSecondaryColor);
            // A partner's label is its name, not a translation key, so it is written straight into
            // the Text component.
            if (eng::Transform* label = b.transform().Find("Label"))
                label->gameObject().GetComponent<eng::Text>()->SetText(p.label);
            PartnerLink& link = b.gameObject().AddComponent<PartnerLink>();
            link.label = p.label;
            link.link = p.link;
        }
    for (const auto& t : texts)
        if (I18nText* text = t.get()) {
            text->replacements["[GAME]"] = Application::productName;
            // Setting a replacement changes nothing on screen by itself; Refresh rebuilds the
            // string from its key and applies it.
            text->Refresh();
        }
    auto wire = [this](const eng::Ref<eng::Button>& b, std::function<void()> action) {
        if (b) _clicks += b->onClick.Connect(std::move(action));
    };
    wire(bS1Accept, [this] { AcceptAll(); });
    wire(bS2Accept, [this] { AcceptAll(); });
    // Declining here is not a refusal: it leads to step 2, whose Next leads to step 3. Nothing is
    // stored until one of the accept buttons is clicked.
    wire(bS1No, [this] { ShowStep(2); });
    wire(bS3Back, [this] { ShowStep(2); });
    wire(bS2Next, [this] { ShowStep(3); });
    wire(bS3Accept, [this] { AcceptChoices(); });
    HideAllSteps();
    if (canvas) canvas->SetActive(false);
}

void GdprManager::Show(std::function<void()> onClose) {
    // Loaded again on each Show, so toggles that were moved but not confirmed last time return to
    // the stored values. Without a data manager they stay as they were.
    if (OVDataManager* data = ovData()) {
        if (togAnalytics) togAnalytics->SetIsOnWithoutNotify(data->GetGdprAnalytics());
        if (togAds) togAds->SetIsOnWithoutNotify(data->GetGdprAds());
    }
    _onClose = std::move(onClose);
    ShowStep(1);
}

int GdprManager::currentStep() const {
    // A panel's activeSelf says nothing about its parent, so a hidden canvas has to be ruled out
    // first.
    if (!IsShown()) return 0;
    if (step1 && step1->activeSelf()) return 1;
    if (step2 && step2->activeSelf()) return 2;
    if (step3 && step3->activeSelf()) return 3;
    return 0;
}

void GdprManager::ShowStep(int step) {
    HideAllSteps();
    if (canvas) canvas->SetActive(true);
    // Any value other than 1 or 2 selects step 3.
    eng::Ref<eng::GameObject>& panel = step == 1 ? step1 : step == 2 ? step2 : step3;
    if (panel) panel->SetActive(true);
}

void GdprManager::HideAllSteps() {
    for (auto* s : {&step1, &step2, &step3})
        if (*s) (*s)->SetActive(false);
}

void GdprManager::AcceptAll() {
    // The choices are stored before Close, so the callback it runs already reads the new consent.
    if (OVDataManager* data = ovData()) {
        data->SetGdprAnalytics(true);
        data->SetGdprAds(true);
    }
    Close();
}

void GdprManager::AcceptChoices() {
    if (OVDataManager* data = ovData()) {
        data->SetGdprAnalytics(togAnalytics ? togAnalytics->isOn() : true);
        data->SetGdprAds(togAds ? togAds->isOn() : true);
    }
    Close();
}

void GdprManager::Close() {
    HideAllSteps();
    // The empty canvas would still cover the game.
    if (canvas) canvas->SetActive(false);
    // The callback is moved out and the member cleared before the call. It may therefore call Show
    // again: the new callback is not wiped afterwards, and the reopened canvas is not hidden,
    // since hiding is already done.
    auto onClose = std::move(_onClose);
    _onClose = nullptr;
    if (onClose) onClose();
}

}  // namespace menagerie
