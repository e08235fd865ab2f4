/*
 * Exercises sound loading, playback and haptic requests without needing a real device. The clip
 * tests go through files: a shipped wav, unreadable inputs, and a scratch assets folder that a
 * scene component turns into clip lists. The playback test drives sources frame by frame through
 * an App, then reads back the calls the null mixer recorded. The time scale, the mixer's call list
 * and the haptic requests are reached through statics, so a test resets or clears them before it
 * relies on them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "audio/audio.h"
#include "audio/audio_source.h"
#include "core/log.h"
#include "core/time.h"
#include "haptics/haptics.h"
#include "scene/scene.h"
#include "services_fixture.h"
#include "support/temp_folder.h"

TEST(Audio, ClipsReadTheirLengthAndBadFilesSayWhy) {
    menagerie::ServicesAssets assets;
    eng::AudioClipPtr click = eng::LoadAudioClip(assets.db->ResolveFile("services/Sounds/Effects/Click.wav")->string());
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->name, "Click");
    EXPECT_NEAR(click->length, 0.06f, 0.001f);
    EXPECT_EQ(eng::LoadAudioClips(assets.db->FolderFiles("services/Sounds/Musics")).count("Theme"), 1u);

    const TempFolder folder("audio");
    const std::string bad = folder.File("not-a-sound.wav");
    WriteFile(bad, "hello, this is text");
    std::string error;
    EXPECT_EQ(eng::LoadAudioClip(bad, &error), nullptr);
    EXPECT_NE(error.find("not a RIFF WAVE file"), std::string::npos);
    // The error string is reused, so the reason for the absent file has to be written even though
    // the text from the previous failure is still in it.
    EXPECT_EQ(eng::LoadAudioClip(folder.File("absent.wav"), &error), nullptr);
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
    // A folder that does not exist gives an empty map, not a failure.
    EXPECT_TRUE(eng::LoadAudioClips(assets.db->FolderFiles("no/such/folder")).empty());
}

TEST(Audio, TheSoundFoldersKeepToTheAssetsFolder) {
    // A scratch assets folder whose effects hold one real clip and a link to a real clip outside.
    namespace fs = std::filesystem;
    const TempFolder folder("sound-links");
    const fs::path& base = folder.path();
    fs::create_directories(base / "assets" / "sounds");
    fs::create_directories(base / "outside");
    const fs::path click = eng::AssetDatabase::DefaultRoot() / "services/Sounds/Effects/Click.wav";
    fs::copy_file(click, base / "assets" / "sounds" / "Pop.wav");
    fs::copy_file(click, base / "outside" / "Secret.wav");
    fs::create_symlink(base / "outside" / "Secret.wav", base / "assets" / "sounds" / "Secret.wav");

    eng::TypeRegistry types;
    menagerie::RegisterCoreTypes(types);
    menagerie::RegisterServicesTypes(types);
    eng::AssetDatabase db(types, base / "assets");
    eng::LogCapture log;
    eng::Scene scene;
    menagerie::SoundResourcesManager* rc;
    {
        // The batch holds back the creation hooks until the block closes, so both paths are set
        // before the component reads them. The checks below have to stay after that closing brace.
        eng::Scene::LoadBatch batch(scene);
        eng::GameObject& g = scene.CreateObject("Sounds");
        rc = &g.AddComponent<menagerie::SoundResourcesManager>();
        rc->effectsPath = "sounds";
        rc->musicsPath = "../outside";
    }
    EXPECT_EQ(rc->effects.size(), 1u);
    // Clips are keyed by bare file name, so Pop.wav is found as Pop. The linked Secret.wav would
    // have made the count 2.
    EXPECT_EQ(rc->effects.count("Pop"), 1u);
    EXPECT_TRUE(rc->musics.empty());
    EXPECT_TRUE(log.Contains(R"("sounds/Secret.wav" leads out of the assets folder (through a symbolic link))"));
    EXPECT_TRUE(log.Contains(R"("../outside" leads out of the assets folder)"));
}

TEST(Audio, ASourceTellsTheMixerWhatToDoAndEndsOnRealTime) {
    eng::Time::Reset();
    eng::Scene scene;
    eng::App app(scene);
    eng::NullMixer* mixer = eng::Audio::Null();
    ASSERT_NE(mixer, nullptr);
    // Calls recorded earlier would otherwise stand in front of the exact sequence compared below.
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
    // 40 frames of 1/60 s are about 0.67 s, enough to pass the end of the 0.5 s clip although the
    // time scale is 0.
    for (int i = 0; i < 40; ++i) app.Frame(1.0 / 60.0);
    EXPECT_FALSE(once.isPlaying());

    std::vector<std::pair<eng::AudioOp, float>> ops;
    for (const auto& c : mixer->Calls()) ops.emplace_back(c.op, c.volume);
    // The order is compared as a whole. The requested volume of 2 reaches the mixer as 1, and the
    // closing Stop comes from the clip running out, since the test never stops the source itself.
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
    // 90 frames are 1.5 s, three clip lengths, so a position still below 0.5 shows that it wraps
    // instead of growing.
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
    // A negative duration is stored as 0, and leaving out the key gives an empty one.
    eng::Haptics::Play(eng::HapticImpact::Heavy, -1.0f);
    // The backend holds a reference to the local list, so it is removed before that list goes out
    // of scope.
    eng::Haptics::SetBackend({});
    ASSERT_EQ(eng::Haptics::Requests().size(), 2u);
    EXPECT_EQ(eng::Haptics::Requests()[1].duration, 0.0f);
    EXPECT_EQ(felt, (std::vector<std::string>{"tap", ""}));
    // Three times the cap is requested, so the list has to drop entries to stay within it.
    for (size_t i = 0; i < 3 * eng::Haptics::kMaxRequests; ++i) eng::Haptics::Play(eng::HapticImpact::Medium, 0.01f);
    EXPECT_LE(eng::Haptics::Requests().size(), eng::Haptics::kMaxRequests);
    eng::Haptics::ClearRequests();
}
