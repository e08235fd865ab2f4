/*
 * Derives a menu index from a frame count and switches menus only when that index changes.
 */
#include "game/ui/menu_gallery.h"

#include <algorithm>

#include "scene/game_object.h"

namespace menagerie {

size_t MenuGallery::IndexAt(int frame) const {
    if (menus.empty()) return 0;
    // At 20 frames per menu, frames 0 to 19 give 0 and frame 20 gives 1.
    const size_t i = static_cast<size_t>(std::max(frame, 0) / std::max(framesPerMenu, 1));
    return std::min(i, menus.size() - 1);
}

void MenuGallery::Show(size_t index) {
    if (index == _shown) return;
    _shown = index;
    for (size_t i = 0; i < menus.size(); ++i)
        if (menus[i]) menus[i]->SetActive(i == index);
}

void MenuGallery::Start() { Show(IndexAt(0)); }

void MenuGallery::Update() { Show(IndexAt(_frame++)); }

}  // namespace menagerie
