#include "game/resource/possible_drops.h"

#include "core/random.h"
#include "game/resource/drop_base.h"
#include "scene/transform.h"

namespace menagerie {

void PossibleDrops::DropSomething() {
    // An empty table is a designer's way of saying "nothing", not a fault.
    if (possibleDrops.empty()) return;
    const eng::TemplateRef<DropBase>& pick =
        possibleDrops[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(possibleDrops.size())))];
    if (!pick) return;
    const eng::vec3 from = transform().position();
    DropBase::Spawn(pick, scene(), from, eng::quat(1.0f, 0.0f, 0.0f, 0.0f), DropBase::ScatterAround(from, kScatter));
}

}  // namespace menagerie
