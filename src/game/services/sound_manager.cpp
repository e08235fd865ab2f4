/*
 * Plays one looping music source and a limited number of effects, using clips that
 * SoundResourcesManager loads from two folders. SoundManager::Awake loads the clips and prepares
 * the music source without starting it; Start then plays or pauses it according to the settings.
 * Each effect gets its own object, whose SoundElement counts down the clip's length and destroys
 * it. The config and the player's saved choice must both allow a sound, and a missing data manager
 * counts as consent.
 */
#include "game/services/sound_manager.h"

#include <fmt/format.h>

#include "assets/resources.h"
#include "core/log.h"
#include "core/time.h"
#include "game/services/ov_data_manager.h"
#include "scene/scene.h"

namespace menagerie {

void SoundResourcesManager::Awake() {
    AResourcesManager::Awake();
    Load();
}

// Fills both maps once. The flag is needed because this component's Awake and SoundManager::Awake
// both call it, in either order.
void SoundResourcesManager::Load() {
    if (_loaded) return;
    _loaded = true;
    for (auto [path, dict] : {std::pair{&effectsPath, &effects}, std::pair{&musicsPath, &musics}}) {
        if (eng::AssetDatabase* db = eng::AssetDatabase::Active()) *dict = eng::LoadAudioClips(db->FolderFiles(*path));
        LogLoad(fmt::format("[{}] : {} AudioClip load !", *path, dict->size()));
    }
}

void SoundElement::Update() {
    // Unscaled time keeps the countdown running when game time is slowed or stopped.
    time -= eng::Time::unscaledDeltaTime;
    if (time <= 0.0f) scene().Destroy(gameObject());
}

// The action is moved out and cleared before it runs, so it cannot run twice, even if it leads
// back here.
void SoundElement::OnDestroy() {
    auto action = std::move(onDestroyAction);
    onDestroyAction = nullptr;
    if (action) action();
    OVBehaviour::OnDestroy();
}

void SoundManager::Awake() {
    BaseManager::Awake();
    SoundResourcesManager* rc = GetComponent<SoundResourcesManager>();
    if (!rc) rc = &gameObject().AddComponent<SoundResourcesManager>();
    // Loads explicitly rather than relying on the component's own Awake having run, because the
    // maps are read just below.
    rc->Load();
    _rc = rc;
    // A music source that is already set is kept. Otherwise the clip is the one called musicName
    // or, with no name given, the first in the map's key order; an unknown name logs a warning and
    // leaves the source without a clip.
    if (!_audioSourceMusics) {
        // The scene's music: held until the first frame, so a saved "music off" is heard from launch.
        eng::AudioClipPtr clip;
        if (auto it = rc->musics.find(musicName); it != rc->musics.end())
            clip = it->second;
        else if (musicName.empty() && !rc->musics.empty())
            clip = rc->musics.begin()->second;
        else if (!musicName.empty())
            eng::Log::Warningf("SoundManager : no music called \"{}\"", musicName);
        eng::GameObject& music = scene().CreateObject("Music", &transform());
        eng::AudioSource& source = music.AddComponent<eng::AudioSource>();
        source.clip = clip;
        source.loop = true;
        source.volume = musicVolume;
        _audioSourceMusics = &source;
    }
}

// Applies the settings to the source Awake prepared. One that is already playing or paused is left
// alone when music is allowed.
void SoundManager::Start() {
    eng::AudioSource* music = _audioSourceMusics.get();
    if (!music) return;
    if (!CanMusic())
        music->Pause();
    else if (!music->isPlaying() && !music->isPaused())
        music->Play();
}

bool SoundManager::CanMusic() const {
    OVDataManager* data = ovData();
    return config().SoundMusic && (data ? data->GetSoundMusic() : true);
}

bool SoundManager::CanEffect() const {
    OVDataManager* data = ovData();
    return config().SoundEffect && (data ? data->GetSoundEffect() : true);
}

void SoundManager::PauseMusic() {
    if (eng::AudioSource* music = _audioSourceMusics.get()) music->Pause();
}

// Continues a paused source or starts one that is not playing; a playing one is not restarted.
// Whether music may play is for the callers to check.
void SoundManager::ResumeMusic() {
    eng::AudioSource* music = _audioSourceMusics.get();
    if (!music) return;
    if (music->isPaused())
        music->UnPause();
    else if (!music->isPlaying())
        music->Play();  // held at launch: starts now
}

void SoundManager::UnPauseMusic() {
    if (CanMusic()) ResumeMusic();
}

void SoundManager::CheckStartStopMusic() {
    if (!_audioSourceMusics) return;
    OVDataManager* data = ovData();
    if (data ? data->GetSoundMusic() : true)
        ResumeMusic();
    else
        PauseMusic();
}

// Counts live references only, since entries of finished effects stay in the list until the next
// PlayEffect clears them out.
size_t SoundManager::effectCount() const {
    size_t n = 0;
    for (const auto& e : _effects) n += static_cast<bool>(e);
    return n;
}

SoundElement* SoundManager::PlayEffect(const std::string& name, float volume) {
    if (!CanEffect() || !_rc) return nullptr;
    auto it = _rc->effects.find(name);
    if (it == _rc->effects.end()) {
        eng::Log::Warningf("SoundManager : no effect called \"{}\"", name);
        return nullptr;
    }
    // Clearing comes before the limit check: finished effects would otherwise use up places, and
    // front() below could be an empty reference.
    std::erase_if(_effects, [](const eng::Ref<SoundElement>& e) { return !e || e->IsDestroyed(); });
    if (_effects.size() >= kMaxEffects) {  // the oldest gives way
        // New effects are appended, so the front is the oldest. With 16 still playing, a 17th
        // removes the first.
        scene().Destroy(_effects.front()->gameObject());
        _effects.erase(_effects.begin());
    }
    eng::GameObject& g = scene().CreateObject("SoundElement", &transform());
    eng::AudioSource& source = g.AddComponent<eng::AudioSource>();
    source.clip = it->second;
    source.volume = volume;
    SoundElement& element = g.AddComponent<SoundElement>();
    element.audioSource = &source;
    // The lifetime equals the clip's length, 2.5 s for a clip of 2.5 s. A length of zero becomes 1
    // s, as Update would otherwise destroy the element on its first run.
    element.time = it->second->length > 0.0f ? it->second->length : 1.0f;
    source.Play();
    _effects.emplace_back(&element);
    return &element;
}

}  // namespace menagerie
