#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/app.h"
#include "audio/audio.h"
#include "audio/audio_source.h"
#include "core/time.h"
#include "scene/scene.h"

#ifdef MENAGERIE_HAS_SDL_MIXER
#include <SDL.h>
#include <SDL_mixer.h>

#include "audio/sdl_mixer.h"
#endif

using namespace eng;

TEST(AudioMixer, EndedVoicesLeaveTheNullMixer) {
    Time::Reset();
    Scene scene;
    App app(scene);
    NullMixer mixer;
    AudioClip blip{"Blip", "", 0.1f};
    AudioClip music{"Theme", "", 3.0f};
    AudioClip unknown{"Stream", "", 0.0f};  // a compressed file: length not known

    const VoiceId looping = mixer.Play(music, 1.0f, true);
    const VoiceId paused = mixer.Play(blip, 1.0f, false);
    mixer.Pause(paused);
    const VoiceId endless = mixer.Play(unknown, 1.0f, false);
    // A one-shot a frame for five seconds, none of them stopped by anyone.
    size_t most = 0;
    for (int i = 0; i < 300; ++i) {
        app.Frame(1.0f / 60.0f);
        mixer.Play(blip, 1.0f, false);
        most = std::max(most, mixer.VoiceCount());
    }
    EXPECT_LE(most, 3u + 7u) << "the three held voices and the blips of the last 0.1 s";
    EXPECT_TRUE(mixer.IsPlaying(looping));
    EXPECT_TRUE(mixer.IsPaused(paused));
    EXPECT_TRUE(mixer.IsPlaying(endless));

    // A paused voice resumes where it was: it still has its whole 0.1 s to play.
    mixer.Resume(paused);
    app.Frame(0.05f);
    EXPECT_TRUE(mixer.IsPlaying(paused));
    app.Frame(0.06f);
    EXPECT_FALSE(mixer.IsPlaying(paused));
    mixer.Play(blip, 1.0f, false);
    EXPECT_FALSE(mixer.IsPaused(paused));
    EXPECT_EQ(mixer.Calls().back().op, AudioOp::Play);
    Time::Reset();
}

TEST(AudioMixer, EndedVoicesLeaveTheSdlMixer) {
#ifndef MENAGERIE_HAS_SDL_MIXER
    GTEST_SKIP() << "built without SDL2_mixer";
#else
    // SDL's dummy driver plays in real time without a sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(48000, MIX_DEFAULT_FORMAT, 2, 512), 0) << Mix_GetError();
    {
        std::unique_ptr<AudioMixer> mixer = CreateSdlMixer();
        ASSERT_NE(mixer, nullptr);
        AudioClipPtr click = LoadAudioClip("assets/services/Sounds/Effects/Click.wav");
        ASSERT_NE(click, nullptr);
        auto waitForSilence = [] {
            for (int i = 0; i < 200 && Mix_Playing(-1) > 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return Mix_Playing(-1) == 0;
        };
        // Twelve clicks one after another, each over before the next: nobody stops them.
        for (int i = 0; i < 12; ++i) {
            ASSERT_NE(mixer->Play(*click, 1.0f, false), 0u);
            ASSERT_TRUE(waitForSilence()) << "the dummy driver never finished click " << i;
        }
        EXPECT_LE(mixer->VoiceCount(), 1u);

        // Held voices stay: a loop and a paused one.
        const VoiceId loop = mixer->Play(*click, 1.0f, true);
        const VoiceId held = mixer->Play(*click, 1.0f, false);
        mixer->Pause(held);
        for (int i = 0; i < 5; ++i) mixer->Play(*click, 1.0f, false);
        EXPECT_GE(mixer->VoiceCount(), 2u);
        EXPECT_LE(mixer->VoiceCount(), 7u);
        mixer->Stop(loop);
        mixer->Stop(held);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
#endif
}
