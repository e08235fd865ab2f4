#include "audio/audio_types.h"

#include "assets/resources.h"
#include "assets/type_registry.h"
#include "audio/audio_source.h"

namespace eng {

void RegisterAudioTypes(TypeRegistry& reg) {
    // A clip is written as its file's path under the assets folder ("services/Sounds/Musics/Theme.wav").
    reg.Custom<AudioClipPtr>("AudioClip", [](std::string_view text, AudioClipPtr& out) {
        if (text.empty()) {
            out = nullptr;
            return true;
        }
        // Through the assets' own resolver: nothing outside the folder, links included.
        AssetDatabase* db = AssetDatabase::Active();
        const auto file = db ? db->ResolveFile(text) : std::nullopt;
        if (!file) return false;
        out = LoadAudioClip(file->string());
        return out != nullptr;
    });
    reg.Component<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake);
}

}  // namespace eng
