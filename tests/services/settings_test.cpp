/*
 * Drives the settings panel, sound, language and connection services through real button clicks
 * and frames, then compares three things: the key saved in the store, what the screen shows, and
 * the effect on sound, haptics or ads. A ServicesFixture supplies the services. It builds them at
 * once, or, when its second argument is false, waits for Build so that a test can first change the
 * store, the config or the random seed. Frames and Seconds then move time on between a cause and
 * its check.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/random.h"
#include "services_fixture.h"
#include "ui/button.h"
#include "ui/text.h"

using namespace menagerie;

namespace {

// A table with one entry leaves the language switch nothing to step to, which is the case that
// hides it.
std::shared_ptr<SO_I18n> OneLanguage() {
    auto texts = std::make_shared<SO_I18n>();
    texts->languages.push_back({"EN", "English", {{"settings.title", "Settings"}}});
    return texts;
}

// What the home menu does after each frame's updates while no ad is on screen.
struct InternetWatcher : OVBehaviour {
    // Being a late update, this sees a reachability change made before the frame and can raise or
    // drop the overlay within that same frame.
    void LateUpdate() override {
        OVManager* ov = ovManager();
        if (ov && !ov->adsManager()->IsInterstitialOrRewardedVisible()) ov->noInternetManager()->CheckInternet();
    }
};

}  // namespace

// Each switch is clicked off and on again, so both directions are checked and the next block
// starts with everything enabled.
TEST(SettingManager, SwitchesToggleTheirKeysAndShowTheSavedValue) {
    ServicesFixture f;
    SettingManager& s = *f.ov->settingManager();
    EXPECT_FALSE(s.IsShown());
    s.Show();
    f.Frames(2);
    EXPECT_TRUE(s.IsShown());
    EXPECT_TRUE(s.panelBts->activeSelf());
    EXPECT_EQ(SettingManager::SwitchColor(s.bSoundEffect.get()), SettingManager::COLOR_ON);

    s.bSoundEffect->Click();
    // The fallback of -1 is neither saved value, so a key that was not written fails here instead
    // of passing for "off".
    EXPECT_EQ(f.store->GetInt("SOUNDEFFECT1", -1), 0);
    EXPECT_EQ(SettingManager::SwitchColor(s.bSoundEffect.get()), SettingManager::COLOR_OFF);
    EXPECT_EQ(f.sound().PlayEffect("Click"), nullptr);
    s.bSoundEffect->Click();
    EXPECT_EQ(f.store->GetInt("SOUNDEFFECT1", -1), 1);
    EXPECT_EQ(SettingManager::SwitchColor(s.bSoundEffect.get()), SettingManager::COLOR_ON);
    EXPECT_NE(f.sound().PlayEffect("Click"), nullptr);

    // The music has to be playing before the click, or finding it paused afterwards would prove
    // nothing.
    ASSERT_TRUE(f.musicPlaying());
    s.bSoundMusic->Click();
    EXPECT_EQ(f.store->GetInt("SOUNDMUSIC1", -1), 0);
    EXPECT_TRUE(f.musicPaused());
    EXPECT_EQ(SettingManager::SwitchColor(s.bSoundMusic.get()), SettingManager::COLOR_OFF);
    s.bSoundMusic->Click();
    EXPECT_TRUE(f.musicPlaying());
    EXPECT_EQ(SettingManager::SwitchColor(s.bSoundMusic.get()), SettingManager::COLOR_ON);

    s.bVibration->Click();  // turned off: nothing to feel
    EXPECT_EQ(f.store->GetInt("VIBRATION1", -1), 0);
    EXPECT_EQ(SettingManager::SwitchColor(s.bVibration.get()), SettingManager::COLOR_OFF);
    EXPECT_TRUE(eng::Haptics::Requests().empty());
    s.bVibration->Click();
    // The list was still empty after switching off, so this one request comes from switching on.
    // The size is asserted because element 0 is read next.
    ASSERT_EQ(eng::Haptics::Requests().size(), 1u);
    EXPECT_EQ(eng::Haptics::Requests()[0].impact, eng::HapticImpact::Light);
    EXPECT_FLOAT_EQ(eng::Haptics::Requests()[0].duration, 0.03f);
    EXPECT_EQ(eng::Haptics::Requests()[0].key, "");

    ASSERT_TRUE(s.bDataPrivacy->Click());
    EXPECT_TRUE(f.ov->gdprManager()->IsShown());
    ASSERT_TRUE(s.bClose->Click());
    EXPECT_FALSE(s.IsShown());
    // The panel is shown again so that the second way of closing it, the background button, starts
    // from an open panel.
    s.Show();
    ASSERT_TRUE(s.bCloseBlackBG->Click());
    EXPECT_FALSE(s.IsShown());
}

TEST(SettingManager, ASavedMusicOffHoldsFromLaunchAndThroughAds) {
    ServicesFixture f(TestConfig(), false);
    // The key is written between construction and Build, so the services find the music already
    // switched off when they start.
    f.store->SetInt("SOUNDMUSIC1", 0);
    f.Build();
    f.Frames(3);
    EXPECT_FALSE(f.musicPlaying());
    eng::NullMixer* mixer = eng::Audio::Null();
    ASSERT_NE(mixer, nullptr);
    // The mixer is asked about the source's own voice as well, which catches music that is heard
    // although the fixture reports none.
    EXPECT_FALSE(mixer->IsPlaying(f.sound().musicSource()->voice()));

    f.ArmInterstitials();
    ASSERT_TRUE(f.ads().ShowInterstitial(nullptr));
    // The wait has to outlast the interstitial. The assertion after it stops the test if the ad is
    // still up, because silence during an ad says nothing about the music staying off when it
    // closes.
    f.Seconds(5.1);
    ASSERT_FALSE(f.ads().interstitialVisible);
    EXPECT_FALSE(f.musicPlaying());

    f.ov->settingManager()->ClickSoundMusic();
    EXPECT_TRUE(f.musicPlaying());
    EXPECT_TRUE(mixer->IsPlaying(f.sound().musicSource()->voice()));
}

TEST(SettingManager, OnlyTheSwitchesTheBuildHasAreShown) {
    auto config = TestConfig();
    config->Vibration = false;
    ServicesFixture f(config, false);
    f.Build(
        [](eng::GameObject& root) { root.AddComponent<I18nManager>().texts = eng::AssetRef<SO_I18n>(OneLanguage()); });
    SettingManager& s = *f.ov->settingManager();
    s.Show();
    f.Frames(1);
    EXPECT_FALSE(s.bVibration->gameObject().activeSelf());
    EXPECT_TRUE(s.bSoundMusic->gameObject().activeSelf());
    EXPECT_FALSE(s.bLang->gameObject().activeSelf());  // one language: no switch
    EXPECT_TRUE(s.panelBts->activeSelf());

    // The test kept the config pointer it gave the fixture, so the next Build must pick up these
    // values. With vibration off and a single language already, no switch is left and the panel of
    // buttons itself is expected to hide.
    config->SoundEffect = config->SoundMusic = false;
    f.Teardown();
    f.Build(
        [](eng::GameObject& root) { root.AddComponent<I18nManager>().texts = eng::AssetRef<SO_I18n>(OneLanguage()); });
    // The reference s belongs to the first build, so after Teardown the manager is fetched anew
    // from f.ov.
    f.ov->settingManager()->Show();
    f.Frames(1);
    EXPECT_FALSE(f.ov->settingManager()->panelBts->activeSelf());
}

TEST(SettingManager, TwoQuickTapsOnTheVersionOpenTheDiagnosticScreen) {
    ServicesFixture f;
    SettingManager& s = *f.ov->settingManager();
    s.Show();
    f.Frames(1);
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // prefix test. The text between the brackets is left open.
    EXPECT_EQ(s.versionText().rfind("v0.1.0  sdk1.36.1 (", 0), 0u);
    EXPECT_EQ(s.versionText().back(), ')');

    s.bVersion->Click();
    EXPECT_EQ(f.mediation().mediationDebuggerShown(), 0);
    // Taps 0.25 s apart count as a pair and taps 0.35 s apart do not, so the limit lies between
    // the two. The full second in the middle keeps the third tap from pairing with the second.
    f.Seconds(0.25);
    s.bVersion->Click();
    EXPECT_EQ(f.mediation().mediationDebuggerShown(), 1);
    f.Seconds(1.0);
    s.bVersion->Click();
    f.Seconds(0.35);
    s.bVersion->Click();
    EXPECT_EQ(f.mediation().mediationDebuggerShown(), 1);
}

TEST(OVManager, TheABSampleIsTheInstallsOwnAndLeavesTheGameStreamAlone) {
    // The game's stream after the services start, on a fresh save and then on the same, older save.
    ServicesFixture f(TestConfig(), false);
    // The seed is set before Build, so a single draw from the game's stream during start-up would
    // shift the four numbers recorded here. The store outlives Teardown, so the second call runs
    // on the save left by the first.
    auto stream = [&] {
        eng::Random::InitState(1234);
        f.Build();
        std::vector<uint32_t> drawn;
        for (int i = 0; i < 4; ++i) drawn.push_back(eng::Random::NextU32());
        f.Teardown();
        return drawn;
    };
    const auto fresh = stream();
    const std::string sample = f.store->GetString("OV_PLAYER_SAMPLE");
    EXPECT_TRUE(sample == "A" || sample == "B") << sample;
    EXPECT_EQ(stream(), fresh);
    EXPECT_EQ(f.store->GetString("OV_PLAYER_SAMPLE"), sample);  // drawn once

    // Installs with the same game seed still spread over both samples.
    std::set<std::string> seen;
    // The loop ends as soon as both samples have turned up. With even odds, 32 installs would all
    // agree only about once in 2^31 runs.
    for (int i = 0; i < 32 && seen.size() < 2; ++i) {
        ServicesFixture install(TestConfig(), false);
        eng::Random::InitState(1234);
        install.Build();
        seen.insert(install.store->GetString("OV_PLAYER_SAMPLE"));
    }
    EXPECT_EQ(seen, (std::set<std::string>{"A", "B"}));
}

TEST(SettingManager, TheLanguageSwitchStepsThroughTheLoadedLanguages) {
    ServicesFixture f;
    SettingManager& s = *f.ov->settingManager();
    I18nManager& i18n = *f.ov->i18nManager();
    int changes = 0;
    auto c = i18n.onChange.Connect([&] { ++changes; });
    s.Show();
    f.Frames(1);
    ASSERT_TRUE(s.bLang->gameObject().activeSelf());
    EXPECT_EQ(s.langFlag(), "Sprites/I18n/EN");
    // Both labels are looked up once, before the clicks, so the later checks show that the
    // existing texts are rewritten in place.
    const eng::Text* title = s.content->transform().Find("Title")->gameObject().GetComponent<eng::Text>();
    EXPECT_EQ(title->text(), "Settings");
    const eng::Text* langLabel = s.bLang->transform().Find("Label")->gameObject().GetComponent<eng::Text>();
    EXPECT_EQ(langLabel->text(), "English");

    s.bLang->Click();
    EXPECT_EQ(f.store->GetString("LANGUAGE1"), "FR");
    EXPECT_EQ(s.langFlag(), "Sprites/I18n/FR");
    EXPECT_EQ(title->text(), "Réglages");
    EXPECT_EQ(langLabel->text(), "Français");
    EXPECT_EQ(changes, 1);
    // The second click steps past FR and wraps round to EN.
    s.bLang->Click();
    EXPECT_EQ(f.store->GetString("LANGUAGE1"), "EN");
    EXPECT_EQ(title->text(), "Settings");
}

TEST(NoInternetManager, TheOverlayFollowsReachabilityInTheSameFrame) {
    ServicesFixture f(TestConfig(), false);
    f.Build([](eng::GameObject& root) { root.scene().CreateObject("MenuHome").AddComponent<InternetWatcher>(); });
    NoInternetManager& n = *f.ov->noInternetManager();
    DevicePlatform& device = f.scene->GetSystem<DevicePlatform>();
    f.Frames(2);
    EXPECT_FALSE(n.shown());
    device.SetInternetReachable(false);
    // A single frame is allowed on purpose: an overlay that came one frame late would fail.
    f.Frames(1);
    EXPECT_TRUE(n.shown());
    EXPECT_EQ(n.canvas->GetComponentInChildren<eng::Text>()->text(),
              "No internet connection. Check your network to keep playing.");
    device.SetInternetReachable(true);
    f.Frames(1);
    EXPECT_FALSE(n.shown());
}

TEST(SoundManager, EffectsPlayFromAPoolAndGoWhenTheirClipEnds) {
    ServicesFixture f;
    f.Frames(1);
    SoundElement* e = f.sound().PlayEffect("Click");
    ASSERT_NE(e, nullptr);
    // The raw pointer must not be used once the effect has ended. The Ref can still be tested
    // then, and reads as empty when the element is gone.
    eng::Ref<SoundElement> ref(e);
    int ended = 0;
    e->onDestroyAction = [&] { ++ended; };
    EXPECT_TRUE(e->audioSource->isPlaying());
    f.Seconds(0.2);
    EXPECT_FALSE(ref);
    EXPECT_EQ(ended, 1);

    eng::LogCapture log;
    EXPECT_EQ(f.sound().PlayEffect("NoSuchSound"), nullptr);
    EXPECT_TRUE(log.Contains("SoundManager : no effect called \"NoSuchSound\""));
    // All forty requests come before the next frame, so no time passes for earlier ones to finish.
    // The loop must ask for more than kMaxEffects for the limit to matter, so keep it above that
    // constant.
    for (int i = 0; i < 40; ++i) f.sound().PlayEffect("Reward");
    f.Frames(1);
    EXPECT_LE(f.sound().effectCount(), SoundManager::kMaxEffects);
}
