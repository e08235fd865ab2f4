/*
 * Checks an address before recording it and passing it to the launcher; a refused one reaches
 * neither.
 */
#include "game/services/device_platform.h"

#include "core/log.h"

namespace menagerie {

bool DevicePlatform::OpenURL(std::string_view url) {
    const bool web = url.starts_with("https://") || url.starts_with("http://");
    bool clean = web && url.size() < 2048;
    // The cast lets bytes of 0x80 and above pass where char is signed.
    for (char c : url) clean = clean && static_cast<unsigned char>(c) > 0x20 && c != 0x7f;
    if (!clean) {
        eng::Log::Warning("DevicePlatform : only web pages can be opened; the address was refused");
        return false;
    }
    _opened.emplace_back(url);
    if (urlOpener) urlOpener(url);
    return true;
}

}  // namespace menagerie
