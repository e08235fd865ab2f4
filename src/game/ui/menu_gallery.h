// A stand for looking at the menus one by one (screenshots, window checks): it shows each of its
// menus in turn for a fixed number of frames, the others hidden, and holds the last one.
#pragma once
#include <vector>

#include "scene/component.h"
#include "scene/object.h"

namespace eng {
class GameObject;
}

namespace menagerie {

class MenuGallery : public eng::Component {
public:
    std::vector<eng::Ref<eng::GameObject>> menus;
    int framesPerMenu = 20;  // [Limit: >= 1]

    // The menu shown on the gallery's `frame`-th frame (0 first).
    size_t IndexAt(int frame) const;
    void Start() override;
    void Update() override;

private:
    void Show(size_t index);
    int _frame = 0;
    size_t _shown = static_cast<size_t>(-1);
};

}  // namespace menagerie
