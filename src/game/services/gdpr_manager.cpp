#include "game/services/gdpr_manager.h"

#include "game/services/application.h"
#include "game/services/device_platform.h"
#include "game/services/i18n_manager.h"
#include "game/services/ov_data_manager.h"
#include "scene/scene.h"

namespace menagerie {

namespace {
eng::GameObject& Child(eng::GameObject& parent, const char* name) {
    if (eng::Transform* t = parent.transform().Find(name)) return t->gameObject();
    return parent.scene().CreateObject(name, &parent.transform());
}
I18nText& Text(eng::GameObject& parent, const char* name, const char* key) {
    eng::GameObject& g = Child(parent, name);
    I18nText* t = g.GetComponent<I18nText>();
    if (!t) t = &g.AddComponent<I18nText>();
    t->SetKey(key);
    return *t;
}
}  // namespace

GdprManager::GdprManager()
    // The partners this build shares data with: its own ad network and measurement.
    : privacies{{"Menagerie local ads", "https://menagerie.example/privacy#ads", true},
                {"Menagerie local attribution", "https://menagerie.example/privacy#attribution", true}} {}

void PartnerLink::Click() { scene().GetSystem<DevicePlatform>().OpenURL(link); }

void GdprManager::Awake() {
    BaseManager::Awake();
    // The default layout, unless the scene brought its own.
    if (!canvas) {
        eng::GameObject& c = Child(gameObject(), "GdprCanvas");
        canvas = &c;
        step1 = &Child(c, "Step1");
        step2 = &Child(c, "Step2");
        step3 = &Child(c, "Step3");
        texts.emplace_back(&Text(*step1, "Text", "gdpr.step1.text"));
        Text(*step1, "bS1Accept", "gdpr.accept");
        Text(*step1, "bS1No", "gdpr.choose");
        texts.emplace_back(&Text(*step2, "Text", "gdpr.step2.text"));
        Text(*step2, "bS2Accept", "gdpr.accept");
        Text(*step2, "bS2Next", "gdpr.next");
        texts.emplace_back(&Text(*step3, "Text", "gdpr.step3.text"));
        Text(*step3, "togAnalytics", "gdpr.analytics");
        Text(*step3, "togAds", "gdpr.ads");
        Text(*step3, "bS3Accept", "gdpr.confirm");
        Text(*step3, "bS3Back", "gdpr.back");
        partnerGrid = &Child(*step3, "Partners");
    }
    if (partnerGrid)
        for (const PartnerPrivacy& p : privacies) {
            if (!p.display) continue;
            eng::GameObject& b = scene().CreateObject(p.label, &partnerGrid->transform());
            PartnerLink& link = b.AddComponent<PartnerLink>();
            link.label = p.label;
            link.link = p.link;
        }
    for (const auto& t : texts)
        if (I18nText* text = t.get()) {
            text->replacements["[GAME]"] = Application::productName;
            text->Refresh();
        }
    HideAllSteps();
    canvas->SetActive(false);
}

void GdprManager::Show(std::function<void()> onClose) {
    if (OVDataManager* data = ovData()) {
        togAnalytics = data->GetGdprAnalytics();
        togAds = data->GetGdprAds();
    }
    _onClose = std::move(onClose);
    ShowStep(1);
}

int GdprManager::currentStep() const {
    if (!IsShown()) return 0;
    if (step1 && step1->activeSelf()) return 1;
    if (step2 && step2->activeSelf()) return 2;
    if (step3 && step3->activeSelf()) return 3;
    return 0;
}

void GdprManager::ShowStep(int step) {
    HideAllSteps();
    if (canvas) canvas->SetActive(true);
    eng::Ref<eng::GameObject>& panel = step == 1 ? step1 : step == 2 ? step2 : step3;
    if (panel) panel->SetActive(true);
}

void GdprManager::HideAllSteps() {
    for (auto* s : {&step1, &step2, &step3})
        if (*s) (*s)->SetActive(false);
}

void GdprManager::AcceptAll() {
    if (OVDataManager* data = ovData()) {
        data->SetGdprAnalytics(true);
        data->SetGdprAds(true);
    }
    Close();
}

void GdprManager::ClickS3Accept() {
    if (OVDataManager* data = ovData()) {
        data->SetGdprAnalytics(togAnalytics);
        data->SetGdprAds(togAds);
    }
    Close();
}

void GdprManager::Close() {
    HideAllSteps();
    // The empty canvas would still cover the game.
    if (canvas) canvas->SetActive(false);
    auto onClose = std::move(_onClose);
    _onClose = nullptr;
    if (onClose) onClose();
}

}  // namespace menagerie
