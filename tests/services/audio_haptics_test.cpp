#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "app/app.h"
#include "audio/audio.h"
#include "audio/audio_source.h"
#include "core/log.h"
#include "core/time.h"
#include "game/services/ov_config.h"
#include "haptics/haptics.h"
#include "scene/scene.h"

namespace {
std::string Asset(const char* path) { return menagerie::ServicesAssetFolder(path); }
}  // namespace

TEST(Audio, ClipsReadTheirLengthAndBadFilesSayWhy) {
    eng::AudioClipPtr click = eng::LoadAudioClip(Asset("services/Sounds/Effects/Click.wav"));
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->name, "Click");
    EXPECT_NEAR(click->length, 0.06f, 0.001f);
    EXPECT_EQ(eng::LoadAudioClips(Asset("services/Sounds/Musics")).count("Theme"), 1u);

    const std::string bad = testing::TempDir() + "/not-a-sound.wav";
    std::ofstream(bad) << "hello, this is text";
    std::string error;
    EXPECT_EQ(eng::LoadAudioClip(bad, &error), nullptr);
    EXPECT_NE(error.find("not a RIFF WAVE file"), std::string::npos);
    EXPECT_EQ(eng::LoadAudioClip(testing::TempDir() + "/absent.wav", &error), nullptr);
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
    EXPECT_TRUE(eng::LoadAudioClips("/no/such/folder").empty());
    std::remove(bad.c_str());
}

TEST(Audio, ASourceTellsTheMixerWhatToDoAndEndsOnRealTime) {
    eng::Time::Reset();
    eng::Scene scene;
    eng::App app(scene);
    eng::NullMixer* mixer = eng::Audio::Null();
    ASSERT_NE(mixer, nullptr);
    mixer->ClearCalls();
    auto clip = std::make_shared<eng::AudioClip>();
    clip->name = "Beep";
    clip->length = 0.5f;

    eng::AudioSource& once = scene.CreateObject("Once").AddComponent<eng::AudioSource>();
    once.clip = clip;
    once.Play();
    once.Pause();
    EXPECT_TRUE(once.isPaused());
    once.UnPause();
    once.SetVolume(2.0f);         // clamped
    eng::Time::timeScale = 0.0f;  // audio keeps going while the game is frozen
    for (int i = 0; i < 40; ++i) app.Frame(1.0 / 60.0);
    EXPECT_FALSE(once.isPlaying());

    std::vector<std::pair<eng::AudioOp, float>> ops;
    for (const auto& c : mixer->Calls()) ops.emplace_back(c.op, c.volume);
    EXPECT_EQ(ops, (std::vector<std::pair<eng::AudioOp, float>>{{eng::AudioOp::Play, 1.0f},
                                                                {eng::AudioOp::Pause, 1.0f},
                                                                {eng::AudioOp::Resume, 1.0f},
                                                                {eng::AudioOp::Volume, 1.0f},
                                                                {eng::AudioOp::Stop, 1.0f}}));

    eng::GameObject& loopObject = scene.CreateObject("Loop");
    eng::AudioSource& loop = loopObject.AddComponent<eng::AudioSource>();
    loop.clip = clip;
    loop.loop = true;
    loop.Play();
    for (int i = 0; i < 90; ++i) app.Frame(1.0 / 60.0);
    EXPECT_TRUE(loop.isPlaying());
    EXPECT_LT(loop.time(), 0.5f);
    loopObject.SetActive(false);  // a disabled source goes quiet
    EXPECT_FALSE(mixer->IsPlaying(loop.voice()));
    EXPECT_EQ(mixer->VoiceCount(), 0u);
    eng::Time::Reset();
}

TEST(Haptics, RequestsAreKeptWithoutADevice) {
    eng::Haptics::ClearRequests();
    std::vector<std::string> felt;
    eng::Haptics::SetBackend([&](const eng::HapticRequest& r) { felt.push_back(r.key); });
    eng::Haptics::Play(eng::HapticImpact::Light, 0.03f, "tap");
    eng::Haptics::Play(eng::HapticImpact::Heavy, -1.0f);
    eng::Haptics::SetBackend({});
    ASSERT_EQ(eng::Haptics::Requests().size(), 2u);
    EXPECT_EQ(eng::Haptics::Requests()[1].duration, 0.0f);
    EXPECT_EQ(felt, (std::vector<std::string>{"tap", ""}));
    for (size_t i = 0; i < 3 * eng::Haptics::kMaxRequests; ++i) eng::Haptics::Play(eng::HapticImpact::Medium, 0.01f);
    EXPECT_LE(eng::Haptics::Requests().size(), eng::Haptics::kMaxRequests);
    eng::Haptics::ClearRequests();
}
