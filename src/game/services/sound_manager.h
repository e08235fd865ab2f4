// Music and sound effects. The scene's music source is only ever paused and resumed by the game
// (around full-screen ads and by the settings switch); effects play from a small pool.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "audio/audio_source.h"
#include "game/core/resources_manager.h"
#include "game/services/base_manager.h"
#include "scene/object.h"

namespace menagerie {

// The sound clips, by name, from the resource folders for effects and musics.
class SoundResourcesManager : public AResourcesManager {
public:
    std::string effectsPath = "services/Sounds/Effects";
    std::string musicsPath = "services/Sounds/Musics";
    std::map<std::string, eng::AudioClipPtr> effects;
    std::map<std::string, eng::AudioClipPtr> musics;

    void Awake() override;
    void Load();

private:
    bool _loaded = false;
};

// One playing effect; goes away when its clip is over.
class SoundElement : public OVBehaviour {
public:
    eng::Ref<eng::AudioSource> audioSource;
    float time = 0.0f;  // [Units: s] real time left
    std::function<void()> onDestroyAction;

    void Update() override;
    void OnDestroy() override;
};

class SoundManager : public BaseManager {
public:
    static constexpr size_t kMaxEffects = 16;

    std::string musicName;     // the music the scene starts; empty: the first one found
    float musicVolume = 0.6f;  // [Limit: 0..1]

    void Awake() override;
    void Start() override;

    void PauseMusic();
    // Resumes the music only when the settings allow it.
    void UnPauseMusic();
    bool CanMusic() const;
    bool CanEffect() const;
    // After the music switch: resume when "SOUNDMUSIC" is on, pause otherwise.
    void CheckStartStopMusic();
    // An effect by name; null when effects are off or there is no such clip.
    SoundElement* PlayEffect(const std::string& name, float volume = 1.0f);

    eng::AudioSource* musicSource() const { return _audioSourceMusics.get(); }
    void SetMusicSource(eng::AudioSource* source) { _audioSourceMusics = source; }
    size_t effectCount() const;
    SoundResourcesManager* resources() const { return _rc.get(); }

private:
    void ResumeMusic();

    eng::Ref<eng::AudioSource> _audioSourceMusics;
    std::vector<eng::Ref<SoundElement>> _effects;
    eng::Ref<SoundResourcesManager> _rc;
};

}  // namespace menagerie
