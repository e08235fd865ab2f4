// A generator in the world that makes one crystal every `generateDelay` seconds up to its storage
// limit, also while the game is closed. A tap on it throws the stored crystals around it as drops
// that the avatar picks up onto the inventory grid.
//
// A released crystal stays counted in the saved storage until the avatar has picked it up: one that
// expires on the ground goes back into the storage, and quitting with crystals on the ground finds
// them in the storage on the next run. So the storage plus the crystals on the ground never exceed
// the limit, and production waits while they would.
#pragma once
#include "assets/handles.h"
#include "core/math.h"
#include "game/offline/offline_element.h"
#include "physics/layers.h"
#include "routine/routine.h"
#include "scene/object.h"

namespace menagerie {

class CrystalsGeneratorUI;
class ResourceDrop;

class CrystalsGenerator : public OfflineElement {
public:
    static constexpr const char* STORAGE = "CRYSTALS_GENERATOR_STORAGE_";

    eng::Ref<eng::GameObject> visual;  // punched when tapped
    eng::Ref<CrystalsGeneratorUI> crystalsGeneratorUI;
    float generateDelay = 60.0f;  // [Units: s] [Limit: > 0] per crystal
    // The crystal drop; its family and tier decide the grid object. A GeneratorCrystalDrop stays
    // in the storage until picked up; another drop leaves it when thrown.
    eng::TemplateRef<ResourceDrop> crystalDropPrefab;
    int maxCrystalsInStorage = 10;       // [Limit: >= 1]
    eng::Ref<eng::GameObject> dropZone;  // centre of the landing area; the generator when unset
    float dropZoneRadius = 2.0f;         // [Units: wu] [Limit: >= 0]
    float delayBetweenDrop = 0.1f;       // [Units: s] [Limit: >= 0]

    int crystalsInStorage() const { return _crystalsInStorage; }
    // Thrown and not yet picked up.
    int crystalsReleased() const { return _crystalsReleased; }

    // Releases one stored crystal as a drop; false when there is none or no drop could be made.
    bool Drop();
    // The timed routine that empties the storage, one crystal every `delayBetweenDrop` seconds.
    eng::Routine GenerateGemsDrop();

    void ComputeThingWithElapsedTime(float elapsedTime) override;
    void Load() override;
    void FirstLoad() override;
    void Save() override;

    void Awake() override;
    void Update() override;

    // A released crystal reached the inventory / vanished without reaching it.
    void OnCrystalPicked();
    void OnCrystalLost();

protected:
    void _SanitizeLoadedTimer() override;

private:
    friend void RegisterOfflineTypes(eng::TypeRegistry&);
    friend struct OfflineTestAccess;

    int _Total() const { return _crystalsInStorage + _crystalsReleased; }
    void _Produce();
    void _TapTest();
    void _RefreshUI();
    std::string _StorageKey() const { return std::string(STORAGE) + ID; }

    int _crystalsInStorage = 0;
    int _crystalsReleased = 0;
    eng::LayerMask _layerMask;
};

}  // namespace menagerie
