#include "platform/audio_output.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "core/log.h"

namespace eng {

// The last one out shuts SDL down, which also frees its hints. Sanitizer builds keep the GL
// driver loaded instead: the leak checker trips over thread-local storage of an unloaded driver.
static void ShutDownSdl() {
#if !defined(__SANITIZE_ADDRESS__)
    SDL_Quit();
#endif
}

bool AudioOutput::Open(int frequency, int channels, int chunkSize) {
    if (_open) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warningf("Audio : no audio output ({}); the game runs silent", SDL_GetError());
        return false;
    }
    _subsystem = true;
    if (Mix_OpenAudio(frequency, MIX_DEFAULT_FORMAT, channels, chunkSize) != 0) {
        Log::Warningf("Audio : no audio output ({}); the game runs silent", Mix_GetError());
        Close();
        return false;
    }
    _open = true;
    return true;
}

void AudioOutput::Close() {
    if (_open) Mix_CloseAudio();
    _open = false;
    if (_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _subsystem = false;
    if (SDL_WasInit(0) == 0) ShutDownSdl();
}

}  // namespace eng
