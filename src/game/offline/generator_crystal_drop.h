// A crystal thrown out by a generator. It stays counted in the generator's saved storage until the
// avatar has picked it up; one that vanishes unpicked (expired, or the game closed) goes back.
#pragma once
#include <string>

#include "game/resource/drop_base.h"
#include "scene/object.h"

namespace menagerie {

class CrystalsGenerator;

class GeneratorCrystalDrop : public ResourceDrop {
public:
    void Bind(CrystalsGenerator& generator);
    CrystalsGenerator* generator() const { return _generator.get(); }

    void OnDestroy() override;

protected:
    bool OnPickAction() override;

private:
    void _Settle(bool picked);
    eng::Ref<CrystalsGenerator> _generator;
    std::string _generatorId;
    bool _settled = false;
};

}  // namespace menagerie
