// A sound on a scene object: a clip with its volume and loop flag, played through the mixer.
// Audio runs on real time: a source keeps playing while the game's time scale is 0.
#pragma once
#include "audio/audio.h"
#include "scene/component.h"

namespace eng {

class AudioSource : public Component {
public:
    AudioClipPtr clip;
    float volume = 1.0f;  // [Limit: 0..1]
    bool loop = false;
    bool playOnAwake = false;  // starts when the source is enabled

    ~AudioSource() override;

    // From the start of the clip (a source plays one voice at a time).
    void Play();
    // Keeps the position; UnPause goes on from it.
    void Pause();
    void UnPause();
    void Stop();
    void SetVolume(float v);

    bool isPlaying() const { return _voice != 0 && !_paused; }
    bool isPaused() const { return _voice != 0 && _paused; }
    float time() const { return _time; }  // [Units: s] position in the clip
    VoiceId voice() const { return _voice; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    VoiceId _voice = 0;
    bool _paused = false;
    float _time = 0.0f;
};

}  // namespace eng
