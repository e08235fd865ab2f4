/*
 * Reads sound files into clips and follows voices without playing them. Loading takes the name
 * from the path and, for WAV, works out the length from the header chunks, so no samples are
 * decoded. The null mixer logs each accepted request and tells whether a voice has ended by
 * comparing the clock with a start time that pauses push forward. Audio picks the installed mixer,
 * or else the null one, afresh on each call.
 */
#include "audio/audio.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/log.h"
#include "core/time.h"

namespace eng {

namespace {

// Shifting the bytes together gives the same value on any host byte order. The top byte is widened
// first because shifting it as an int could reach the sign bit.
uint32_t Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The length of a RIFF WAVE file from its "fmt " and "data" chunks.
bool WavLength(std::ifstream& in, float& length, std::string& why) {
    unsigned char header[12];
    if (!in.read(reinterpret_cast<char*>(header), 12) || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0) {
        why = "not a RIFF WAVE file";
        return false;
    }
    uint32_t byteRate = 0;
    for (int chunks = 0; chunks < 64; ++chunks) {
        unsigned char chunk[8];
        if (!in.read(reinterpret_cast<char*>(chunk), 8)) break;
        const uint32_t size = Le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) break;
            const uint16_t channels = Le16(fmt + 2);
            const uint32_t rate = Le32(fmt + 4);
            const uint16_t bits = Le16(fmt + 14);
            // Sample bits round up to whole bytes, so 12 bits take 2. At 44100 Hz, 2 channels and
            // 16 bits this is 44100 * 2 * 2 = 176400 bytes a second.
            byteRate = rate * channels * ((bits + 7u) / 8u);
            // 16 bytes are already read, and RIFF pads odd chunks to an even size: a size of 18
            // skips 2 more to reach the next chunk header.
            in.seekg(size - 16 + (size & 1u), std::ios::cur);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (byteRate == 0) break;
            length = static_cast<float>(static_cast<double>(size) / byteRate);
            return true;
        } else {
            in.seekg(size + (size & 1u), std::ios::cur);
        }
    }
    why = "no sound data";
    return false;
}

NullMixer& TheNullMixer() {
    static NullMixer mixer;
    return mixer;
}

std::unique_ptr<AudioMixer>& Installed() {
    static std::unique_ptr<AudioMixer> mixer;
    return mixer;
}

}  // namespace

const char* AudioOpName(AudioOp op) {
    switch (op) {
        case AudioOp::Play: return "play";
        case AudioOp::Pause: return "pause";
        case AudioOp::Resume: return "resume";
        case AudioOp::Stop: return "stop";
        case AudioOp::Volume: return "volume";
    }
    return "?";
}

AudioClipPtr LoadAudioClip(const std::string& file, std::string* error) {
    namespace fs = std::filesystem;
    const fs::path path(file);
    std::string ext = path.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto fail = [&](const std::string& why) -> AudioClipPtr {
        if (error) *error = file + ": " + why;
        return nullptr;
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot be read");
    auto clip = std::make_shared<AudioClip>();
    clip->name = path.stem().string();
    clip->file = fs::absolute(path).string();
    if (ext == ".wav") {
        std::string why;
        if (!WavLength(in, clip->length, why)) return fail(why);
    } else if (ext != ".ogg") {
        return fail("not a .wav or .ogg file");
    }
    return clip;
}

std::map<std::string, AudioClipPtr> LoadAudioClips(const std::vector<std::filesystem::path>& files) {
    std::map<std::string, AudioClipPtr> clips;
    for (const std::filesystem::path& f : files) {
        const std::string ext = f.extension().string();
        if (ext != ".wav" && ext != ".ogg") continue;
        std::string error;
        // The key is the name without extension, so of two files sharing it the later one in the
        // list replaces the earlier.
        if (AudioClipPtr clip = LoadAudioClip(f.string(), &error))
            clips[clip->name] = clip;
        else
            Log::Warning("Audio : " + error);
    }
    return clips;
}

VoiceId NullMixer::Play(const AudioClip& clip, float volume, bool loop) {
    const double now = Time::unscaledTime;
    std::erase_if(_voices, [now](const auto& entry) { return entry.second.Ended(now); });
    const VoiceId id = ++_next;
    _voices[id] = {clip.name, volume, loop, false, clip.length, now, 0.0};
    Record(AudioOp::Play, id, clip.name, volume);
    return id;
}

void NullMixer::Pause(VoiceId voice) {
    auto it = _voices.find(voice);
    if (it == _voices.end()) return;
    Voice& v = it->second;
    // A voice that is already over must not become paused: Ended would turn false and the next
    // Play would keep it. The request is recorded all the same.
    if (!v.paused && !v.Ended(Time::unscaledTime)) {
        v.paused = true;
        v.pausedAt = Time::unscaledTime;
    }
    Record(AudioOp::Pause, voice, it->second.clip, it->second.volume);
}

void NullMixer::Resume(VoiceId voice) {
    auto it = _voices.find(voice);
    if (it == _voices.end()) return;
    Voice& v = it->second;
    if (v.paused) {
        v.paused = false;
        // Moving the start by the pause keeps now - startedAt equal to the time played: started at
        // 10, paused at 12 and resumed at 15, the start becomes 13 and 2 s have played.
        v.startedAt += Time::unscaledTime - v.pausedAt;
    }
    Record(AudioOp::Resume, voice, it->second.clip, it->second.volume);
}

void NullMixer::Stop(VoiceId voice) {
    auto it = _voices.find(voice);
    if (it == _voices.end()) return;
    Record(AudioOp::Stop, voice, it->second.clip, it->second.volume);
    _voices.erase(it);
}

void NullMixer::SetVolume(VoiceId voice, float volume) {
    auto it = _voices.find(voice);
    if (it == _voices.end()) return;
    it->second.volume = volume;
    Record(AudioOp::Volume, voice, it->second.clip, volume);
}

bool NullMixer::IsPlaying(VoiceId voice) const {
    auto it = _voices.find(voice);
    return it != _voices.end() && !it->second.paused && !it->second.Ended(Time::unscaledTime);
}

bool NullMixer::IsPaused(VoiceId voice) const {
    auto it = _voices.find(voice);
    return it != _voices.end() && it->second.paused;
}

void NullMixer::Record(AudioOp op, VoiceId voice, std::string clip, float volume) {
    // Dropping the oldest 512 at once when 1024 are held means the remaining entries are shifted
    // once in 512 calls, not on each.
    if (_calls.size() >= kMaxCalls) _calls.erase(_calls.begin(), _calls.begin() + kMaxCalls / 2);
    _calls.push_back({op, voice, std::move(clip), volume});
}

AudioMixer& Audio::Mixer() {
    if (auto& m = Installed()) return *m;
    return TheNullMixer();
}

NullMixer* Audio::Null() { return Installed() ? nullptr : &TheNullMixer(); }

// Assigning destroys the mixer installed before, so a reference to it from Mixer() must not be
// held across this call.
void Audio::SetMixer(std::unique_ptr<AudioMixer> mixer) { Installed() = std::move(mixer); }

}  // namespace eng
