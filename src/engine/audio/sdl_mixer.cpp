#include "audio/sdl_mixer.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <map>
#include <string>

#include "core/log.h"

namespace eng {

namespace {

class SdlMixer final : public AudioMixer {
public:
    ~SdlMixer() override {
        Mix_HaltChannel(-1);
        for (auto& [file, chunk] : _chunks) Mix_FreeChunk(chunk);
    }

    VoiceId Play(const AudioClip& clip, float volume, bool loop) override {
        Mix_Chunk* chunk = Chunk(clip);
        if (!chunk) return 0;
        const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (channel < 0) return 0;  // every channel busy: the sound is dropped
        // Voices whose sound is over (a one-shot nobody stopped, or the channel's last owner)
        // leave here, so the table never outgrows the channels.
        std::erase_if(_voiceChannel, [&](const auto& entry) {
            return entry.second == channel || Mix_Playing(entry.second) == 0 || Channel(entry.first) < 0;
        });
        Mix_Volume(channel, ToMix(volume));
        const VoiceId id = ++_next;
        _channelVoice[channel] = id;
        _voiceChannel[id] = channel;
        return id;
    }
    void Pause(VoiceId voice) override {
        if (int c = Channel(voice); c >= 0) Mix_Pause(c);
    }
    void Resume(VoiceId voice) override {
        if (int c = Channel(voice); c >= 0) Mix_Resume(c);
    }
    void Stop(VoiceId voice) override {
        if (int c = Channel(voice); c >= 0) Mix_HaltChannel(c);
        _voiceChannel.erase(voice);
    }
    void SetVolume(VoiceId voice, float volume) override {
        if (int c = Channel(voice); c >= 0) Mix_Volume(c, ToMix(volume));
    }
    size_t VoiceCount() const override { return _voiceChannel.size(); }

private:
    static int ToMix(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

    // The channel still playing this voice, or -1 once SDL_mixer reused it for another sound.
    int Channel(VoiceId voice) const {
        auto it = _voiceChannel.find(voice);
        if (it == _voiceChannel.end()) return -1;
        auto owner = _channelVoice.find(it->second);
        if (owner == _channelVoice.end() || owner->second != voice) return -1;
        return it->second;
    }

    Mix_Chunk* Chunk(const AudioClip& clip) {
        auto it = _chunks.find(clip.file);
        if (it != _chunks.end()) return it->second;
        Mix_Chunk* chunk = Mix_LoadWAV(clip.file.c_str());
        if (!chunk) Log::Warningf("Audio : {} cannot be played ({})", clip.file, Mix_GetError());
        _chunks[clip.file] = chunk;  // a failed file is not retried every time
        return chunk;
    }

    std::map<std::string, Mix_Chunk*> _chunks;
    std::map<int, VoiceId> _channelVoice;
    std::map<VoiceId, int> _voiceChannel;
    VoiceId _next = 0;
};

}  // namespace

std::unique_ptr<AudioMixer> CreateSdlMixer() {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) return nullptr;
    Mix_AllocateChannels(32);
    return std::make_unique<SdlMixer>();
}

}  // namespace eng
