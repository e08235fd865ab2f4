// Sound output: clips, the mixer that plays them, and the one mixer the game talks to. In the
// window the mixer plays through SDL2_mixer; headless (and until a window installs its own) a
// null mixer keeps every request so tests can see what would have been heard.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// One sound file. Headless only its name and length matter.
struct AudioClip {
    std::string name;     // the file name without its extension
    std::string file;     // absolute path of the file
    float length = 0.0f;  // [Units: s] 0 when the format's length is not known (compressed files)
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Reads a clip's header (WAV: its length; other formats: the name only). Null, with the reason in
// *error, when the file cannot be read or is not a sound file.
AudioClipPtr LoadAudioClip(const std::string& file, std::string* error = nullptr);
// The .wav and .ogg files among `files` (other files are skipped), keyed by name; files that do
// not read are logged and skipped. Assets come from AssetDatabase::FolderFiles, which keeps
// them inside the assets folder.
std::map<std::string, AudioClipPtr> LoadAudioClips(const std::vector<std::filesystem::path>& files);

// Identifies one playing sound; 0 is "none".
using VoiceId = uint64_t;

enum class AudioOp { Play, Pause, Resume, Stop, Volume };
const char* AudioOpName(AudioOp op);

class AudioMixer {
public:
    virtual ~AudioMixer() = default;
    // Starts the clip from its beginning.
    virtual VoiceId Play(const AudioClip& clip, float volume, bool loop) = 0;
    virtual void Pause(VoiceId voice) = 0;
    virtual void Resume(VoiceId voice) = 0;
    virtual void Stop(VoiceId voice) = 0;
    // [Limit: 0..1]
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    // The voices the mixer still keeps: a voice leaves when stopped or, at the latest, at the
    // next Play after its clip ended, so sounds nobody stops cost nothing once they are over.
    virtual size_t VoiceCount() const = 0;
};

// Plays nothing; remembers every request in order. A voice of a clip with a known length that
// does not loop ends once that much real time (Time::unscaledTime) has passed unpaused.
class NullMixer final : public AudioMixer {
public:
    struct Call {
        AudioOp op;
        VoiceId voice;
        std::string clip;
        float volume;
    };

    VoiceId Play(const AudioClip& clip, float volume, bool loop) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;

    // The most recent requests, oldest first (the list keeps the last kMaxCalls).
    static constexpr size_t kMaxCalls = 1024;
    const std::vector<Call>& Calls() const { return _calls; }
    void ClearCalls() { _calls.clear(); }
    bool IsPlaying(VoiceId voice) const;  // started, not paused, not stopped, not ended
    bool IsPaused(VoiceId voice) const;
    size_t VoiceCount() const override { return _voices.size(); }

private:
    struct Voice {
        std::string clip;
        float volume;
        bool loop;
        bool paused;
        float length;      // [Units: s] 0: unknown, never ends by itself
        double startedAt;  // real time the clip's start would have played, pauses left out
        double pausedAt;
        bool Ended(double now) const { return !loop && !paused && length > 0.0f && now - startedAt >= length; }
    };
    void Record(AudioOp op, VoiceId voice, std::string clip, float volume);

    std::map<VoiceId, Voice> _voices;
    std::vector<Call> _calls;
    VoiceId _next = 0;
};

class Audio {
public:
    // The installed mixer, or a process-wide null mixer.
    static AudioMixer& Mixer();
    // The null mixer when it is the one in use, else null.
    static NullMixer* Null();
    // Installs a mixer (null restores the null mixer). Voices of the previous mixer are forgotten.
    static void SetMixer(std::unique_ptr<AudioMixer> mixer);
};

}  // namespace eng
