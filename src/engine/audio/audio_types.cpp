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
        if (text.front() == '/' || text.find("..") != std::string_view::npos) return false;
        const AssetDatabase* db = AssetDatabase::Active();
        const auto root = db ? db->root() : AssetDatabase::DefaultRoot();
        out = LoadAudioClip((root / std::string(text)).string());
        return out != nullptr;
    });
    reg.Component<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake);
}

}  // namespace eng
