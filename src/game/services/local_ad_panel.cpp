/*
 * Mirrors the state of LocalMediation onto two pieces of UI and feeds one action back. Awake
 * builds the layout unless the scene supplied a panel, then wires the close button to CloseAd.
 * From then on LateUpdate polls the network for the current ad and the banner flag, so no ad
 * events are needed here.
 */
#include "game/services/local_ad_panel.h"

#include <cmath>

#include "game/services/i18n_manager.h"
#include "game/services/local_mediation.h"
#include "game/services/services_ui.h"
#include "scene/scene.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/rect_transform.h"
#include "ui/text.h"

namespace menagerie {

void LocalAdPanel::BuildDefaultLayout() {
    using namespace services_ui;
    eng::GameObject& ads = Fill(gameObject(), "AdCanvas");
    MakeCanvas(ads, kAdOrder);
    eng::GameObject& full = Fill(ads, "Ad");
    Panel(full, {0.96f, 0.93f, 0.85f, 1.0f});
    Label(full, "Title", "ads.label", {0, -380}, {480, 60}, 40.0f).SetColor({0.2f, 0.2f, 0.25f, 1.0f});
    eng::Text& count = Label(full, "Countdown", "", {0, 380}, {480, 50}, 30.0f);
    count.SetColor({0.2f, 0.2f, 0.25f, 1.0f});
    countdown = &count.gameObject().AddComponent<I18nText>();
    bClose = &MakeButton(full, "bClose", "ads.close", {190, -440}, {130, 56}, kSecondaryColor);
    panel = &full;

    eng::GameObject& bannerCanvas = Fill(gameObject(), "BannerCanvas");
    MakeCanvas(bannerCanvas, kBannerOrder + 1);
    eng::GameObject& strip = Fill(bannerCanvas, "Banner");
    auto* rt = strip.GetComponent<eng::RectTransform>();
    rt->anchorMin = {0.0f, 1.0f};
    rt->anchorMax = {1.0f, 1.0f};
    rt->pivot = {0.5f, 1.0f};
    // The anchors span the full width, so the x value is relative: 40 narrower than the parent,
    // while 80 is the actual height.
    rt->sizeDelta = {-40.0f, 80.0f};
    Panel(strip, {0.98f, 0.8f, 0.3f, 1.0f});
    Label(strip, "Label", "ads.label", {0, 0}, {400, 60}, 24.0f).SetColor({0.2f, 0.2f, 0.25f, 1.0f});
    bannerStrip = &strip;
}

void LocalAdPanel::Awake() {
    OVBehaviour::Awake();
    // A panel set by the scene skips the whole default layout, so the button, countdown and strip
    // may stay null and are checked before use.
    if (!panel) BuildDefaultLayout();
    _mediation = &scene().GetSystem<LocalMediation>();
    if (bClose) _close = bClose->onClick.Connect([this] { _mediation->CloseAd(); });
    panel->SetActive(false);
    if (bannerStrip) bannerStrip->SetActive(false);
}

void LocalAdPanel::LateUpdate() {
    LocalMediation* m = _mediation;
    const LocalMediation::ShownAd* ad = m ? m->current() : nullptr;
    if (bannerStrip) bannerStrip->SetActive(m && m->IsBannerShown());
    if (!panel) return;
    panel->SetActive(ad != nullptr);
    if (!ad || !countdown) return;
    // Rounds up, so 12.4 s left reads 13 and 0 appears only at the end; an ad left open past its
    // length stays at 0.
    const int seconds = static_cast<int>(std::ceil(std::max(0.0f, ad->length - ad->elapsed)));
    const char* key =
        ad->format == AdFormat::Rewarded ? (ad->rewardEarned ? "ads.rewardEarned" : "ads.rewardIn") : "ads.endsIn";
    // The text is rebuilt only when the wording or the whole second changes, not on each frame.
    if (key == _shownKey && seconds == _shownSeconds) return;
    _shownKey = key;
    _shownSeconds = seconds;
    countdown->replacements["{0}"] = std::to_string(seconds);
    countdown->SetKey(key);
}

}  // namespace menagerie
