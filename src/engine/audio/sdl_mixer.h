// The mixer of the window build: plays clips through SDL2_mixer on the audio device the
// platform opened. Only built when SDL2_mixer is found (MENAGERIE_HAS_SDL_MIXER).
#pragma once
#include <memory>

#include "audio/audio.h"

namespace eng {

// Null when the audio device is not open; the game then keeps the null mixer and runs silent.
std::unique_ptr<AudioMixer> CreateSdlMixer();

}  // namespace eng
