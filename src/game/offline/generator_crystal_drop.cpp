#include "game/offline/generator_crystal_drop.h"

#include <algorithm>

#include "game/core/data_manager.h"
#include "game/offline/crystals_generator.h"

namespace menagerie {

void GeneratorCrystalDrop::Bind(CrystalsGenerator& generator) {
    _generator.Reset(&generator);
    _generatorId = generator.ID;
}

bool GeneratorCrystalDrop::OnPickAction() {
    if (!ResourceDrop::OnPickAction()) return false;
    _Settle(true);
    return true;
}

void GeneratorCrystalDrop::OnDestroy() {
    if (!_settled) _Settle(false);
    ResourceDrop::OnDestroy();
}

void GeneratorCrystalDrop::_Settle(bool picked) {
    _settled = true;
    if (_generatorId.empty() && !_generator) return;  // never bound: a drop like any other
    if (CrystalsGenerator* g = _generator.get()) {
        if (picked)
            g->OnCrystalPicked();
        else
            g->OnCrystalLost();
        return;
    }
    // The generator went first: its last save still counts this crystal, which is now on the grid.
    DataManager* store = DATAMANAGER;
    if (!picked || !store) return;
    const std::string key = std::string(CrystalsGenerator::STORAGE) + _generatorId;
    store->SetInt(key, std::max(0, store->GetInt(key, 0) - 1));
}

}  // namespace menagerie
