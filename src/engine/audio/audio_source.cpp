/*
 * Holds at most one mixer voice and tracks its position in the clip. Play stops a voice still held
 * before starting the next; Update adds real time, then wraps the position for a loop or stops the
 * voice at the clip's end. Pause, volume and stop requests reach the mixer only while a voice is
 * held.
 */
#include "audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "core/time.h"

namespace eng {

AudioSource::~AudioSource() {
    if (_voice) Audio::Mixer().Stop(_voice);
}

void AudioSource::Play() {
    if (_voice) Audio::Mixer().Stop(_voice);
    _voice = 0;
    _paused = false;
    _time = 0.0f;
    if (!clip) return;
    _voice = Audio::Mixer().Play(*clip, std::clamp(volume, 0.0f, 1.0f), loop);
}

void AudioSource::Pause() {
    if (!_voice || _paused) return;
    _paused = true;
    Audio::Mixer().Pause(_voice);
}

void AudioSource::UnPause() {
    if (!_voice || !_paused) return;
    _paused = false;
    Audio::Mixer().Resume(_voice);
}

void AudioSource::Stop() {
    if (!_voice) return;
    Audio::Mixer().Stop(_voice);
    _voice = 0;
    _paused = false;
    _time = 0.0f;
}

void AudioSource::SetVolume(float v) {
    volume = std::clamp(v, 0.0f, 1.0f);
    if (_voice) Audio::Mixer().SetVolume(_voice, volume);
}

void AudioSource::OnEnable() {
    if (playOnAwake && !_voice) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Update() {
    if (!_voice || _paused || !clip) return;
    _time += Time::unscaledDeltaTime;
    // A length of 0 means unknown, so such a source keeps its voice until stopped.
    if (clip->length <= 0.0f || _time < clip->length) return;
    if (loop)
        _time = std::fmod(_time, clip->length);
    else
        Stop();
}

}  // namespace eng
